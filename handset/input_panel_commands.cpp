// The soft input panel from the console: its state and place, its keys, raising and lowering it
// as a program would, and tapping one of its keys with the stylus.
#include <optional>
#include <string>

#include "handset/arguments.h"
#include "handset/handlers.h"
#include "handset/window_text.h"
#include "platform/host/input_panel.h"
#include "platform/host/utf.h"
#include "platform/platform.h"

namespace handset {

namespace {

platform::shell::InputPanelView viewPanel(platform::Machine& machine) {
    std::optional<platform::shell::InputPanelView> view;
    machine.execute([&] { view = platform::shell::inputPanelView(); });
    return *view;
}

/// `sip up|down [locked] X,Y,W,H visible X,Y,W,H`: the panel's place, and the part of the screen
/// between the taskbar and the panel (or the menu bar) that programs are told they may use.
Outcome printPanel(CommandContext& context) {
    std::optional<SIPINFO> info;
    context.machine.execute([&] {
        SIPINFO read{};
        read.cbSize = sizeof(read);
        if (SipGetInfo(&read)) {
            info = read;
        }
    });
    if (!info) {
        return Outcome::error("sip: the handset's shell gives no input panel state");
    }
    context.out << "sip " << ((info->fdwFlags & SIPF_ON) ? "up" : "down")
                << ((info->fdwFlags & SIPF_LOCKED) ? " locked " : " ") << formatRectangle(info->rcSipRect)
                << " visible " << formatRectangle(info->rcVisibleDesktop) << '\n';
    return Outcome::done();
}

Outcome setPanel(CommandContext& context, bool up) {
    context.machine.execute([&] {
        SIPINFO info{};
        info.cbSize = sizeof(info);
        if (SipGetInfo(&info)) {
            info.fdwFlags = up ? (info.fdwFlags | SIPF_ON) : (info.fdwFlags & ~static_cast<DWORD>(SIPF_ON));
            SipSetInfo(&info);
        }
    });
    context.machine.runUntilIdle();
    return printPanel(context);
}

} // namespace

Outcome sipCommand(CommandContext& context, CommandArguments) {
    return printPanel(context);
}

Outcome sipUpCommand(CommandContext& context, CommandArguments) {
    return setPanel(context, true);
}

Outcome sipDownCommand(CommandContext& context, CommandArguments) {
    return setPanel(context, false);
}

Outcome sipKeysCommand(CommandContext& context, CommandArguments) {
    for (const auto& key : viewPanel(context.machine).keys) {
        context.out << platform::quoted(platform::toUtf8(key.name)) << ' ' << formatRectangle(key.screenRect)
                    << '\n';
    }
    return Outcome::done();
}

Outcome sipTapCommand(CommandContext& context, CommandArguments arguments) {
    const platform::shell::InputPanelView view = viewPanel(context.machine);
    const std::string& name = arguments[0].text;
    if (!view.up) {
        return Outcome::error("sip tap " + platform::quoted(name) + ": the input panel is down");
    }
    for (const auto& key : view.keys) {
        if (platform::toUtf8(key.name) != name) {
            continue;
        }
        const int x = (key.screenRect.left + key.screenRect.right) / 2;
        const int y = (key.screenRect.top + key.screenRect.bottom) / 2;
        context.machine.stylus(platform::StylusAction::Down, x, y);
        context.machine.stylus(platform::StylusAction::Up, x, y);
        context.out << "tapped " << platform::quoted(name) << ' ' << x << ' ' << y << '\n';
        return Outcome::done();
    }
    return Outcome::error("sip tap " + platform::quoted(name) +
                          ": no such key on the page shown (see sip keys)");
}

} // namespace handset
