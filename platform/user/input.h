// The stylus and the keys, as they reach windows.
#pragma once

#include "platform/host/machine.h"
#include "platform/types.h"

namespace platform::user {

/// Delivers a stylus action at a screen point: down activates the top-level window it lands in
/// and goes, like move and up, to the capture window or else the window under the point.
void deliverStylus(StylusAction action, POINT screenPoint);
/// Delivers a key press (down, its character if it has one, up) to the focus window, or to the
/// foreground window when no window has the focus.
void deliverKey(UINT virtualKey);
void deliverCharacter(WCHAR character);

} // namespace platform::user
