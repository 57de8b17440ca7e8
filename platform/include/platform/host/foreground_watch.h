// What the taskbar shows of the window in front, kept current by the window system: a window asks
// to be told whenever the foreground window changes or the foreground window's text does. Call it
// on the device's side.
#pragma once

#include "platform/types.h"

namespace platform::shell {

/// From now on, whenever another window (or none) comes to the foreground, or the foreground
/// window's text changes, `message` (wParam and lParam 0) is posted to `watcher`, until the watcher
/// is destroyed. Nothing happens for a handle that names no window.
PLATFORM_API void watchForeground(HWND watcher, UINT message);

} // namespace platform::shell
