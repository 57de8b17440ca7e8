// Menus as objects: the menu calls over the model of menu_model.h.
//
// Menus live in one table per machine; a menu is not tied to a window or thread, as on the
// device, so it lives until DestroyMenu (or until a window it is attached to is destroyed,
// once menu bars own theirs).
#include <algorithm>

#include "kernel/machine_context.h"
#include "platform/errors.h"
#include "platform/host/handle_table.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "user/menu_model.h"

namespace platform::user {

namespace {

// Bounds the recursion of the menu walks. The menu a walk starts from is depth 0.
constexpr int kMaxMenuDepth = 64;

// The wrapper gives the table a type of its own, by which the machine context finds the
// attachment.
struct MenuTable {
    HandleTable<Menu> menus{HandleKind::Menu};
};

HandleTable<Menu>& menuTable() {
    return kernel::currentContext().attachment<MenuTable>().menus;
}

std::uintptr_t key(HMENU menu) {
    return reinterpret_cast<std::uintptr_t>(menu);
}

// Searches the menu's own items before any submenu, so a direct item wins over an equal id inside
// an earlier popup. Popups and separators are passed over because their id is 0 and would answer a
// search for command 0. The result points into the live menu and must not be kept beyond its
// destruction.
std::optional<MenuItemRef> findByCommand(HMENU handle, UINT id, int depth) {
    Menu* menu = findMenu(handle);
    if (!menu || depth > kMaxMenuDepth) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (!(item.flags & MF_POPUP) && !(item.flags & MF_SEPARATOR) && item.id == id) {
            return MenuItemRef{menu, i};
        }
    }
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        if (menu->items[i].flags & MF_POPUP) {
            if (auto found = findByCommand(menu->items[i].submenu, id, depth + 1)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

// The submenu handles are copied out first, because erasing the menu ends its items. The menu goes
// before its submenus, so a submenu reached a second time is no longer found and the walk stops
// there.
bool destroyRecursively(HMENU handle, int depth) {
    Menu* menu = findMenu(handle);
    if (!menu) {
        return false;
    }
    std::vector<HMENU> submenus;
    for (const MenuItem& item : menu->items) {
        if (item.flags & MF_POPUP) {
            submenus.push_back(item.submenu);
        }
    }
    menuTable().erase(key(handle));
    if (depth < kMaxMenuDepth) {
        for (HMENU submenu : submenus) {
            destroyRecursively(submenu, depth + 1);
        }
    }
    return true;
}

// Compares handles before looking anything up, so a menu counts as containing itself; AppendMenu
// relies on this to refuse a menu as its own submenu.
bool containsRecursively(HMENU candidate, HMENU menu, int depth) {
    if (candidate == menu) {
        return true;
    }
    const Menu* found = findMenu(candidate);
    if (!found || depth > kMaxMenuDepth) {
        return false;
    }
    return std::any_of(found->items.begin(), found->items.end(), [&](const MenuItem& item) {
        return (item.flags & MF_POPUP) && containsRecursively(item.submenu, menu, depth + 1);
    });
}

} // namespace

HMENU createMenu(bool popup) {
    return reinterpret_cast<HMENU>(menuTable().insert(Menu{popup, {}}));
}

Menu* findMenu(HMENU menu) {
    return menuTable().find(key(menu));
}

bool destroyMenu(HMENU menu) {
    return destroyRecursively(menu, 0);
}

// MF_BYCOMMAND is zero, so the absence of MF_BYPOSITION selects the search by id. A position is
// unsigned: -1 passed by a caller becomes a huge index and finds nothing.
std::optional<MenuItemRef> findMenuItem(HMENU handle, UINT item, UINT flags) {
    if (flags & MF_BYPOSITION) {
        Menu* menu = findMenu(handle);
        if (!menu || item >= menu->items.size()) {
            return std::nullopt;
        }
        return MenuItemRef{menu, item};
    }
    return findByCommand(handle, item, 0);
}

bool menuContains(HMENU candidate, HMENU menu) {
    return containsRecursively(candidate, menu, 0);
}

} // namespace platform::user

namespace {

using platform::user::findMenu;
using platform::user::findMenuItem;
using platform::user::Menu;
using platform::user::MenuItem;

// For the calls that report a bad handle through the last error; GetSubMenu and GetMenuItemID use
// findMenu and leave the last error alone.
Menu* menuOrFail(HMENU handle) {
    Menu* menu = findMenu(handle);
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    }
    return menu;
}

// The "not found" answer of GetMenuItemID and GetMenuState, equal to -1 in a signed variable.
constexpr UINT kNoItem = 0xFFFFFFFFu;

} // namespace

HMENU CreateMenu() {
    return platform::user::createMenu(false);
}

HMENU CreatePopupMenu() {
    return platform::user::createMenu(true);
}

BOOL DestroyMenu(HMENU menu) {
    if (!platform::user::destroyMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// The id argument is a command id, or a submenu handle when MF_POPUP is set. MF_SEPARATOR
// overrides both, and the text is then ignored. The item is completed before it is added, so a
// refused submenu leaves the menu unchanged.
BOOL AppendMenu(HMENU handle, UINT flags, UINT_PTR id, LPCWSTR text) {
    if (!menuOrFail(handle)) {
        return FALSE;
    }
    MenuItem item;
    item.flags = flags & platform::user::kMenuItemStateMask;
    if (flags & MF_SEPARATOR) {
        item.flags |= MF_SEPARATOR;
    } else {
        if (text) {
            item.text = text;
        }
        if (flags & MF_POPUP) {
            auto submenu = reinterpret_cast<HMENU>(id);
            // A menu inside itself would make the menu calls and DestroyMenu go round forever.
            if (!findMenu(submenu) || platform::user::menuContains(submenu, handle)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            item.flags |= MF_POPUP;
            item.submenu = submenu;
        } else {
            item.id = static_cast<UINT>(id);
        }
    }
    findMenu(handle)->items.push_back(std::move(item));
    return TRUE;
}

// Null covers a bad handle, a position out of range and an item that is no popup alike.
HMENU GetSubMenu(HMENU handle, int position) {
    Menu* menu = findMenu(handle);
    if (!menu || position < 0 || static_cast<std::size_t>(position) >= menu->items.size()) {
        return nullptr;
    }
    const MenuItem& item = menu->items[static_cast<std::size_t>(position)];
    return (item.flags & MF_POPUP) ? item.submenu : nullptr;
}

// An empty menu gives 0, a bad handle -1.
int GetMenuItemCount(HMENU handle) {
    Menu* menu = menuOrFail(handle);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

// The flags both say how to find the item and carry its new state. MF_ENABLED is zero, so passing
// it clears both bits: a grayed, checked item (0x9) becomes 0x8 and the call returns 1. Earlier
// states lie between 0 and 3, so -1 for a missing item stays distinct.
BOOL EnableMenuItem(HMENU handle, UINT item, UINT flags) {
    auto found = findMenuItem(handle, item, flags);
    if (!found) {
        return -1;
    }
    MenuItem& entry = found->item();
    UINT previous = entry.flags & (MF_GRAYED | MF_DISABLED);
    entry.flags =
        (entry.flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(previous);
}

// A separator gives 0, while a popup gives the same value as a missing item.
UINT GetMenuItemID(HMENU handle, int position) {
    Menu* menu = findMenu(handle);
    if (!menu || position < 0 || static_cast<std::size_t>(position) >= menu->items.size()) {
        return kNoItem;
    }
    const MenuItem& item = menu->items[static_cast<std::size_t>(position)];
    return (item.flags & MF_POPUP) ? kNoItem : item.id;
}

// maxCount includes the terminator, the result does not: "Open" with maxCount 3 stores "Op" and
// returns 2. Without a buffer, or with a count of zero or less, the full length is returned, so a
// caller needs one more than that.
int GetMenuString(HMENU handle, UINT item, LPWSTR text, int maxCount, UINT flags) {
    auto found = findMenuItem(handle, item, flags);
    if (!found) {
        return 0;
    }
    const std::u16string& itemText = found->item().text;
    if (!text || maxCount <= 0) {
        return static_cast<int>(itemText.size());
    }
    std::size_t copied = std::min(itemText.size(), static_cast<std::size_t>(maxCount - 1));
    std::copy_n(itemText.begin(), copied, text);
    text[copied] = u'\0';
    return static_cast<int>(copied);
}

// Callers must test MF_POPUP before reading the high byte, since in a plain item it holds flags: a
// separator gives 0x800, a popup with eight items 0x810.
UINT GetMenuState(HMENU handle, UINT item, UINT flags) {
    auto found = findMenuItem(handle, item, flags);
    if (!found) {
        return kNoItem;
    }
    const MenuItem& entry = found->item();
    if (entry.flags & MF_POPUP) {
        // A popup reports its item count in the high byte of the low word.
        const Menu* submenu = findMenu(entry.submenu);
        // Capped at 255 so the count cannot spill out of its byte; a submenu that has been
        // destroyed counts as empty.
        UINT count = submenu ? static_cast<UINT>(std::min<std::size_t>(submenu->items.size(), 0xFF)) : 0;
        return (count << 8) | (entry.flags & 0xFF);
    }
    return entry.flags;
}
