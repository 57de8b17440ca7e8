// The Pocket PC shell's layout of the screen for dialogs: the taskbar at the top, a dialog's menu
// bar at the bottom, and the soft input panel just above the menu bar when it is up.
#pragma once

#include "platform/host/screen_layout.h"
#include "platform/shell.h"

namespace platform::shell {

using host::kTaskbarHeight;
inline constexpr int kMenuBarHeight = 26;
inline constexpr int kInputPanelHeight = 80;
/// The class of the menu bars made by SHCreateMenuBar.
inline constexpr const char16_t* kMenuBarClass = u"menu_worker";
/// How long the stylus must stay down, in device time, for a tap-and-hold.
inline constexpr unsigned kHoldTimeMs = 500;
/// How far it may wander meanwhile, in pixels from where it went down.
inline constexpr int kHoldSlopPx = 5;

} // namespace platform::shell
