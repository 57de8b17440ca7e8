// Commands on the taskbar's tray: list its icons, tap one where the taskbar shows it, and expect
// an icon or its picture.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "device/shell/taskbar_layout.h"
#include "handset/arguments.h"
#include "handset/handlers.h"
#include "platform/host/tray.h"
#include "platform/host/utf.h"
#include "platform/user.h"

namespace handset {

namespace {

// Holds its own copies of the strings, so an entry stays usable after the tray itself has changed.
struct TrayEntry {
    std::string ownerClass;
    UINT id = 0;
    std::string picture; // as describePicture names it
};

// The tray at one moment. It is not refreshed, so after a tap overflowOpen still tells how things
// stood before it.
struct TrayView {
    std::vector<TrayEntry> icons; // in the taskbar's order
    int screenWidth = 0;
    bool overflowOpen = false;
};

// The tray and window calls run inside execute, which fills view by reference; view is returned
// only after that. The popup counts as open when a window of its class exists, whatever its title.
TrayView viewTray(platform::Machine& machine) {
    TrayView view;
    machine.execute([&] {
        for (const auto& icon : platform::shell::trayIcons()) {
            view.icons.push_back(TrayEntry{icon.ownerClass, icon.id, icon.pictureName});
        }
        view.screenWidth = GetSystemMetrics(SM_CXSCREEN);
        view.overflowOpen = FindWindow(device::shell::kOverflowClassName, nullptr) != nullptr;
    });
    return view;
}

// Looks at the id alone, not at the owner: when two icons share an id, the first in the taskbar's
// order is found.
std::optional<std::size_t> indexOf(const TrayView& view, UINT id) {
    auto found =
        std::find_if(view.icons.begin(), view.icons.end(), [&](const TrayEntry& e) { return e.id == id; });
    if (found == view.icons.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - view.icons.begin());
}

// The limit is the largest 32-bit value, so the cast to UINT loses nothing.
platform::Result<UINT> idArgument(const Word& word) {
    auto id = numberArgument(word, "ID", 0xFFFFFFFFu);
    if (!id) {
        return platform::Error{id.error()};
    }
    return static_cast<UINT>(*id);
}

// Presses and lifts at the same point, the middle of the rectangle: edges 200 and 216 give x 208.
void tapAt(platform::Machine& machine, const RECT& rect) {
    const int x = (rect.left + rect.right) / 2;
    const int y = (rect.top + rect.bottom) / 2;
    machine.stylus(platform::StylusAction::Down, x, y);
    machine.stylus(platform::StylusAction::Up, x, y);
}

Outcome passed(CommandContext& context) {
    context.out << "ok\n";
    return Outcome::done();
}

} // namespace

Outcome trayCommand(CommandContext& context, CommandArguments) {
    const TrayView view = viewTray(context.machine);
    for (const TrayEntry& icon : view.icons) {
        context.out << icon.ownerClass << ' ' << icon.id;
        if (icon.picture != "none") {
            context.out << " picture " << icon.picture;
        }
        context.out << '\n';
    }
    if (view.icons.empty()) {
        context.out << "no tray icons\n";
    }
    return Outcome::done();
}

// Taps by position, as a user would: the layout is worked out from the screen width and the number
// of icons, and the icon's index picks its slot. An index past the visible slots belongs to the
// overflow popup.
Outcome trayClickCommand(CommandContext& context, CommandArguments arguments) {
    auto id = idArgument(arguments[0]);
    if (!id) {
        return Outcome::error(id.error());
    }
    const TrayView view = viewTray(context.machine);
    const auto index = indexOf(view, *id);
    if (!index) {
        return Outcome::error("no tray icon " + std::to_string(*id));
    }
    const device::shell::TrayLayout layout = device::shell::layoutTray(view.screenWidth, view.icons.size());
    if (*index < layout.slots.size()) {
        tapAt(context.machine, layout.slots[*index]);
    } else {
        // The icon is in the overflow popup: open it with the chevron first.
        if (!view.overflowOpen && layout.chevron) {
            // Only for a popup that was closed when the tray was read; in an open one the icon can
            // be tapped at once.
            tapAt(context.machine, *layout.chevron);
        }
        // The popup numbers its icons from 0 again. With 7 icons and 4 visible slots, it holds 3,
        // and the icon at index 5 is its slot 1.
        const std::size_t overflowCount = view.icons.size() - layout.slots.size();
        tapAt(context.machine,
              device::shell::overflowSlot(view.screenWidth, overflowCount, *index - layout.slots.size()));
    }
    context.out << "tapped " << *id << '\n';
    return Outcome::done();
}

// A wrongly worded command gives an error, while a tray that differs from what was asked gives a
// failed expectation. The words are checked before the tray is read.
Outcome expectTrayCommand(CommandContext& context, CommandArguments arguments) {
    auto id = idArgument(arguments[0]);
    if (!id) {
        return Outcome::error(id.error());
    }
    const std::string& what = arguments[1].text;
    if (what != "present" && what != "absent" && what != "picture") {
        return Outcome::error("expect tray: wanted present, absent or picture RES, found " + what);
    }
    // The third argument must be there for picture and must not be there otherwise. The code below
    // reads arguments[2] for picture without a further check, so this has to come first.
    if ((what == "picture") != (arguments.size() == 3)) {
        return Outcome::error(what == "picture" ? "expect tray: picture needs RES"
                                                : "expect tray: too many arguments");
    }
    const TrayView view = viewTray(context.machine);
    const auto index = indexOf(view, *id);
    const std::string idText = std::to_string(*id);
    if (what == "present") {
        return index ? passed(context) : Outcome::expectFailed("tray icon " + idText, "absent");
    }
    if (what == "absent") {
        return index ? Outcome::expectFailed("no tray icon " + idText, "tray icon " + idText + " present")
                     : passed(context);
    }
    if (!index) {
        // A missing icon fails the expectation and is not an error; RES is shown here as it was
        // typed.
        return Outcome::expectFailed("tray icon " + idText + " picture " + arguments[2].text, "absent");
    }
    const std::string& found = view.icons[*index].picture;
    std::string wanted = arguments[2].text;
    // A number names the resource however it is written (111 or 0x6F).
    if (auto number = numberArgument(arguments[2], "RES", 0xFFFF); number) {
        // Brings the number to plain decimal, so 0x6F is compared as 111. Text that is not a
        // number up to 0xFFFF stays as typed and is compared as a name.
        wanted = std::to_string(*number);
    }
    // Resource names match without regard to case.
    const bool same = platform::equalsIgnoreCase(platform::fromUtf8(found), platform::fromUtf8(wanted));
    return same ? passed(context)
                : Outcome::expectFailed("tray icon " + idText + " picture " + wanted, "picture " + found);
}

} // namespace handset
