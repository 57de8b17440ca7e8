// The main window's message protocol: timers, tray callbacks, requests of the Today item and the
// installer, and messages from the program's own worker threads and hooks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "resource.h"

#define TIMER_STATUS_CYCLE 911
#define TIMER_WINDOW_WATCH 912
#define TIMER_FIRST_CYCLE 913
#define TIMER_SIGNIN_RETRY 914
#define TIMER_START_DELAY 915

#define START_DELAY_MS 8000
#define FIRST_CYCLE_MS 2000
#define STATUS_CYCLE_MS 15000
#define WINDOW_WATCH_MS 800

#define MSG_REFRESH_LINE 1024
#define MSG_CALL_VIBRATE 1025
#define MSG_OPTIONS_FOREGROUND 1124
#define MSG_OPTIONS 1125
#define MSG_MESSENGER_SIGNIN 1524
#define MSG_DIVERT_FAILED 1624
#define MSG_TRAY_MENU 3001
#define MSG_TRAY_ALARM 3002
#define MSG_TRAY_GPRS 3003
#define MSG_TRAY_DIVERT_PROFILE 3004
#define MSG_TRAY_PHONE_PROFILE 3005
#define MSG_TRAY_CARD 3006
#define MSG_TRAY_EXPLORER 3007
#define MSG_TRAY_BATTERY 3008
#define MSG_TRAY_MEMORY 3009
#define MSG_TRAY_CALCULATOR 3010
#define MSG_TRAY_FORWARD 3011
#define MSG_TRAY_MESSENGER 3012
#define MSG_CARD_MENU_AT 3106

// Commands of the business card menu, which the main window owns.
#define CMD_CARD_INFRARED 40008
#define CMD_CARD_BLUETOOTH 40009

// State of the main window, owned by the user-interface thread.
extern bool cycleBusy;
extern bool firstCycle;
extern HWND foregroundBeforeSignIn;
extern HWND inboxDialog;
extern HWND forwardingPage;

// The main window's procedure: what it does not handle goes to the default window procedure.
LRESULT mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Formats the memory indicator's text, "Memory: P% F" with F in M, K or plain bytes.
void formatMemoryText(WCHAR* text, std::size_t count, std::int32_t freePercent, std::int32_t freeBytes);
