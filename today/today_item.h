// The Today item: its module-level state, its one item window and what the window's messages do.
// Everything runs on the Today screen's user-interface thread.
#pragma once

#include <cstdint>

#include "../shortcuts/shortcut_list.h"
#include "platform/platform.h"

#define TODAY_TEXT_UNITS 256
#define ROW_ICON_CAPACITY 64
#define ITEM_HEIGHT 60
#define DIVERT_PROFILE_GIVEN_UP 255

// The message the item sends itself to reload the visible row icons.
#define MSG_LOAD_ROW_ICONS WM_USER

// Messages posted to the resident program's main window.
#define MSG_OPTIONS_FOREGROUND 1124
#define MSG_OPTIONS 1125
#define MSG_TRAY_DIVERT_PROFILE 3004
#define MSG_TRAY_PHONE_PROFILE 3005
#define MSG_CARD_MENU_AT 3106

// What the item shows, as last taken over from the registry and the item's own probes.
struct TodayCache {
    WCHAR operatorName[TODAY_TEXT_UNITS];
    WCHAR phoneProfileName[TODAY_TEXT_UNITS];
    WCHAR divertProfileName[TODAY_TEXT_UNITS];
    bool showDate;
    bool divertActive;
    bool alarmSet;
    bool charging;
    std::int32_t batteryPercent;
    std::int32_t memoryFreePercent;
    std::int32_t freeBytes;
    std::int32_t divertProfile;
    std::int32_t shownDivertProfile;
    bool divertInProgress;
    bool divertWithoutConditions;
    bool divertProfilesEnabled;
    SYSTEMTIME lastDate;
    std::int32_t probeCounter;
    bool memoryShowsBytes;
};

// The values one registry read gathers before the refresh query compares them with the cache.
struct TodayScratch {
    WCHAR operatorName[TODAY_TEXT_UNITS];
    WCHAR phoneProfileName[TODAY_TEXT_UNITS];
    WCHAR divertProfileName[TODAY_TEXT_UNITS];
    bool showDate;
    bool divertActive;
    bool alarmSet;
    bool charging;
    std::int32_t batteryPercent;
    std::int32_t memoryFreePercent;
};

// Entry points and the item window.
extern HWND itemWindow;
extern HINSTANCE libraryInstance;
extern std::int32_t fontHeight;
extern bool firstRefreshPending;
extern bool listLoadPending;

// Data (today_data.cpp).
extern TodayCache todayCache;
extern TodayScratch todayScratch;
extern ShortcutList todayShortcutList;
extern bool todayLargeIcons;
extern std::int32_t firstVisibleShortcut;
extern HICON rowIcons[ROW_ICON_CAPACITY];
extern std::int32_t rowIconCount;
extern bool showingApplications;

// Painting and taps (today_paint.cpp).
extern std::int32_t labelWidth;
extern RECT pressedRect;
extern bool pressedHighlight;

// Data: reading the registry, the refresh query, the row icons (today_data.cpp).
void resetTodayTexts();
void rememberToday();
void readIconSizeOption();
void readTodayStatus();
LRESULT queryRefresh(TODAYLISTITEM* item);
void loadRowIcons(HWND window);
void destroyRowIcons();

// Painting and taps (today_paint.cpp).
void paintTodayItem(HWND window);
void onStylusDown(HWND window, int x, int y);
void onStylusUp(HWND window, int x, int y);
// Frees the strip's pictures, which painting keeps loaded while the item window lives.
void releaseStripPictures();
void drawPixelText(HDC dc, int x, int y, int width, const WCHAR* text);
// The small-icon columns of the row on a screen of that width, the same for painting, icon
// loading, the tap test and the scroll step.
int smallIconColumns(int widthPx);
int largeIconColumns(int widthPx);

// The resident program's main window, started when it is missing; null when it cannot be had.
HWND findResidentProgram();

MODULE_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
