// The console's `ok`: a tap on the title bar's ok button, where the taskbar shows it, for the
// window in front. A window without one is an error, so a script never taps the clock by mistake.
#include <string>

#include "device/shell/taskbar_layout.h"
#include "handset/handlers.h"
#include "platform/host/title_ok.h"
#include "platform/host/utf.h"
#include "platform/user.h"

namespace handset {

namespace {

struct Front {
    HWND window = nullptr;
    std::string description; // CLASS "TITLE"
    bool hasOk = false;
    bool taskbar = false;
    int screenWidth = 0;
};

Front front(platform::Machine& machine) {
    Front seen;
    machine.execute([&] {
        seen.window = GetForegroundWindow();
        seen.taskbar = FindWindow(device::shell::kTaskbarClassName, nullptr) != nullptr;
        seen.screenWidth = GetSystemMetrics(SM_CXSCREEN);
        if (!seen.window) {
            return;
        }
        seen.hasOk = platform::shell::hasTitleOkButton(seen.window);
        WCHAR className[64] = {};
        WCHAR title[128] = {};
        GetClassName(seen.window, className, 64);
        GetWindowText(seen.window, title, 128);
        seen.description = platform::toUtf8(className) + " \"" + platform::toUtf8(title) + "\"";
    });
    return seen;
}

} // namespace

Outcome okCommand(CommandContext& context, CommandArguments) {
    const Front seen = front(context.machine);
    if (!seen.taskbar) {
        return Outcome::error("ok: the taskbar is not running");
    }
    if (!seen.window) {
        return Outcome::error("ok: no window is in front");
    }
    if (!seen.hasOk) {
        return Outcome::error("ok: " + seen.description + " has no ok button in its title bar");
    }
    const RECT button = device::shell::okButtonRect(seen.screenWidth);
    const int x = (button.left + button.right) / 2;
    const int y = (button.top + button.bottom) / 2;
    context.machine.stylus(platform::StylusAction::Down, x, y);
    context.machine.stylus(platform::StylusAction::Up, x, y);
    context.out << "tapped ok\n";
    return Outcome::done();
}

} // namespace handset
