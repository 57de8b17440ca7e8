// Painting the strip and acting on taps: the top row with the item icon, the two page tabs and the
// date; the Main page with the gauges, the alarm, rotation, phone and divert buttons and the
// operator and profile names; the Applications page with the scrollable shortcut row.
#include "../shortcuts/launch.h"
#include "../shortcuts/shortcut_resolution.h"
#include "resource.h"
#include "today_item.h"

// Stays -1 until paintTopRow first measures the tab label; findTapArea finds no area while it
// holds that value.
std::int32_t labelWidth = -1;
RECT pressedRect = {};
bool pressedHighlight = false;

namespace {

const COLORREF TRANSPARENT_MAGENTA = RGB(255, 0, 255);
const COLORREF TRANSPARENT_WHITE = RGB(255, 255, 255);
const WCHAR ELLIPSIS = 0x2026;
const int SMALL_BOLD_HEIGHT = 9;
const int TOP_ROW_BOTTOM = 20;
const int LARGE_STEP = 34;
const int SMALL_STEP = 20;
const int SCROLL_MARGIN = 20;
const int GAUGE_LEVEL_HEIGHT = 9;
const int GAUGE_FRAME_WIDTH = 29;
const int GAUGE_FRAME_HEIGHT = 13;
const int DIGITS_HEIGHT = 7;
const int GLYPH_WIDTH = 5;
const int NARROW_SCREEN_WIDTH = 240;
const DWORD CLOCK_PAGE_WAIT_MS = 5000;
const DWORD BACKLIGHT_WAIT_MS = 5000;
const int BACKLIGHT_CONTROL_ID = 12320;
const int PHONE_DIALOG_COMMAND = 22303;
const int TITLE_UNITS = 256;

const WCHAR* const CONTROL_PANEL = u"\\Windows\\ctlpnl.exe";
// The control panel applets of the entries "*.1" to "*.6", by their third character.
const WCHAR* const APPLETS[] = {u"cplmain.cpl,13,0", u"cplmain.cpl,18,0", u"cplmain.cpl,10,0",
                                u"cplmain.cpl,7,0",  u"cplmain.cpl,15,0", u"cplmain.cpl,19,0"};

// What a release on a tap area does.
enum TapAction {
    TAP_NONE,
    TAP_OPTIONS,
    TAP_DATE,
    TAP_MAIN_PAGE,
    TAP_APPLICATIONS_PAGE,
    TAP_ALARM,
    TAP_ROTATION,
    TAP_PHONE,
    TAP_DIVERT,
    TAP_DIVERT_PROFILE,
    TAP_PHONE_PROFILE,
    TAP_MEMORY_TOGGLE,
    TAP_MEMORY,
    TAP_POWER,
    TAP_BATTERY_GAUGE,
    TAP_SHORTCUT,
    TAP_SCROLL_BACK,
    TAP_SCROLL_ON,
};

// One answer of the tap test: onStylusDown takes the highlight from it, onStylusUp the action.
// shortcutPosition is a position in todayShortcutList for TAP_SHORTCUT and -1 otherwise.
struct TapArea {
    TapAction action;
    RECT highlight;
    bool highlighted; // false for areas that highlight nothing
    std::int32_t shortcutPosition;
};

// The negative height asks for the height of the characters without internal leading. The caller
// owns the font and must select the previous one back before deleting it.
HFONT createItemFont(int height, int weight, BYTE quality) {
    LOGFONT font = {};
    font.lfHeight = -height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = quality;
    font.lfPitchAndFamily = FF_SWISS;
    lstrcpy(font.lfFaceName, u"Tahoma");
    return CreateFontIndirect(&font);
}

COLORREF todayColor(HWND window, WPARAM which) {
    return static_cast<COLORREF>(SendMessage(GetParent(window), TODAYM_GETCOLOR, which, 0));
}

// The strip's own pictures, loaded at their first paint and kept until the item window goes, so
// that a repaint draws without decoding its resources again.
struct StripPicture {
    UINT type;
    int id;
    HANDLE handle;
};
// At most eighteen different pictures are asked for in this file, so they fit. One past the
// capacity would be drawn but not recorded, and releaseStripPictures could not free it, so raise
// this when adding many.
const int STRIP_PICTURE_CAPACITY = 24;
StripPicture stripPictures[STRIP_PICTURE_CAPACITY] = {};
int stripPictureCount = 0;

// Looks the picture up by type and id and loads it at the first request. The size is not part of
// the key, so an icon keeps the size first asked for and must be drawn in one size throughout. The
// cache owns the handle; callers must not free it.
HANDLE stripPicture(UINT type, int id, int width, int height) {
    for (int i = 0; i < stripPictureCount; ++i) {
        if (stripPictures[i].type == type && stripPictures[i].id == id)
            return stripPictures[i].handle;
    }
    HANDLE picture = type == IMAGE_ICON
                         ? LoadImage(libraryInstance, MAKEINTRESOURCE(id), IMAGE_ICON, width, height, 0)
                         : static_cast<HANDLE>(LoadBitmap(libraryInstance, MAKEINTRESOURCE(id)));
    // A failed load is not recorded, so the next paint tries it again.
    if (picture != nullptr && stripPictureCount < STRIP_PICTURE_CAPACITY)
        stripPictures[stripPictureCount++] = StripPicture{type, id, picture};
    return picture;
}

void drawIconResource(HDC dc, int id, int x, int y, int width, int height) {
    HICON icon = static_cast<HICON>(stripPicture(IMAGE_ICON, id, width, height));
    if (icon != nullptr)
        DrawIconEx(dc, x, y, icon, width, height, 0, nullptr, DI_NORMAL);
}

// Copies the top left part of the bitmap unscaled, since source and target sizes are equal;
// drawGauge relies on this to cut the level bar to length.
void drawBitmapResource(HDC dc, int id, int x, int y, int width, int height, COLORREF transparent) {
    HANDLE bitmap = stripPicture(IMAGE_BITMAP, id, 0, 0);
    if (bitmap != nullptr)
        TransparentImage(dc, x, y, width, height, bitmap, 0, 0, width, height, transparent);
}

// Shortens text to fit limit pixels in the selected font, ending it in an ellipsis.
void fitText(HDC dc, const WCHAR* text, int limit, WCHAR* fitted) {
    lstrcpyn(fitted, text, TODAY_TEXT_UNITS);
    int length = lstrlen(fitted);
    SIZE size = {};
    GetTextExtentPoint32(dc, fitted, length, &size);
    // Each turn puts the ellipsis on the last but one character and ends the text there, so
    // "Office" becomes "Offi…" and then "Off…". It stops at one character, so even a negative
    // limit ends the loop.
    while (size.cx > limit && length > 1) {
        fitted[length - 2] = ELLIPSIS;
        fitted[length - 1] = 0;
        --length;
        GetTextExtentPoint32(dc, fitted, length, &size);
    }
}

void drawFittedText(HDC dc, const WCHAR* text, int limit, RECT rect, UINT format) {
    WCHAR fitted[TODAY_TEXT_UNITS] = {};
    fitText(dc, text, limit, fitted);
    DrawText(dc, fitted, -1, &rect, format | DT_SINGLELINE);
}

int gaugeLevelBitmap(std::int32_t percent) {
    if (percent > 50)
        return IDB_GAUGE_HIGH;
    if (percent > 25)
        return IDB_GAUGE_MIDDLE;
    return IDB_GAUGE_LOW;
}

// One pixel of bar stands for 4 percent: 60 gives 15 pixels of the high bar, and 3 or less gives
// no bar.
void drawGauge(HDC dc, int y, std::int32_t percent) {
    drawBitmapResource(dc, IDB_GAUGE_FRAME, 23, y, GAUGE_FRAME_WIDTH, GAUGE_FRAME_HEIGHT,
                       TRANSPARENT_MAGENTA);
    // A level that cannot be told (255) or any other level past full shows a full bar.
    std::int32_t width = percent / 4;
    if (width > 25)
        width = 25;
    if (width > 0)
        drawBitmapResource(dc, gaugeLevelBitmap(percent), 25, y + 2, width, GAUGE_LEVEL_HEIGHT,
                           TRANSPARENT_WHITE);
}

// The comparisons are strict, so exactly 1048576 bytes reads 1024.0K, while 1572864 reads 1.5M. A
// new unit here also needs a glyph in drawPixelText.
void formatMemoryText(WCHAR* text) {
    if (!todayCache.memoryShowsBytes) {
        wsprintf(text, u"%d%%", todayCache.memoryFreePercent);
    } else if (todayCache.freeBytes > 1048576) {
        wsprintf(text, u"%0.1fM", todayCache.freeBytes / 1048576.0);
    } else if (todayCache.freeBytes > 1024) {
        wsprintf(text, u"%0.1fK", todayCache.freeBytes / 1024.0);
    } else {
        wsprintf(text, u"%d", todayCache.freeBytes);
    }
}

void paintTopRow(HDC dc, int right, COLORREF lineColor) {
    drawIconResource(dc, IDI_ITEM, 2, 2, 16, 16);
    HFONT regular = createItemFont(fontHeight, FW_NORMAL, DEFAULT_QUALITY);
    HGDIOBJ previousFont = SelectObject(dc, regular);
    // Measured in the font just selected, with 10 pixels to spare, and then kept. topRowArea works
    // out its tap areas from the same width, so taps and tabs agree.
    if (labelWidth == -1) {
        RECT measured = {0, 0, 0, 0};
        DrawText(dc, u"Applications", -1, &measured, DT_CALCRECT | DT_SINGLELINE);
        labelWidth = measured.right - measured.left + 10;
    }
    int w = labelWidth;

    HPEN pen = CreatePen(PS_SOLID, 1, lineColor);
    HGDIOBJ previousPen = SelectObject(dc, pen);
    // The line is broken under the tab of the shown page. With w = 60 the gap runs from 20 to 80
    // on the Main page and from 80 to 140 on the Applications page.
    POINT left[2] = {{0, TOP_ROW_BOTTOM}, {showingApplications ? w + 20 : 20, TOP_ROW_BOTTOM}};
    Polyline(dc, left, 2);
    POINT rightLine[2] = {{showingApplications ? (w + 10) * 2 : w + 20, TOP_ROW_BOTTOM},
                          {right, TOP_ROW_BOTTOM}};
    Polyline(dc, rightLine, 2);
    const int tabLefts[2] = {20, 20 + w};
    for (int x0 : tabLefts) {
        POINT tab[6] = {{x0, 20}, {x0, 4}, {x0 + 2, 2}, {x0 + w - 2, 2}, {x0 + w, 4}, {x0 + w, 20}};
        Polyline(dc, tab, 6);
    }
    // A pen still selected into the device context cannot be deleted, so the previous one goes
    // back first.
    SelectObject(dc, previousPen);
    DeleteObject(pen);

    RECT mainTab = {22, 2, w + 18, 18};
    DrawText(dc, u"Main", -1, &mainTab, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT applicationsTab = {w + 22, 2, 2 * w + 18, 18};
    DrawText(dc, u"Applications", -1, &applicationsTab, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    if (todayCache.showDate) {
        WCHAR date[TITLE_UNITS] = {};
        GetDateFormat(LOCALE_SYSTEM_DEFAULT, 0, nullptr, u"ddd MMM d", date, TITLE_UNITS);
        RECT dateRect = {(w + 11) * 2, 2, right - 2, 18};
        DrawText(dc, date, -1, &dateRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, previousFont);
    DeleteObject(regular);
}

void paintMainPage(HDC dc, int right, int bottom) {
    HFONT bold = createItemFont(fontHeight, FW_BOLD, DEFAULT_QUALITY);
    HGDIOBJ previousFont = SelectObject(dc, bold);
    drawFittedText(dc, todayCache.operatorName, right - 164, RECT{2, 22, right - 2, 38},
                   DT_RIGHT | DT_VCENTER);
    drawFittedText(dc, todayCache.phoneProfileName, right - 176, RECT{2, 42, right - 2, bottom - 2},
                   DT_RIGHT | DT_VCENTER);

    drawGauge(dc, 24, todayCache.batteryPercent);
    drawGauge(dc, 44, todayCache.memoryFreePercent);
    drawIconResource(dc, IDI_BATTERY_SYMBOL, 2, 21, 16, 20);
    drawIconResource(dc, IDI_MEMORY_SYMBOL, 2, 41, 16, 20);

    WCHAR text[32] = {};
    if (todayCache.charging) {
        drawIconResource(dc, IDI_CHARGING, 29, 28, 16, 7);
    } else {
        wsprintf(text, u"%d%%", todayCache.batteryPercent);
        drawPixelText(dc, 25, 27, 25, text);
    }
    formatMemoryText(text);
    drawPixelText(dc, 25, 47, 25, text);

    drawIconResource(dc, todayCache.alarmSet ? IDI_ALARM_SET : IDI_ALARM_NOT_SET, 54, 22, 32, 32);
    drawIconResource(dc, IDI_ROTATION, 88, 22, 32, 32);
    drawIconResource(dc, IDI_PHONE, 110, 22, 32, 32);
    SelectObject(dc, previousFont);
    DeleteObject(bold);

    // The given-up state comes before the others and shows no profile name, whatever divertActive
    // says.
    if (todayCache.divertProfile == DIVERT_PROFILE_GIVEN_UP) {
        drawIconResource(dc, IDI_DIVERT_GIVEN_UP, 144, 22, 32, 32);
        return;
    }
    // Zero stands for no icon: divert is not active and divertWithoutConditions is set.
    // mainPageArea tests these flags too, but without an active divert it also wants a
    // divertProfile of 0 or more.
    int divertIcon = 0;
    if (todayCache.divertActive)
        divertIcon = IDI_DIVERT_ACTIVE;
    else if (!todayCache.divertWithoutConditions)
        divertIcon = IDI_DIVERT_PROFILE;
    if (divertIcon == 0)
        return;
    drawIconResource(dc, divertIcon, 144, 22, 32, 32);
    HFONT smallBold = createItemFont(SMALL_BOLD_HEIGHT, FW_BOLD, CLEARTYPE_QUALITY);
    previousFont = SelectObject(dc, smallBold);
    drawFittedText(dc, todayCache.divertProfileName, 34, RECT{142, 0, 176, bottom}, DT_RIGHT | DT_BOTTOM);
    SelectObject(dc, previousFont);
    DeleteObject(smallBold);
}

// Small icons stand in two rows, hence twice the columns. The arrows and their tap areas use this
// count, and scroll computes the same step.
int shortcutsPerPage(int right) {
    return todayLargeIcons ? largeIconColumns(right) : 2 * smallIconColumns(right);
}

void paintApplicationsPage(HDC dc, int right, int bottom, COLORREF lineColor) {
    // With 15 shortcuts and 6 to a page, the down arrow shows at first position 6 (12 < 15) but
    // not at 12 (18 is past the end). applicationsPageArea repeats both tests, so change them
    // together.
    bool back = firstVisibleShortcut > 0;
    bool on = firstVisibleShortcut + shortcutsPerPage(right) < todayShortcutList.count;
    if (back)
        drawIconResource(dc, IDI_SCROLL_UP, right - 18, 22, 16, 16);
    if (on)
        drawIconResource(dc, IDI_SCROLL_DOWN, right - 18, 42, 16, 16);
    if (back || on) {
        HPEN pen = CreatePen(PS_DASH, 1, lineColor);
        HGDIOBJ previousPen = SelectObject(dc, pen);
        POINT line[2] = {{right - 20, 20}, {right - 20, bottom}};
        Polyline(dc, line, 2);
        SelectObject(dc, previousPen);
        DeleteObject(pen);
    }
    if (todayLargeIcons) {
        int columns = largeIconColumns(right);
        // rowIcons[n] stands for the shortcut at firstVisibleShortcut + n, as the tap test also
        // assumes. A null icon leaves its place blank instead of moving the others up.
        for (int n = 0; n < rowIconCount && n < columns; ++n) {
            if (rowIcons[n] != nullptr)
                DrawIconEx(dc, 4 + LARGE_STEP * n, 22, rowIcons[n], 32, 32, 0, nullptr, DI_NORMAL);
        }
        return;
    }
    int columns = smallIconColumns(right);
    // Fills column by column, upper row first: n = 5 is column 2, lower row, drawn at x 44, y 42.
    for (int n = 0; n < rowIconCount && n / 2 < columns; ++n) {
        if (rowIcons[n] != nullptr)
            DrawIconEx(dc, 4 + SMALL_STEP * (n / 2), 22 + SMALL_STEP * (n % 2), rowIcons[n], 16, 16, 0,
                       nullptr, DI_NORMAL);
    }
}

bool inside(int value, int low, int high) {
    return value >= low && value <= high;
}

TapArea area(TapAction action, RECT highlight, bool highlighted = true) {
    return TapArea{action, highlight, highlighted, -1};
}

// y is not looked at, since findTapArea sends only top-row taps here. The tab of the page already
// shown gives no action.
TapArea topRowArea(int x, int right) {
    int w = labelWidth;
    if (inside(x, 2, 18))
        return area(TAP_OPTIONS, RECT{2, 2, 18, 18});
    if (todayCache.showDate && inside(x, (w + 11) * 2, right - 3))
        return area(TAP_DATE, RECT{(w + 11) * 2, 2, right - 2, 18});
    if (showingApplications && inside(x, 20, w + 20))
        return area(TAP_MAIN_PAGE, RECT{22, 3, w + 18, 19});
    if (!showingApplications && inside(x, w + 20, (w + 10) * 2))
        return area(TAP_APPLICATIONS_PAGE, RECT{w + 22, 3, 2 * w + 18, 19});
    return area(TAP_NONE, RECT{}, false);
}

TapArea mainPageArea(int x, int y, int right) {
    bool buttonRow = inside(y, 22, 54);
    if (inside(x, 54, 86) && buttonRow)
        return area(TAP_ALARM, RECT{54, 22, 86, 54});
    // The icon is 32 pixels wide, from 88 to 120, but the phone icon is drawn over it from 110 on,
    // so this area ends at 108.
    if (inside(x, 88, 108) && buttonRow)
        return area(TAP_ROTATION, RECT{88, 22, 108, 54});
    if (inside(x, 110, 142) && buttonRow)
        return area(TAP_PHONE, RECT{110, 22, 142, 54});
    // Tested before the names at the right: x 176 belongs to both ranges, and a live divert button
    // wins there. Otherwise the tap falls through to the tests below.
    if (inside(x, 144, 176) && buttonRow &&
        (todayCache.divertActive || (todayCache.divertProfile >= 0 && !todayCache.divertWithoutConditions)))
        return area(TAP_DIVERT, RECT{144, 22, 176, 54});
    // The tap must be at 176 or further right on any screen; on a 240-pixel one just the highlight
    // reaches left to 164.
    if (x >= 176 && inside(y, 22, 40) && todayCache.divertProfilesEnabled) {
        int left = right == NARROW_SCREEN_WIDTH ? 164 : 176;
        return area(TAP_DIVERT_PROFILE, RECT{left, 22, right, 40});
    }
    if (x >= 176 && y >= 42)
        return area(TAP_PHONE_PROFILE, RECT{176, 42, right, 60});
    if (inside(x, 23, 52) && inside(y, 44, 57))
        return area(TAP_MEMORY_TOGGLE, RECT{}, false);
    if (inside(x, 2, 18) && y >= 41)
        return area(TAP_MEMORY, RECT{2, 41, 18, 61});
    if (inside(x, 2, 18) && inside(y, 20, 39))
        return area(TAP_POWER, RECT{2, 20, 18, 40});
    if (inside(x, 23, 52) && inside(y, 24, 37))
        return area(TAP_BATTERY_GAUGE, RECT{}, false);
    return area(TAP_NONE, RECT{}, false);
}

TapArea applicationsPageArea(int x, int y, int right, int bottom) {
    int step = todayLargeIcons ? LARGE_STEP : SMALL_STEP;
    int columns = todayLargeIcons ? largeIconColumns(right) : smallIconColumns(right);
    if (x > 4 && x < 4 + step * columns && y < bottom) {
        int n = 0;
        RECT highlight = {};
        if (todayLargeIcons) {
            // Cell n starts at x = 6 + 34 * n, and x = 5 still gives 0, because -1 / 34 truncates
            // to 0.
            n = (x - 6) / LARGE_STEP;
            highlight = RECT{4 + LARGE_STEP * n, 22, 36 + LARGE_STEP * n, 54};
        } else {
            // Reverses the painting order. A tap at x 50, y 45 gives column 44 / 20 = 2 and row 25
            // / 20 = 1, so n = 5, whose icon stands at 44, 42. The cap on the row matters in a
            // window taller than two rows.
            int c = (x - 6) / SMALL_STEP;
            int r = (y - 20) / SMALL_STEP;
            if (r > 1)
                r = 1;
            n = 2 * c + r;
            highlight =
                RECT{4 + SMALL_STEP * c, 22 + SMALL_STEP * r, 20 + SMALL_STEP * c, 38 + SMALL_STEP * r};
        }
        std::int32_t position = firstVisibleShortcut + n;
        if (position < todayShortcutList.count) {
            TapArea shortcut = area(TAP_SHORTCUT, highlight);
            shortcut.shortcutPosition = position;
            return shortcut;
        }
        return area(TAP_NONE, RECT{}, false);
    }
    if (x > right - SCROLL_MARGIN && inside(y, 23, 38) && firstVisibleShortcut > 0)
        return area(TAP_SCROLL_BACK, RECT{right - 18, 22, right - 2, 38});
    if (x > right - SCROLL_MARGIN && inside(y, 43, 58) &&
        firstVisibleShortcut + shortcutsPerPage(right) < todayShortcutList.count)
        return area(TAP_SCROLL_ON, RECT{right - 18, 42, right - 2, 58});
    return area(TAP_NONE, RECT{}, false);
}

// Shared by press and release, so both judge a point alike.
TapArea findTapArea(HWND window, int x, int y) {
    RECT client = {};
    GetClientRect(window, &client);
    if (labelWidth == -1)
        return area(TAP_NONE, RECT{}, false);
    if (y <= TOP_ROW_BOTTOM)
        return topRowArea(x, client.right);
    if (showingApplications)
        return applicationsPageArea(x, y, client.right, client.bottom);
    return mainPageArea(x, y, client.right);
}

void postToResidentProgram(UINT message, LPARAM lParam) {
    HWND resident = findResidentProgram();
    if (resident != nullptr)
        PostMessage(resident, message, 0, lParam);
}

void rotateScreen(int y) {
    DEVMODE mode = {};
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_DISPLAYORIENTATION;
    // With CDS_TEST this call changes nothing and writes the current orientation into mode, which
    // the next test reads.
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr);
    // A turned screen goes back upright wherever the icon was hit. An upright one turns by the
    // half tapped: y 30 gives 8, below 16, so DMDO_90; y 45 gives 23, so DMDO_270.
    if (mode.dmDisplayOrientation != DMDO_0)
        mode.dmDisplayOrientation = DMDO_0;
    else
        mode.dmDisplayOrientation = y - 22 < 16 ? DMDO_90 : DMDO_270;
    mode.dmFields = DM_DISPLAYORIENTATION;
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_RESET, nullptr);
}

// Works the phone program from outside: finds its window by class, then the dialog that bears the
// same title, and sends that dialog a command. If either window is missing, the tap does nothing.
void pressPhoneButton() {
    HWND phone = FindWindow(u"MSCprog", nullptr);
    if (phone == nullptr)
        return;
    WCHAR title[TITLE_UNITS] = {};
    GetWindowText(phone, title, TITLE_UNITS);
    HWND dialog = FindWindow(u"Dialog", title);
    if (dialog == nullptr)
        return;
    // Setting the lowest bit of the handle is the Windows Mobile way to ask that the window's
    // owned windows come to the front with it.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(dialog) | 1));
    SendMessage(dialog, WM_COMMAND, PHONE_DIALOG_COMMAND, 0);
}

// Starts any .exe entry, not just the backlight program. For that one alone it goes on to wait up
// to five seconds for a dialog with the control and taps it.
void startBacklight(const WCHAR* entry) {
    startProgram(entry, nullptr);
    if (lstrcmpi(entry, u"\\Windows\\BackLight.exe") != 0)
        return;
    HWND dialog = waitForDialogWithControl(BACKLIGHT_CONTROL_ID, BACKLIGHT_WAIT_MS);
    if (dialog == nullptr)
        return;
    tapControl(GetDlgItem(dialog, BACKLIGHT_CONTROL_ID), 196, GetSystemMetrics(SM_CYSCREEN) - 80);
}

// The order of the tests matters: "*.*" and "*.bt" also begin with "*.", so they must come before
// the applet test, which would swallow them.
void startEntry(HWND window, const WCHAR* entry, int x, int y) {
    if (lstrcmpi(entry, u"*.*") == 0) {
        // x and y are relative to the item window, so its screen position is added before both go
        // into one LPARAM.
        RECT windowRect = {};
        GetWindowRect(window, &windowRect);
        HWND resident = findResidentProgram();
        if (resident != nullptr)
            PostMessage(resident, MSG_CARD_MENU_AT, 0, MAKELPARAM(windowRect.left + x, windowRect.top + y));
        return;
    }
    if (lstrcmpi(entry, u"*.bt") == 0) {
        startProgram(bluetoothProgram(), nullptr);
        return;
    }
    if (_wcsnicmp(entry, u"*.", 2) == 0) {
        WCHAR applet = entry[2];
        // "*.3" opens APPLETS[2]; a third character outside 1 to 6 starts nothing, which also
        // keeps the index in range.
        if (applet >= u'1' && applet <= u'6')
            startProgram(u"ctlpnl.exe", APPLETS[applet - u'1']);
        return;
    }
    const WCHAR* extension = wcschr(entry, u'.');
    if (extension == nullptr)
        return;
    if (lstrcmpi(extension, u".lnk") == 0) {
        startLinkEntry(entry);
        return;
    }
    if (lstrcmpi(extension, u".exe") == 0) {
        startBacklight(entry);
        return;
    }
    SHELLEXECUTEINFO info = {};
    info.cbSize = sizeof(info);
    info.hwnd = window;
    info.lpVerb = u"Open";
    info.lpFile = entry;
    info.lpDirectory = u"\\";
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteEx(&info);
}

// Moves by one page and stops at the ends of the list: 3 back by 6 gives 0. Going on needs a list
// that is not empty, which the tap test ensures; otherwise count - 1 would be -1.
void scroll(HWND window, bool on) {
    RECT client = {};
    GetClientRect(window, &client);
    int step = todayLargeIcons ? largeIconColumns(client.right) : 2 * smallIconColumns(client.right);
    if (on) {
        firstVisibleShortcut += step;
        if (firstVisibleShortcut >= todayShortcutList.count)
            firstVisibleShortcut = todayShortcutList.count - 1;
    } else {
        firstVisibleShortcut -= step;
        if (firstVisibleShortcut < 0)
            firstVisibleShortcut = 0;
    }
    // Sent, not posted, so the message is handled for the new firstVisibleShortcut before this
    // returns; it must follow the change above.
    SendMessage(window, MSG_LOAD_ROW_ICONS, 0, 0);
}

// A case that breaks has the whole strip repainted at the end; one that returns skips that, as the
// memory toggle does after marking its gauge alone.
void actOnTap(HWND window, const TapArea& tap, int x, int y) {
    switch (tap.action) {
    case TAP_OPTIONS:
        postToResidentProgram(MSG_OPTIONS_FOREGROUND, 0);
        break;
    case TAP_DATE:
        openClockPage(10, CLOCK_PAGE_WAIT_MS);
        return;
    case TAP_MAIN_PAGE:
        showingApplications = false;
        break;
    case TAP_APPLICATIONS_PAGE:
        showingApplications = true;
        break;
    case TAP_ALARM:
        openClockPage(80, CLOCK_PAGE_WAIT_MS);
        break;
    case TAP_ROTATION:
        rotateScreen(y);
        return;
    case TAP_PHONE:
        pressPhoneButton();
        return;
    case TAP_DIVERT:
        startProgram(u"ctlpnl", u"cplmain.cpl,20,1");
        break;
    case TAP_DIVERT_PROFILE:
        postToResidentProgram(MSG_TRAY_DIVERT_PROFILE, WM_LBUTTONDOWN);
        break;
    case TAP_PHONE_PROFILE:
        postToResidentProgram(MSG_TRAY_PHONE_PROFILE, WM_LBUTTONDOWN);
        break;
    case TAP_MEMORY_TOGGLE: {
        todayCache.memoryShowsBytes = !todayCache.memoryShowsBytes;
        RECT gauge = {23, 44, 52, 57};
        InvalidateRect(window, &gauge, FALSE);
        return;
    }
    case TAP_MEMORY:
        startProgram(CONTROL_PANEL, u"cplmain.cpl,4");
        break;
    case TAP_POWER:
    case TAP_BATTERY_GAUGE:
        startProgram(CONTROL_PANEL, u"cplmain.cpl,3");
        break;
    case TAP_SHORTCUT: {
        const WCHAR* entry = todayShortcutList.entries[tap.shortcutPosition];
        if (entry != nullptr)
            startEntry(window, entry, x, y);
        return;
    }
    case TAP_SCROLL_BACK:
        scroll(window, false);
        return;
    case TAP_SCROLL_ON:
        scroll(window, true);
        return;
    case TAP_NONE:
    default:
        return;
    }
    InvalidateRect(window, nullptr, TRUE);
}

} // namespace

// The first loop adds up the widths the second advances by, to centre the text: 2 for a dot, 6 for
// M, else 5. "1.5M" takes 18 of 25 pixels and starts 3 further right; a text wider than width
// starts left of x.
void drawPixelText(HDC dc, int x, int y, int width, const WCHAR* text) {
    int total = 0;
    for (const WCHAR* c = text; *c != 0; ++c)
        total += *c == u'.' ? 2 : *c == u'M' ? 6 : 5;
    x += (width - total) / 2;

    HANDLE digits = stripPicture(IMAGE_BITMAP, IDB_DIGITS, 0, 0);
    for (const WCHAR* c = text; *c != 0; ++c) {
        // Offset of the glyph in the digits bitmap: the ten digits, then %, M and K, 5 pixels
        // each. -1 marks a character without a glyph; a dot becomes one pixel on the bottom row.
        int glyph = -1;
        if (*c >= u'0' && *c <= u'9')
            glyph = (*c - u'0') * GLYPH_WIDTH;
        else if (*c == u'%')
            glyph = 50;
        else if (*c == u'M')
            glyph = 55;
        else if (*c == u'K')
            glyph = 60;
        if (glyph >= 0) {
            if (digits != nullptr)
                TransparentImage(dc, x, y, GLYPH_WIDTH, DIGITS_HEIGHT, digits, glyph, 0, GLYPH_WIDTH,
                                 DIGITS_HEIGHT, TRANSPARENT_MAGENTA);
            x += *c == u'M' ? 6 : GLYPH_WIDTH;
        } else if (*c == u'.') {
            SetPixel(dc, x, y + 6, RGB(0, 0, 0));
            x += 2;
        }
    }
}

// Icons and bitmaps need different calls to free them. Setting the count to 0 empties the cache,
// so a later paint loads the pictures anew instead of drawing with freed handles.
void releaseStripPictures() {
    for (int i = 0; i < stripPictureCount; ++i) {
        if (stripPictures[i].type == IMAGE_ICON)
            DestroyIcon(static_cast<HICON>(stripPictures[i].handle));
        else
            DeleteObject(stripPictures[i].handle);
    }
    stripPictureCount = 0;
}

void paintTodayItem(HWND window) {
    COLORREF textColor = todayColor(window, TODAYCOLOR_TEXT);
    COLORREF lineColor = todayColor(window, TODAYCOLOR_HIGHLIGHTEDTEXT);
    PAINTSTRUCT paint = {};
    HDC dc = BeginPaint(window, &paint);
    RECT client = {};
    GetClientRect(window, &client);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColor);
    // Filled before the icons and texts, which would otherwise disappear under it.
    if (pressedHighlight)
        FillRect(dc, &pressedRect, GetSysColorBrush(COLOR_HIGHLIGHT));
    paintTopRow(dc, client.right, lineColor);
    if (showingApplications)
        paintApplicationsPage(dc, client.right, client.bottom, lineColor);
    else
        paintMainPage(dc, client.right, client.bottom);
    EndPaint(window, &paint);
}

// Marks the area and leaves the action to the release. The capture brings that release here even
// when the stylus has left the window.
void onStylusDown(HWND window, int x, int y) {
    SetCapture(window);
    TapArea tap = findTapArea(window, x, y);
    if (tap.action == TAP_NONE || !tap.highlighted)
        return;
    pressedRect = tap.highlight;
    pressedHighlight = true;
    InvalidateRect(window, nullptr, FALSE);
}

// The action goes by the point of release, not of the press: pressing the alarm and releasing on
// the phone acts on the phone.
void onStylusUp(HWND window, int x, int y) {
    ReleaseCapture();
    // This just marks the area for painting; the paint comes later and finds pressedHighlight
    // already false, so the highlight vanishes.
    if (pressedHighlight)
        InvalidateRect(window, &pressedRect, TRUE);
    pressedHighlight = false;
    TapArea tap = findTapArea(window, x, y);
    actOnTap(window, tap, x, y);
}
