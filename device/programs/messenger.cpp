// The messenger client: its main window of class "MSIM_WNDCLASSNAME", titled "MSN Messenger".
// While signed out the window has no child window.
#include <optional>

#include "device/programs/program_support.h"
#include "device/programs/programs.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace device::programs {

namespace {

constexpr const char16_t* kMessengerClass = u"MSIM_WNDCLASSNAME";
constexpr const char16_t* kMessengerTitle = u"MSN Messenger";

/// The messenger's main window while signed out: one line of text.
class MessengerWindow {
  public:
    explicit MessengerWindow(HWND) {}

    void paint(const PaintSession& paint) const {
        HDC dc = paint.dc();
        const RECT& client = paint.client();
        fillColor(dc, client, GetSysColor(COLOR_WINDOW));
        HFONT font = createFont(11, FW_NORMAL);
        drawTextLine(dc, u"Not signed in.", RECT{8, 8, client.right - 8, 26}, font,
                     GetSysColor(COLOR_WINDOWTEXT), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DeleteObject(font);
    }

    std::optional<LRESULT> onMessage(HWND, UINT message, WPARAM, LPARAM) {
        switch (message) {
        case WM_COMMAND:
            // FIXME: command 204 (sign in) and the sign-in dialog come with the messenger's accounts.
            return 0;
        default:
            return std::nullopt;
        }
    }
};

} // namespace

int messengerMain(HINSTANCE instance, LPCWSTR) {
    return runProgram(instance, {kMessengerClass, kMessengerTitle, programProcedure<MessengerWindow>});
}

} // namespace device::programs
