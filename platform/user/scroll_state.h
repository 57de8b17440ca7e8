// What a window keeps of its own scroll bars: each bar's range and, while its thumb is dragged,
// where the thumb is. Whether a bar shows is the window's WS_VSCROLL or WS_HSCROLL style.
#pragma once

#include "user/controls/scroll_bar.h"

namespace platform::user {

struct WindowScrollBar {
    controls::ScrollRange range{0, 100, 0, 0}; // a new window's bars run from 0 to 100
    int trackPos = 0;                          // the dragged thumb's position
};

struct WindowScrollBars {
    WindowScrollBar vertical;
    WindowScrollBar horizontal;
};

} // namespace platform::user
