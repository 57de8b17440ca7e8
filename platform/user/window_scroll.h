// A window's own scroll bars, as the rest of the window system sees them: where they and the
// client area lie, their drawing after the window paints, and the stylus on them.
//
// The vertical bar fills the window's right edge and the horizontal bar its bottom edge, each
// kScrollBarSizePx thick; the client area is what is left, so its top-left corner is the window's
// and client coordinates do not move when a bar comes or goes. A window with WS_BORDER draws its
// frame round its client area; its bars overlap that frame's last column or row by one pixel, so
// that the bar's outline and the frame are one line.
//
// A tap on a bar is the window system's, not the window's: the window receives no stylus message
// for it, only the WM_VSCROLL or WM_HSCROLL the tap means, posted to its queue. A drag of the thumb
// keeps the stylus (the capture) until it lifts, and the thumb is drawn where the stylus put it.
#pragma once

#include "platform/host/machine.h"
#include "user/window_manager.h"

namespace platform::user {

/// The client area in the window's own coordinates (0, 0 at its top-left corner).
RECT clientAreaOf(const Window& window);
/// Where a bar lies in the window's coordinates; empty while it is hidden.
RECT scrollBarRectOf(const Window& window, controls::ScrollAxis axis);
/// Draws the window's shown bars over whatever the window drew.
void paintScrollBars(HWND handle);
/// A stylus down on one of the window's bars: acts on it and returns true; false when the point
/// is not on a bar (the window takes the stylus as usual).
bool stylusDownOnScrollBar(HWND handle, POINT screenPoint);
/// A move or an up while a thumb is dragged: follows it and returns true; false when no drag is
/// under way.
bool stylusOnScrollDrag(StylusAction action, POINT screenPoint);

} // namespace platform::user
