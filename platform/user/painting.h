// Invalidation shared with the rest of the window system: what windows must repaint when the
// layout of the screen changes.
#pragma once

#include <vector>

#include "platform/user.h"

namespace platform::user {

/// Invalidates (with erase) the part of a screen rectangle that each shown window covers: the
/// windows beneath a window that was hidden, moved, resized or destroyed get the area it left.
void exposeScreenRect(const RECT& screenRect);
/// After a change of the top-level z-order: the windows that moved up repaint what they now show.
void zOrderChanged(const std::vector<HWND>& before);

} // namespace platform::user
