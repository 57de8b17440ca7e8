// The window system's side of the cursor: what painting must do so that a shown cursor stays in
// sight.
#pragma once

namespace platform::user {

/// Draws the wait cursor again when it is shown; called after a window has painted.
void redrawCursor();

} // namespace platform::user
