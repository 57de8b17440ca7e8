// The Today screen: the full-screen window below the taskbar that the device shows when no
// program is in front. For now it paints its background and a watermark line; it repaints
// whenever it is invalidated, which is how other programs ask it to show fresh information.
#include <optional>

#include "device/programs/program_support.h"
#include "device/shell/taskbar.h"
#include "device/shell/taskbar_layout.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace device::shell {

namespace {

constexpr COLORREF kTodayBackground = RGB(255, 255, 255);
constexpr COLORREF kWatermarkColor = RGB(208, 220, 240);

/// The Today screen's window. It stays while the device runs and follows the working area.
class TodayWindow {
  public:
    explicit TodayWindow(HWND) {}

    void paint(const programs::PaintSession& paint) const {
        const RECT& client = paint.client();
        programs::fillColor(paint.dc(), client, kTodayBackground);
        // A faint band at the foot of the screen, the screen's watermark.
        programs::fillColor(paint.dc(), RECT{0, client.bottom - 4, client.right, client.bottom},
                            kWatermarkColor);
    }

    std::optional<LRESULT> onMessage(HWND window, UINT message, WPARAM, LPARAM) {
        switch (message) {
        case WM_ERASEBKGND:
            // Painting covers the whole client area.
            return 1;
        case WM_SETTINGCHANGE:
            onSettingChange(window);
            return 0;
        case WM_CLOSE:
            // The Today screen stays while the device runs.
            return 0;
        default:
            return std::nullopt;
        }
    }

  private:
    static void onSettingChange(HWND window) {
        RECT area = programs::workArea();
        MoveWindow(window, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        InvalidateRect(window, nullptr, TRUE);
    }
};

} // namespace

int todayMain(HINSTANCE instance, LPCWSTR) {
    return programs::runProgram(instance, {kTodayClassName, u"Start", programs::programProcedure<TodayWindow>,
                                           programs::ProgramIcon::None});
}

} // namespace device::shell
