// Popup menus being tracked: what the console sees of the open menu, and the menu window class.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user.h"

namespace platform::user {

class WindowManager;

/// An item of an open popup menu as it is shown.
struct OpenMenuItem {
    std::u16string text; // as given to the menu, '&' included
    RECT screenRect{};
    bool grayed = false; // MF_GRAYED or MF_DISABLED: shown but not choosable
    bool separator = false;
    bool submenu = false;
};

/// True while a popup menu is being tracked.
bool popupMenuOpen();
/// The items of the open popup menu and its open submenus, the deepest menu first.
std::vector<OpenMenuItem> openPopupMenuItems();
/// The first item, deepest open menu first, whose text without '&' (and without the accelerator
/// text after a tab) is text.
std::optional<OpenMenuItem> findOpenPopupMenuItem(std::u16string_view text);

/// The window class of an open menu's window.
inline constexpr const char16_t* kPopupMenuClass = u"PopupMenu";
void registerPopupMenuClass(WindowManager& manager);

} // namespace platform::user
