// Activation and the foreground window.
#pragma once

#include "platform/types.h"

namespace platform::user {

/// Makes a top-level window the foreground window and tells both sides with WM_ACTIVATE.
void activate(HWND window);
/// After the foreground window closed or hid: activates its owner when it can take activation,
/// otherwise the topmost window that can.
void activateAfterClose(HWND preferred);

} // namespace platform::user
