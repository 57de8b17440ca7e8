// Popup menus being tracked: the menu window class. What the console sees of the open menu is in
// the host interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/popup_menu.h"
#include "platform/user.h"

namespace platform::user {

class WindowManager;

/// The window class of an open menu's window.
inline constexpr const char16_t* kPopupMenuClass = u"PopupMenu";
void registerPopupMenuClass(WindowManager& manager);
/// The window of the open menu's first level, or null when no menu is open: while a menu is open
/// the keys are its own, whichever window has the focus.
HWND openPopupMenuWindow();

} // namespace platform::user
