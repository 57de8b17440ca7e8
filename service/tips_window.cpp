#include "tips_window.h"

#include <cstdint>

#include "program.h"

namespace {

const UINT_PTR TIPS_TIMER = 911;
const UINT TIPS_LIFETIME_MS = 4000;
const std::int32_t MEMORY_TIP = 1;
// The tip sits just above the menu bar.
const int BOTTOM_MARGIN = 27;
const int MEASURE_HEIGHT = 2048;
const int FONT_POINTS = 9;
const int POINTS_PER_INCH = 72;
const BYTE OUTLINE_COMPONENT_MASK = 0x3F;

// One per tips window, kept in its user-data word.
struct TipsRecord {
    std::int32_t kind;
    WCHAR* text;
    // Set once the window is on its way out, so that the loss of activation that its own
    // destruction brings does not destroy it a second time.
    bool closing;
};

TipsRecord* tipsRecord(HWND window) {
    return reinterpret_cast<TipsRecord*>(GetWindowLongPtr(window, GWL_USERDATA));
}

HFONT createTipsFont(HDC dc, LONG weight) {
    LOGFONT font = {};
    font.lfHeight = -(FONT_POINTS * GetDeviceCaps(dc, LOGPIXELSY)) / POINTS_PER_INCH;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    lstrcpy(font.lfFaceName, u"Tahoma");
    return CreateFontIndirect(&font);
}

LRESULT onCreate(HWND window) {
    TipsRecord* record = static_cast<TipsRecord*>(LocalAlloc(LPTR, sizeof(TipsRecord)));
    SetWindowLongPtr(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(record));
    SetTimer(window, TIPS_TIMER, TIPS_LIFETIME_MS, nullptr);
    return 0;
}

// Keeps a copy of the text, then makes the window as large as the text in bold and centres it
// above the menu bar. Measuring in bold and painting in normal weight leaves a little room around
// the painted text.
void onTipsShow(HWND window, WPARAM kind, const WCHAR* text) {
    TipsRecord* record = tipsRecord(window);
    if (record == nullptr)
        return;
    record->kind = static_cast<std::int32_t>(kind);
    // A window shown twice keeps only the latest text.
    if (record->text != nullptr) {
        LocalFree(record->text);
        record->text = nullptr;
    }
    if (text != nullptr) {
        std::size_t units = static_cast<std::size_t>(lstrlen(text)) + 1;
        record->text = static_cast<WCHAR*>(LocalAlloc(LPTR, units * sizeof(WCHAR)));
        if (record->text != nullptr)
            lstrcpy(record->text, text);
    }

    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT size = {0, 0, screenWidth, MEASURE_HEIGHT};
    HDC screen = GetDC(nullptr);
    HFONT font = createTipsFont(screen, FW_BOLD);
    HGDIOBJ previousFont = SelectObject(screen, font);
    if (record->text != nullptr) {
        DrawText(screen, record->text, -1, &size, DT_CALCRECT);
    } else {
        size.right = 0;
        size.bottom = 0;
    }
    SelectObject(screen, previousFont);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);

    int width = size.right - size.left;
    int height = size.bottom - size.top;
    // The move itself paints nothing; the window, which was created visible at no size, is marked
    // for painting as a whole instead, so that the update its creator asks for next draws it once.
    MoveWindow(window, (screenWidth - width) / 2, screenHeight - height - BOTTOM_MARGIN, width, height,
               FALSE);
    InvalidateRect(window, nullptr, TRUE);
}

void onPaint(HWND window) {
    PAINTSTRUCT paint = {};
    HDC dc = BeginPaint(window, &paint);
    RECT client = {};
    GetClientRect(window, &client);

    COLORREF background = GetSysColor(COLOR_INFOBK);
    HPEN outline = CreatePen(PS_SOLID, 1,
                             RGB(GetRValue(background) & OUTLINE_COMPONENT_MASK,
                                 GetGValue(background) & OUTLINE_COMPONENT_MASK,
                                 GetBValue(background) & OUTLINE_COMPONENT_MASK));
    HGDIOBJ previousPen = SelectObject(dc, outline);
    HGDIOBJ previousBrush = SelectObject(dc, GetSysColorBrush(COLOR_INFOBK));
    Rectangle(dc, client.left, client.top, client.right, client.bottom);

    HFONT font = createTipsFont(dc, FW_NORMAL);
    HGDIOBJ previousFont = SelectObject(dc, font);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    SetBkMode(dc, TRANSPARENT);
    TipsRecord* record = tipsRecord(window);
    if (record != nullptr && record->text != nullptr)
        DrawText(dc, record->text, -1, &client, DT_CENTER | DT_VCENTER);

    SelectObject(dc, previousFont);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    DeleteObject(outline);
    DeleteObject(font);
    EndPaint(window, &paint);
}

void onTap(HWND window) {
    TipsRecord* record = tipsRecord(window);
    bool memory = record != nullptr && record->kind == MEMORY_TIP;
    startProgram(u"\\Windows\\ctlpnl.exe", memory ? u"cplmain.cpl,4" : u"cplmain.cpl,3");
}

void closeTips(HWND window) {
    TipsRecord* record = tipsRecord(window);
    if (record != nullptr) {
        if (record->closing)
            return;
        record->closing = true;
    }
    DestroyWindow(window);
}

void onDestroy(HWND window) {
    KillTimer(window, TIPS_TIMER);
    TipsRecord* record = tipsRecord(window);
    SetWindowLongPtr(window, GWL_USERDATA, 0);
    if (record == nullptr)
        return;
    if (record->text != nullptr)
        LocalFree(record->text);
    LocalFree(record);
}

} // namespace

LRESULT tipsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return onCreate(window);
    case MSG_TIPS_SHOW:
        onTipsShow(window, wParam, reinterpret_cast<const WCHAR*>(lParam));
        return 0;
    case WM_PAINT:
        onPaint(window);
        return 0;
    case WM_LBUTTONDOWN:
        onTap(window);
        return 0;
    case WM_ACTIVATE:
        // The tip goes as soon as anything else takes the foreground, the started control panel
        // included.
        if (LOWORD(wParam) == WA_INACTIVE)
            closeTips(window);
        return 0;
    case WM_TIMER:
        closeTips(window);
        return 0;
    case WM_DESTROY:
        onDestroy(window);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
