// Menus as objects: what CreateMenu, AppendMenu and LoadMenu build and what the menu calls read.
// Internal: popup tracking and menu bars use the model directly.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::user {

struct MenuItem {
    UINT flags = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
    UINT id = 0;    // the command id; 0 for a popup or a separator
    HMENU submenu = nullptr;
    std::u16string text;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

/// Flag bits an item keeps (the rest of AppendMenu's flags say how to read its arguments).
inline constexpr UINT kMenuItemStateMask = 0x0001 | 0x0002 | 0x0008; // grayed, disabled, checked

/// Menus are named by handles that carry a generation number, so a destroyed menu's handle fails
/// instead of reaching a menu created later in its place.
HMENU createMenu(bool popup);
Menu* findMenu(HMENU menu);
/// Destroys a menu and, first, the submenus of its popup items; false for a handle that is not a
/// live menu.
bool destroyMenu(HMENU menu);

/// An item named as the menu calls name one: by position in the menu itself, or by command id,
/// searched in the menu and then depth first in its submenus.
struct MenuItemRef {
    Menu* menu = nullptr;
    std::size_t index = 0;
    MenuItem& item() const { return menu->items[index]; }
};
std::optional<MenuItemRef> findMenuItem(HMENU menu, UINT item, UINT flags);

/// True when menu is candidate or lies somewhere below it, so that appending candidate as a
/// submenu of menu would make a cycle.
bool menuContains(HMENU candidate, HMENU menu);

} // namespace platform::user
