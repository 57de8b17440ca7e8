// The popup menu being tracked, as the console sees it: which items it shows and where, so that a
// script can tap one by its text. Call these on the device's side (inside Machine::execute).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::user {

/// An item of an open popup menu as it is shown.
struct OpenMenuItem {
    std::u16string text; // as given to the menu, '&' included
    RECT screenRect{};
    bool grayed = false; // MF_GRAYED or MF_DISABLED: shown but not choosable
    bool separator = false;
    bool submenu = false;
};

/// True while a popup menu is being tracked.
PLATFORM_API bool popupMenuOpen();
/// The items of the open popup menu and its open submenus, the deepest menu first.
PLATFORM_API std::vector<OpenMenuItem> openPopupMenuItems();
/// The first item, deepest open menu first, whose text without '&' (and without the accelerator
/// text after a tab) is text.
PLATFORM_API std::optional<OpenMenuItem> findOpenPopupMenuItem(std::u16string_view text);

} // namespace platform::user
