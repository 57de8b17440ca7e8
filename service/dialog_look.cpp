#include "dialog_look.h"

int editedProfileIndex = 0;
HIMAGELIST profileImageList = nullptr;

namespace {

// Flags kept beside the look flags: the control's font has been looked at, and the bold font it
// now carries was made here (and is destroyed with the dialog).
const LONG_PTR STATIC_FONT_CHECKED = 4;
const LONG_PTR STATIC_FONT_OWNED = 8;
const COLORREF HEADING_BLUE = RGB(0, 0, 255);
const int TITLE_LINE_Y = 20;
// The task bar above a full-screen dialog and the menu bar below it.
const int BARS_HEIGHT = 50;

// The first time a bold control is coloured it gets a bold copy of its font, unless the font is
// bold already. The new font is set with a repaint, because the control may be painting with the
// old one right now.
void makeBold(HWND control, LONG_PTR flags) {
    LONG_PTR checked = flags | STATIC_FONT_CHECKED;
    HFONT font = reinterpret_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0));
    LOGFONT description = {};
    if (font == nullptr || GetObject(font, sizeof(description), &description) == 0) {
        SetWindowLongPtr(control, GWL_USERDATA, checked);
        return;
    }
    if (description.lfWeight >= FW_BOLD) {
        SetWindowLongPtr(control, GWL_USERDATA, checked);
        return;
    }
    description.lfWeight = FW_BOLD;
    HFONT boldFont = CreateFontIndirect(&description);
    if (boldFont == nullptr) {
        SetWindowLongPtr(control, GWL_USERDATA, checked);
        return;
    }
    SetWindowLongPtr(control, GWL_USERDATA, checked | STATIC_FONT_OWNED);
    SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont), TRUE);
}

// Only static controls carry look flags in their user data; other controls that ask for static
// colours (a disabled or read-only edit, a check box) may keep something else there, such as the
// number fields' own procedure.
bool isStaticControl(HWND control) {
    WCHAR className[16] = {};
    GetClassName(control, className, 16);
    return lstrcmpi(className, u"Static") == 0;
}

} // namespace

bool initDialogLook(HWND dialog, DWORD initFlags) {
    SHINITDLGINFO init = {};
    init.dwMask = SHIDIM_FLAGS;
    init.hDlg = dialog;
    init.dwFlags = initFlags;
    if (!SHInitDialog(&init))
        return false;
    SHMENUBARINFO menuBar = {};
    menuBar.cbSize = sizeof(menuBar);
    menuBar.hwndParent = dialog;
    menuBar.dwFlags = SHCMBF_EMPTYBAR;
    SHCreateMenuBar(&menuBar);
    return true;
}

void markStatic(HWND dialog, int controlId, LONG_PTR flags) {
    HWND control = GetDlgItem(dialog, controlId);
    if (control != nullptr)
        SetWindowLongPtr(control, GWL_USERDATA, flags);
}

INT_PTR onCtlColorStatic(HDC dc, HWND control) {
    LONG_PTR flags =
        control != nullptr && isStaticControl(control) ? GetWindowLongPtr(control, GWL_USERDATA) : 0;
    if ((flags & STATIC_BOLD) != 0 && (flags & STATIC_FONT_CHECKED) == 0)
        makeBold(control, flags);
    if ((flags & STATIC_BLUE) != 0)
        SetTextColor(dc, HEADING_BLUE);
    SetBkColor(dc, GetSysColor(COLOR_STATIC));
    return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_STATIC));
}

void onPaintDialog(HWND dialog) {
    PAINTSTRUCT paint = {};
    HDC dc = BeginPaint(dialog, &paint);
    if (dc != nullptr) {
        RECT client = {};
        GetClientRect(dialog, &client);
        HGDIOBJ previousPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, client.left, client.top + TITLE_LINE_Y, nullptr);
        LineTo(dc, client.right, client.top + TITLE_LINE_Y);
        SelectObject(dc, previousPen);
    }
    EndPaint(dialog, &paint);
}

void resizeDialogToScreen(HWND dialog) {
    SetWindowPos(dialog, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                 GetSystemMetrics(SM_CYSCREEN) - BARS_HEIGHT, SWP_NOMOVE | SWP_NOZORDER);
}

void releaseDialogLook(HWND dialog) {
    for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        LONG_PTR flags = isStaticControl(control) ? GetWindowLongPtr(control, GWL_USERDATA) : 0;
        if ((flags & STATIC_FONT_OWNED) == 0)
            continue;
        HFONT boldFont = reinterpret_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0));
        SetWindowLongPtr(control, GWL_USERDATA, flags & ~STATIC_FONT_OWNED);
        // The control goes back to the dialog's font, so that it never holds a destroyed one.
        SendMessage(control, WM_SETFONT, static_cast<WPARAM>(SendMessage(dialog, WM_GETFONT, 0, 0)), FALSE);
        if (boldFont != nullptr)
            DeleteObject(boldFont);
    }
}
