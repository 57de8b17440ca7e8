// The Today screen: the full-screen window below the taskbar that the device shows when no
// program is in front. For now it paints its background and a watermark line; it repaints
// whenever it is invalidated, which is how other programs ask it to show fresh information.
#include "device/programs/program_support.h"
#include "device/shell/taskbar.h"
#include "device/shell/taskbar_layout.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace device::shell {

namespace {

constexpr COLORREF kTodayBackground = RGB(255, 255, 255);
constexpr COLORREF kWatermarkColor = RGB(208, 220, 240);

void paintToday(HWND window) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    programs::fillColor(dc, client, kTodayBackground);
    // A faint band at the foot of the screen, the screen's watermark.
    programs::fillColor(dc, RECT{0, client.bottom - 4, client.right, client.bottom}, kWatermarkColor);
    EndPaint(window, &paint);
}

LRESULT todayProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        // Painting covers the whole client area.
        return 1;
    case WM_PAINT:
        paintToday(window);
        return 0;
    case WM_SETTINGCHANGE: {
        RECT area = programs::workArea();
        MoveWindow(window, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case WM_CLOSE:
        // The Today screen stays while the device runs.
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

} // namespace

int todayMain(HINSTANCE instance, LPCWSTR) {
    if (programs::bringExistingForward(kTodayClassName)) {
        return 0;
    }
    if (!programs::registerProgramClass(instance, kTodayClassName, todayProcedure, nullptr)) {
        return 1;
    }
    RECT area = programs::workArea();
    HWND today =
        CreateWindowEx(0, kTodayClassName, u"Start", WS_POPUP | WS_VISIBLE, area.left, area.top,
                       area.right - area.left, area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    if (!today) {
        return 1;
    }
    SetForegroundWindow(today);
    UpdateWindow(today);
    return programs::runMessageLoop();
}

} // namespace device::shell
