// Hooks on the windows of the phone application and the messenger, and the watcher thread that
// finds the phone application's window.
#pragma once

#include <atomic>

#include "platform/platform.h"

// The watcher thread runs beside the user-interface thread, and the hooks run on the hooked
// applications' threads, so every flag they share with the main window is atomic.
extern std::atomic<bool> watcherStarted;
extern std::atomic<bool> phoneWindowHooked;
// The messenger's main window once found and hooked; none until then.
extern std::atomic<HWND> messengerWindow;
extern std::atomic<bool> messengerSignedIn;
extern std::atomic<bool> messengerSignInPending;
// What the phone window hook and its child hook keep between messages.
extern std::atomic<bool> firstForwardReadDue;
extern std::atomic<int> readyCount;
extern std::atomic<bool> inCall;
extern std::atomic<bool> signedInAtCallStart;
extern std::atomic<bool> vibrateArmed;
extern std::atomic<int> childCounter;
extern std::atomic<bool> childCounterReset;

// Starts the thread that finds and hooks the phone application's window.
void startPhoneWindowWatcher();
// Keeps the messenger window's procedure and puts the messenger hook in its place.
void hookMessengerWindow(HWND window);
// Gives every hooked window that still exists its own window procedure back.
void removeWindowHooks();
