// The Start menu: what a tap on the taskbar's Start flag opens below it.
//
// Rules
// - The menu lists the shortcut files (".lnk") of the Start Menu folder by name (without the
//   extension), sorted without regard to case; then, after a line, "Programs", a submenu with the
//   shortcut files of the folder's Programs subfolder in the same order, and "Settings", the
//   control panel.
// - The folders are read each time the menu opens, so a shortcut added or removed shows at once.
//   An empty Programs folder shows as a grayed "Programs".
// - The item chosen is opened through the shell, as a tap on the shortcut file would open it: its
//   target starts with the shortcut's arguments. Nothing is said when that fails (the start
//   failure is in the event log).
#pragma once

#include "platform/types.h"

namespace device::shell {

/// Opens the Start menu under the Start flag, owned by the taskbar, and starts the item chosen.
void openStartMenu(HWND taskbar);

} // namespace device::shell
