/*
 * Gives the programs their common start-up, message loop, window placement and drawing helpers.
 * runProgram ties most of it together: it looks for a running copy, registers the class, opens the
 * window over the work area and stays in the message loop until the program quits. The work area
 * is worked out afresh from the screen's current size at each call, which lets followScreenTurn
 * compare a window with the areas before and after a turn. No state is kept here between calls.
 */
#include "device/programs/program_support.h"

#include <cstring>

#include "device/programs/programs.h"
#include "platform/host/screen_layout.h"
#include "platform/resources.h"

namespace device::programs {

// True means a window was found; whether the system let it come forward is not reported. A null
// title matches on the class alone.
bool bringExistingForward(LPCWSTR className, LPCWSTR title) {
    HWND existing = FindWindow(className, title);
    if (!existing) {
        return false;
    }
    // The lowest bit brings the window's owned windows (its dialogs) forward with it.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(existing) | 1));
    return true;
}

bool registerProgramClass(HINSTANCE instance, LPCWSTR className, WNDPROC procedure, HBRUSH background,
                          HICON icon) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    // With a null brush the system erases nothing, so the window's own painting has to cover its
    // whole client area.
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = className;
    return RegisterClass(&windowClass) != 0;
}

int runMessageLoop() {
    MSG message{};
    while (GetMessage(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    // WM_QUIT carries in wParam the code given to PostQuitMessage.
    return static_cast<int>(message.wParam);
}

HFONT createFont(int pixelHeight, int weight) {
    LOGFONT font{};
    // A negative height asks for the height of the characters themselves, without the internal
    // leading that a positive one would include.
    font.lfHeight = -pixelHeight;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    const char16_t face[] = u"Tahoma";
    std::memcpy(font.lfFaceName, face, sizeof(face));
    return CreateFontIndirect(&font);
}

void drawTextLine(HDC dc, std::u16string_view text, RECT rect, HFONT font, COLORREF color, UINT format) {
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text.data(), static_cast<int>(text.size()), &rect, format | DT_NOPREFIX);
    // The caller's font must be out of the device context before it can be deleted. The text
    // colour and background mode stay changed.
    if (previous) {
        SelectObject(dc, previous);
    }
}

void fillColor(HDC dc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

RECT workArea() {
    return platform::host::workAreaOf(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

HWND createWorkAreaWindow(HINSTANCE instance, LPCWSTR className, LPCWSTR title, DWORD style) {
    RECT area = workArea();
    return CreateWindowEx(0, className, title, style, area.left, area.top, area.right - area.left,
                          area.bottom - area.top, nullptr, nullptr, instance, nullptr);
}

namespace {

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

bool followScreenTurn(HWND window) {
    RECT now{};
    if (GetParent(window) != nullptr || !GetWindowRect(window, &now)) {
        return false;
    }
    // The screen as it was is the one turned back: its width is the new height.
    RECT before = platform::host::workAreaOf(GetSystemMetrics(SM_CYSCREEN), GetSystemMetrics(SM_CXSCREEN));
    RECT after = workArea();
    // On a turn from 240x320 to 320x240, before is the work area of 240x320, and only a window
    // exactly on it moves. A second call finds the window on the new area and does nothing. The
    // other test matters when both areas are equal, as on a square screen.
    if (!sameRect(now, before) || sameRect(now, after)) {
        return false;
    }
    return MoveWindow(window, after.left, after.top, after.right - after.left, after.bottom - after.top,
                      TRUE) != FALSE;
}

int runProgram(HINSTANCE instance, const ProgramWindow& program) {
    if (bringExistingForward(program.className)) {
        return 0;
    }
    HICON icon = program.icon == ProgramIcon::FromResources
                     ? LoadIcon(instance, MAKEINTRESOURCE(kProgramIconId))
                     : nullptr;
    if (!registerProgramClass(instance, program.className, program.procedure, nullptr, icon)) {
        return 1;
    }
    // WM_CREATE is handled inside this call, so a procedure made from programProcedure has its
    // record attached by the time the window is returned.
    HWND window = createWorkAreaWindow(instance, program.className, program.title, WS_POPUP | WS_VISIBLE);
    if (!window) {
        return 1;
    }
    // The task switcher shows a window's small icon, which the program hands its window here.
    if (icon) {
        HANDLE smallIcon = LoadImage(instance, MAKEINTRESOURCE(kProgramIconId), IMAGE_ICON, 16, 16, 0);
        SendMessage(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    }
    SetForegroundWindow(window);
    // Paints at once instead of waiting for the loop to reach WM_PAINT.
    UpdateWindow(window);
    return runMessageLoop();
}

} // namespace device::programs
