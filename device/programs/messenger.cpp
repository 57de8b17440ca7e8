// The messenger client: its main window of class "MSIM_WNDCLASSNAME", titled "MSN Messenger".
// While signed out the window has no child window.
#include "device/programs/program_support.h"
#include "device/programs/programs.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/user.h"

namespace device::programs {

namespace {

constexpr const char16_t* kMessengerClass = u"MSIM_WNDCLASSNAME";
constexpr const char16_t* kMessengerTitle = u"MSN Messenger";

void paintMessenger(HWND window) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    fillColor(dc, client, GetSysColor(COLOR_WINDOW));
    HFONT font = createFont(11, FW_NORMAL);
    drawTextLine(dc, u"Not signed in.", RECT{8, 8, client.right - 8, 26}, font, GetSysColor(COLOR_WINDOWTEXT),
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DeleteObject(font);
    EndPaint(window, &paint);
}

LRESULT messengerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paintMessenger(window);
        return 0;
    case WM_COMMAND:
        // FIXME: command 204 (sign in) and the sign-in dialog come with the messenger's accounts.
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

int messengerMain(HINSTANCE instance, LPCWSTR) {
    if (bringExistingForward(kMessengerClass)) {
        return 0;
    }
    if (!registerProgramClass(instance, kMessengerClass, messengerProcedure, nullptr,
                              LoadIcon(instance, MAKEINTRESOURCE(kProgramIconId)))) {
        return 1;
    }
    RECT area = workArea();
    HWND window =
        CreateWindowEx(0, kMessengerClass, kMessengerTitle, WS_POPUP | WS_VISIBLE, area.left, area.top,
                       area.right - area.left, area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    if (!window) {
        return 1;
    }
    SetForegroundWindow(window);
    UpdateWindow(window);
    return runMessageLoop();
}

} // namespace device::programs
