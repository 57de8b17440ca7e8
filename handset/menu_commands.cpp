// The console's `menu`: chooses an item of the open popup menu by tapping it.
#include <optional>
#include <string>

#include "handset/handlers.h"
#include "platform/host/event_log.h"
#include "platform/host/popup_menu.h"
#include "platform/host/utf.h"

namespace handset {

Outcome menuCommand(CommandContext& context, CommandArguments arguments) {
    const std::string& text = arguments[0].text;
    bool open = false;
    std::optional<platform::user::OpenMenuItem> item;
    context.machine.execute([&] {
        open = platform::user::popupMenuOpen();
        if (open) {
            item = platform::user::findOpenPopupMenuItem(platform::fromUtf8(text));
        }
    });
    if (!open) {
        return Outcome::error("menu " + platform::quoted(text) + ": no popup menu is open");
    }
    if (!item) {
        return Outcome::error("menu " + platform::quoted(text) + ": no item with that text in the open menu");
    }
    if (item->grayed) {
        return Outcome::error("menu " + platform::quoted(text) + ": the item is grayed");
    }
    // A real tap, so that the menu's own stylus handling chooses the item.
    int x = (item->screenRect.left + item->screenRect.right) / 2;
    int y = (item->screenRect.top + item->screenRect.bottom) / 2;
    context.machine.stylus(platform::StylusAction::Down, x, y);
    context.machine.stylus(platform::StylusAction::Up, x, y);
    context.out << "chose " << platform::quoted(text) << '\n';
    return Outcome::done();
}

} // namespace handset
