/*
 * Follows the phone application's window, its first child and the messenger's window by putting
 * hooks in place of their window procedures. A watcher thread waits for the Today screen, finds
 * the phone window and hooks it, while the messenger's window is handed in by a caller. The hooks
 * turn passing messages into the shared atomic flags and post any larger work to the main window,
 * then hand each message on unchanged to the procedure they replaced. removeWindowHooks puts the
 * former procedures back.
 */
#include "phone_window_hooks.h"

#include "add_sender_contact.h"
#include "divert_worker.h"
#include "main_window.h"
#include "program_start.h"
#include "settings_store.h"
#include "status_probes.h"

std::atomic<bool> watcherStarted{false};
// Ends the watcher's loop; the watcher sets it once its hooks are in.
std::atomic<bool> phoneWindowHooked{false};
std::atomic<HWND> messengerWindow{nullptr};
std::atomic<bool> messengerSignedIn{false};
std::atomic<bool> messengerSignInPending{false};
// True until the first line refresh has been asked for or found needless. Ready messages and
// network events share it, so whichever gets there first settles it for both.
std::atomic<bool> firstForwardReadDue{true};
std::atomic<int> readyCount{0};
std::atomic<bool> inCall{false};
// The messenger's sign-in state as the call began, kept so that the timer after the call can tell
// whether the sign-in was lost meanwhile.
std::atomic<bool> signedInAtCallStart{false};
// Allows one vibrator pulse: set by the answered timer, used up by the next call message of the
// child window.
std::atomic<bool> vibrateArmed{false};
std::atomic<int> childCounter{0};
// A request to restart childCounter, carried out at the child's next call message, which then
// counts as 0.
std::atomic<bool> childCounterReset{false};

namespace {

const UINT PHONE_MSG_FORWARD_STATE = 0x8006;
const UINT PHONE_MSG_READY = 0x8007;
const UINT PHONE_MSG_NETWORK = 0x8009;
const UINT PHONE_MSG_NETWORK_2 = 0x8019;
const UINT PHONE_CHILD_MSG_CALL = 0x0402;
const UINT_PTR PHONE_TIMER_CALL_START = 1;
const UINT_PTR PHONE_TIMER_CALL_END = 4;
const UINT_PTR PHONE_TIMER_ANSWERED = 5;
const UINT_PTR PHONE_TIMER_AFTER_CALL = 10;
const WORD MESSENGER_SIGNIN_COMMAND = 204;
const UINT MESSENGER_MSG_SIGNED_IN = 0x0405;
const UINT MESSENGER_MSG_SIGNED_OUT = 0x0406;
const DWORD WATCHER_PASS_MS = 1000;

// Written by the watcher thread while it runs; read by removeWindowHooks once it has ended.
HWND watcherCandidate = nullptr;
HWND phoneWindow = nullptr;
// A previous procedure that is not null marks a hook as installed; restoreWindowProcedure relies
// on this for each window.
WNDPROC phonePreviousProcedure = nullptr;
HWND phoneChildWindow = nullptr;
WNDPROC phoneChildPreviousProcedure = nullptr;
HWND hookedMessengerWindow = nullptr;
WNDPROC messengerPreviousProcedure = nullptr;

// Posts rather than sends, so a hooked window never waits for the main window's work. With no main
// window the message is dropped.
void postToMainWindow(UINT message, WPARAM wParam) {
    if (IsWindow(mainWindow))
        PostMessage(mainWindow, message, wParam, 0);
}

// Puts a window's own procedure back if the window is still there and the hook is still in place.
void restoreWindowProcedure(HWND window, WNDPROC& previousProcedure) {
    if (previousProcedure == nullptr)
        return;
    if (IsWindow(window))
        SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previousProcedure));
    // Cleared even when the window is gone, which makes a second call do nothing.
    previousProcedure = nullptr;
}

bool hasClassName(HWND window, const WCHAR* className) {
    WCHAR text[TEXT_BUFFER_UNITS] = {};
    GetClassName(window, text, TEXT_BUFFER_UNITS);
    return lstrcmpi(text, className) == 0;
}

// State 1 marks the divert as active and 2 as inactive; other values change nothing. An lParam of
// 0 sets the divert profile to -1 in both cases, and so does state 1 while divert profiles are
// disabled.
void onForwardState(WPARAM state, LPARAM lParam) {
    if (state == 2) {
        if (lParam == 0)
            appSettings.divertProfile = -1;
        statusRecord.divertActive = false;
        saveSettings();
    } else if (state == 1) {
        if (!appSettings.divertProfilesEnabled || lParam == 0)
            appSettings.divertProfile = -1;
        statusRecord.divertActive = true;
        saveSettings();
    }
}

// The first ready message only raises readyCount from 0 to 1; the second asks for the refresh,
// with 1 to mark it as the first. A network event in between takes over that request, and later
// ready messages then do nothing.
void onPhoneReady() {
    if (!firstForwardReadDue)
        return;
    if (!appSettings.divertProfilesEnabled) {
        firstForwardReadDue = false;
        return;
    }
    if (readyCount < 1) {
        ++readyCount;
        return;
    }
    firstForwardReadDue = false;
    postToMainWindow(MSG_REFRESH_LINE, 1);
}

// Unlike a ready message, a network event asks for a refresh at once: with 1 if the first is still
// due, otherwise with 0.
void onPhoneNetworkEvent() {
    if (!appSettings.divertProfilesEnabled) {
        firstForwardReadDue = false;
        return;
    }
    if (firstForwardReadDue) {
        firstForwardReadDue = false;
        postToMainWindow(MSG_REFRESH_LINE, 1);
    } else {
        postToMainWindow(MSG_REFRESH_LINE, 0);
    }
}

void onPhoneTimer(UINT_PTR timerId) {
    switch (timerId) {
    case PHONE_TIMER_CALL_START:
        // Only the first start timer of a call records the sign-in state; a repeated one could
        // overwrite it after the messenger has already been signed out.
        if (!inCall)
            signedInAtCallStart = messengerSignedIn.load();
        inCall = true;
        break;
    case PHONE_TIMER_CALL_END:
        inCall = false;
        childCounterReset = true;
        // The counter runs from 0 to 3, and only 3 holds the refresh back. After a reset, four
        // call messages count 0, 1, 2, 3 and end there; a fifth brings it back to 0.
        if (childCounter < 3)
            postToMainWindow(MSG_REFRESH_LINE, 0);
        break;
    case PHONE_TIMER_ANSWERED:
        vibrateArmed = true;
        break;
    case PHONE_TIMER_AFTER_CALL:
        // Signs in again only when the call seems to have cost the sign-in: signed in at its
        // start, not now, with credentials, a living window and the setting on.
        if (signedInAtCallStart && !messengerSignedIn && messengerHasCredentials() &&
            IsWindow(messengerWindow) && appSettings.messengerAfterCall)
            postToMainWindow(MSG_MESSENGER_SIGNIN, 0);
        // A pulse that no call message has used by now is dropped, so it cannot go off in a later
        // call.
        vibrateArmed = false;
        break;
    }
}

LRESULT phoneWindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Taken before the message is handled, so the call below still has its target if the hook is
    // removed meanwhile and the shared pointer cleared.
    WNDPROC previous = phonePreviousProcedure;
    switch (message) {
    case PHONE_MSG_FORWARD_STATE:
        onForwardState(wParam, lParam);
        break;
    case PHONE_MSG_READY:
        onPhoneReady();
        break;
    case PHONE_MSG_NETWORK:
    case PHONE_MSG_NETWORK_2:
        onPhoneNetworkEvent();
        break;
    case WM_TIMER:
        onPhoneTimer(wParam);
        break;
    }
    return CallWindowProc(previous, window, message, wParam, lParam);
}

LRESULT phoneChildHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = phoneChildPreviousProcedure;
    if (message == PHONE_CHILD_MSG_CALL) {
        if (childCounterReset) {
            childCounterReset = false;
            childCounter = 0;
        } else {
            childCounter = (childCounter + 1) % 4;
        }
        if (vibrateArmed) {
            postToMainWindow(MSG_CALL_VIBRATE, 0);
            vibrateArmed = false;
        }
    }
    return CallWindowProc(previous, window, message, wParam, lParam);
}

LRESULT messengerHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = messengerPreviousProcedure;
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == MESSENGER_SIGNIN_COMMAND) {
            // The same command signs in and cancels: a second one while the first is still pending
            // clears both flags. The signed-in and signed-out messages settle the state either
            // way.
            if (messengerSignInPending) {
                messengerSignInPending = false;
                messengerSignedIn = false;
            } else {
                messengerSignInPending = true;
            }
        }
        break;
    case MESSENGER_MSG_SIGNED_IN:
        messengerSignedIn = true;
        messengerSignInPending = false;
        break;
    case MESSENGER_MSG_SIGNED_OUT:
        messengerSignedIn = false;
        messengerSignInPending = false;
        break;
    }
    return CallWindowProc(previous, window, message, wParam, lParam);
}

// Installs a hook in place of a window's own procedure and keeps the own one for it.
void installHook(HWND window, WNDPROC hook, WNDPROC& previousProcedure) {
    previousProcedure =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(hook)));
}

DWORD phoneWindowWatcher(LPVOID) {
    watcherStarted = true;
    bool todaySeen = false;
    while (!phoneWindowHooked) {
        if (!todaySeen) {
            HWND foreground = GetForegroundWindow();
            if (foreground != nullptr && hasClassName(foreground, u"DesktopExplorerWindow") &&
                IsWindowVisible(foreground)) {
                // Gives the Today screen one more second after it is first seen before the search
                // for the phone window starts.
                Sleep(WATCHER_PASS_MS);
                todaySeen = true;
            }
        }
        if (todaySeen) {
            HWND found = FindWindow(u"MSCprog", nullptr);
            // The window must be found with the same handle on two passes in a row. The first
            // sighting only makes it the candidate; a different handle or none on the next pass
            // starts the wait over.
            if (found != nullptr && found == watcherCandidate) {
                HWND child = GetWindow(found, GW_CHILD);
                if (phoneChildPreviousProcedure == nullptr && child != nullptr) {
                    phoneChildWindow = child;
                    installHook(child, phoneChildHook, phoneChildPreviousProcedure);
                }
                phoneWindow = found;
                installHook(found, phoneWindowHook, phonePreviousProcedure);
                // Set last, when the windows and their former procedures are recorded. A phone
                // window without a child ends the watch too, with the child left unhooked.
                phoneWindowHooked = true;
                break;
            }
            watcherCandidate = found;
        }
        Sleep(WATCHER_PASS_MS);
        // The Today screen is brought forward until it has been seen, and while a phone window
        // waits for its second pass. On a handset with no phone application there is nothing to
        // wait for, and taking the screen from the user every second for the life of the program
        // would only get in the way.
        HWND today = FindWindow(u"DesktopExplorerWindow", nullptr);
        if (today != nullptr && (!todaySeen || watcherCandidate != nullptr)) {
            // The lowest bit set in the handle asks Windows Mobile to bring forward the windows
            // owned by this one as well.
            SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(today) | 1));
            InvalidateRect(today, nullptr, TRUE);
        }
    }
    return 0;
}

} // namespace

void startPhoneWindowWatcher() {
    // The flag is set here as well as by the thread, so that the next status cycle, which may come
    // before the new thread first runs, does not start a second watcher.
    watcherStarted = true;
    HANDLE thread = CreateThread(nullptr, 0, phoneWindowWatcher, nullptr, 0, nullptr);
    // Closing the handle does not stop the thread. If none was created, the flag goes back so that
    // a later call can try again.
    if (thread != nullptr)
        CloseHandle(thread);
    else
        watcherStarted = false;
}

void hookMessengerWindow(HWND window) {
    // Hooking the same window twice would store messengerHook as its own previous procedure, and
    // each message would then call it without end.
    if (GetWindowLongPtr(window, GWL_WNDPROC) == reinterpret_cast<LONG_PTR>(messengerHook))
        return;
    // A messenger window that went away took its hook with it; the new one gets its own.
    hookedMessengerWindow = window;
    installHook(window, messengerHook, messengerPreviousProcedure);
}

// Call this only after the watcher has ended, since a running one could install its hooks
// afterwards. Windows that were never hooked are passed over.
void removeWindowHooks() {
    restoreWindowProcedure(phoneChildWindow, phoneChildPreviousProcedure);
    restoreWindowProcedure(phoneWindow, phonePreviousProcedure);
    restoreWindowProcedure(hookedMessengerWindow, messengerPreviousProcedure);
    restoreWindowProcedure(inboxHookedWindow, inboxPreviousProcedure);
    restoreWindowProcedure(forwardingPage, forwardingPagePreviousProcedure);
}
