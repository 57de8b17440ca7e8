// The scroll bars of windows: their API, their place beside the client area, their drawing and the
// stylus on them (see window_scroll.h).
#include "user/window_scroll.h"

#include <algorithm>

#include "kernel/machine_context.h"
#include "platform/errors.h"
#include "platform/host/rect.h"

using platform::user::controls::kScrollBarSizePx;
using platform::user::controls::ScrollAxis;
using platform::user::controls::ScrollBarGeometry;
using platform::user::controls::ScrollBarPart;
using platform::user::controls::ScrollRange;

namespace platform::user {

namespace {

// The WS_VSCROLL and WS_HSCROLL bits in the window's style are the record of whether a bar is
// shown; there is no separate flag to keep in step.
DWORD styleBitOf(ScrollAxis axis) {
    return axis == ScrollAxis::Vertical ? WS_VSCROLL : WS_HSCROLL;
}

// Tells whether the window has the bar, not whether it is on the screen; paintScrollBars asks
// IsWindowVisible for that.
bool shown(const Window& window, ScrollAxis axis) {
    return (window.style & styleBitOf(axis)) != 0;
}

/// How much of the client's width (or height) a shown bar takes: its thickness, less the column
/// it shares with a frame.
int barTake(const Window& window, ScrollAxis axis) {
    if (!shown(window, axis)) {
        return 0;
    }
    return kScrollBarSizePx - ((window.style & WS_BORDER) ? 1 : 0);
}

// Gives a reference into the Window itself, so it must not be used once the window has been
// destroyed.
WindowScrollBar& barOf(Window& window, ScrollAxis axis) {
    return axis == ScrollAxis::Vertical ? window.scrollBars.vertical : window.scrollBars.horizontal;
}

// SB_BOTH names no single bar and gives nullopt here, so the calls that go through barFor refuse
// it; ShowScrollBar handles it on its own.
std::optional<ScrollAxis> axisOf(int bar) {
    switch (bar) {
    case SB_VERT:
        return ScrollAxis::Vertical;
    case SB_HORZ:
        return ScrollAxis::Horizontal;
    default:
        return std::nullopt;
    }
}

/// The window and its bar for a call of the API; null (with the error set) for a bad window or bar.
WindowScrollBar* barFor(HWND handle, int bar, Window** windowOut = nullptr) {
    Window* window = windowManager().find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::optional<ScrollAxis> axis = axisOf(bar);
    if (!axis) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Written on success alone; a caller that gets null back must not count on its window pointer
    // having been set.
    if (windowOut) {
        *windowOut = window;
    }
    return &barOf(*window, *axis);
}

/// The drag of a thumb under way on this machine, if any.
struct ThumbDrag {
    // A handle and not a pointer, since the window may be destroyed in mid-drag;
    // stylusOnScrollDrag looks it up again on each event.
    HWND window = nullptr;
    ScrollAxis axis = ScrollAxis::Vertical;
    int grabPx = 0;                 // where along the thumb the stylus holds it
    HWND previousCapture = nullptr; // given back when the drag ends
};

// The drag lives in the machine's context, so there is at most one per machine. The reference is
// to the live state: assigning to it starts a drag and reset() ends it.
std::optional<ThumbDrag>& thumbDrag() {
    return kernel::currentContext().attachment<std::optional<ThumbDrag>>();
}

// Both the window and the axis must match, so the other bar of the same window still goes by its
// own stored position.
bool dragging(HWND handle, ScrollAxis axis) {
    const std::optional<ThumbDrag>& drag = thumbDrag();
    return drag && drag->window == handle && drag->axis == axis;
}

ScrollBarGeometry geometryOf(Window& window, ScrollAxis axis) {
    ScrollRange range = barOf(window, axis).range;
    // During a drag the thumb is drawn at trackPos, where the stylus has put it, while range.pos
    // keeps the last position the program set. The range here is a copy, so the stored position is
    // not touched.
    if (dragging(window.handle, axis)) {
        range.pos = barOf(window, axis).trackPos;
    }
    return controls::scrollBarGeometry(scrollBarRectOf(window, axis), axis, range);
}

UINT messageOf(ScrollAxis axis) {
    return axis == ScrollAxis::Vertical ? WM_VSCROLL : WM_HSCROLL;
}

// The position travels in the high word of wParam and is cut to 16 bits: 70000 arrives as 4464.
// During a drag, GetScrollInfo with SIF_TRACKPOS gives the uncut value. The zero lParam is how a
// window's own bar is told from a scroll bar control.
void postScroll(HWND handle, ScrollAxis axis, int code, int pos = 0) {
    postToWindow(handle, messageOf(axis), MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
}

/// Shows or hides a bar; the window hears of its new client size and repaints whole.
void setShown(Window& window, ScrollAxis axis, bool show) {
    // SetScrollInfo comes here on each change of range or page. Without this test the window would
    // be sized and repainted every time, and a WM_SIZE handler that sets the same range again
    // would never stop recursing.
    if (shown(window, axis) == show) {
        return;
    }
    // The window's procedure runs inside SendMessage and may destroy the window, so the steps
    // after it use this copy of the handle and not the reference.
    HWND handle = window.handle;
    if (show) {
        window.style |= styleBitOf(axis);
    } else {
        window.style &= ~styleBitOf(axis);
    }
    // Told before WM_SIZE goes out, so that anything the handler draws already meets the new
    // layout.
    windowManager().layoutChanged();
    RECT client = clientAreaOf(window);
    SendMessage(handle, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    InvalidateRect(handle, nullptr, TRUE);
    paintScrollBars(handle);
}

void redrawIfAsked(HWND handle, BOOL redraw) {
    if (redraw) {
        paintScrollBars(handle);
    }
}

} // namespace

// The sizes are held at zero, so a window narrower than its bar gets an empty client area and not
// one with its right edge left of its left. With WS_BORDER the client keeps one pixel more than
// the bar's thickness would leave it.
RECT clientAreaOf(const Window& window) {
    int width = window.rect.right - window.rect.left;
    int height = window.rect.bottom - window.rect.top;
    return RECT{0, 0, std::max(width - barTake(window, ScrollAxis::Vertical), 0),
                std::max(height - barTake(window, ScrollAxis::Horizontal), 0)};
}

// Uses the full thickness even with WS_BORDER, where barTake gives one less; that difference is
// the pixel in which bar and frame overlap.
RECT scrollBarRectOf(const Window& window, ScrollAxis axis) {
    if (!shown(window, axis)) {
        return RECT{0, 0, 0, 0};
    }
    int width = window.rect.right - window.rect.left;
    int height = window.rect.bottom - window.rect.top;
    if (axis == ScrollAxis::Vertical) {
        // When both bars are shown each stops one thickness short of the corner, and
        // paintScrollBars fills the square left between them.
        int bottom = height - (shown(window, ScrollAxis::Horizontal) ? kScrollBarSizePx : 0);
        return RECT{width - kScrollBarSizePx, 0, width, bottom};
    }
    int right = width - (shown(window, ScrollAxis::Vertical) ? kScrollBarSizePx : 0);
    return RECT{0, height - kScrollBarSizePx, right, height};
}

// Does nothing for an unknown handle, a window without bars or one that is not on the screen, so
// it may be called after a message that could have destroyed the window.
void paintScrollBars(HWND handle) {
    Window* window = windowManager().find(handle);
    if (!window || !(window->style & (WS_VSCROLL | WS_HSCROLL)) || !IsWindowVisible(handle)) {
        return;
    }
    // The bars lie outside the client area, so they need the window's DC.
    HDC dc = GetWindowDC(handle);
    for (ScrollAxis axis : {ScrollAxis::Vertical, ScrollAxis::Horizontal}) {
        if (shown(*window, axis)) {
            controls::paintScrollBar(dc, geometryOf(*window, axis));
        }
    }
    if (shown(*window, ScrollAxis::Vertical) && shown(*window, ScrollAxis::Horizontal)) {
        // The square where the two bars meet.
        RECT vertical = scrollBarRectOf(*window, ScrollAxis::Vertical);
        // window->rect is in the parent's coordinates, so the bottom edge is the window's height
        // and not rect.bottom.
        RECT corner{vertical.left, vertical.bottom, vertical.right, window->rect.bottom - window->rect.top};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    ReleaseDC(handle, dc);
}

bool stylusDownOnScrollBar(HWND handle, POINT screenPoint) {
    Window* window = windowManager().find(handle);
    if (!window || !(window->style & (WS_VSCROLL | WS_HSCROLL))) {
        return false;
    }
    RECT screen{};
    GetWindowRect(handle, &screen);
    // From the screen to the window's own coordinates, the ones scrollBarRectOf and the geometry
    // are in.
    POINT point{screenPoint.x - screen.left, screenPoint.y - screen.top};
    for (ScrollAxis axis : {ScrollAxis::Vertical, ScrollAxis::Horizontal}) {
        if (!contains(scrollBarRectOf(*window, axis), point)) {
            continue;
        }
        ScrollBarGeometry geometry = geometryOf(*window, axis);
        // The line and page parts break out of the switch and are followed by SB_ENDSCROLL, as the
        // tap is the whole gesture. The thumb returns early, because its scroll ends when the
        // stylus lifts.
        switch (controls::hitScrollBar(geometry, point)) {
        case ScrollBarPart::LineUp:
            postScroll(handle, axis, SB_LINEUP);
            break;
        case ScrollBarPart::LineDown:
            postScroll(handle, axis, SB_LINEDOWN);
            break;
        case ScrollBarPart::PageUp:
            postScroll(handle, axis, SB_PAGEUP);
            break;
        case ScrollBarPart::PageDown:
            postScroll(handle, axis, SB_PAGEDOWN);
            break;
        case ScrollBarPart::Thumb: {
            WindowScrollBar& bar = barOf(*window, axis);
            // The drag starts from the stored position. A trackPos left over from an earlier drag
            // would make the thumb jump at the next painting.
            bar.trackPos = bar.range.pos;
            // With the thumb starting at 40 and the stylus at 46 the grab is 6; a move to 60 then
            // asks for a thumb starting at 54, so it does not leap to put its edge under the
            // stylus.
            int grab = controls::alongAxis(axis, point) - controls::startAlong(axis, geometry.thumb);
            thumbDrag() = ThumbDrag{handle, axis, grab, SetCapture(handle)};
            return true;
        }
        // The point is on the bar but on no part that acts. The tap is still used up and does not
        // reach the window.
        case ScrollBarPart::None:
            return true;
        }
        postScroll(handle, axis, SB_ENDSCROLL);
        return true;
    }
    return false;
}

bool stylusOnScrollDrag(StylusAction action, POINT screenPoint) {
    std::optional<ThumbDrag>& drag = thumbDrag();
    if (!drag) {
        return false;
    }
    // A copy, because drag refers to the live state and reset() empties it while its fields are
    // still needed below.
    ThumbDrag current = *drag;
    Window* window = windowManager().find(current.window);
    // The program may have destroyed the window or hidden the bar since the last event. The drag
    // is then dropped and the stylus is left to its usual handling.
    if (!window || !shown(*window, current.axis)) {
        drag.reset();
        return false;
    }
    WindowScrollBar& bar = barOf(*window, current.axis);
    if (action == StylusAction::Up) {
        // Ended before the painting below, so that geometryOf goes back to range.pos. Until the
        // program answers SB_THUMBPOSITION by setting the position, the thumb stands where it last
        // was set.
        drag.reset();
        // The capture is given back just when the dragged window still holds it, so one taken by
        // another window meanwhile is left alone. The earlier holder may itself be gone, hence
        // IsWindow.
        if (GetCapture() == current.window) {
            SetCapture(IsWindow(current.previousCapture) ? current.previousCapture : nullptr);
        }
        // Reports the position of the last move; the point where the stylus lifted is not measured
        // again.
        postScroll(current.window, current.axis, SB_THUMBPOSITION, bar.trackPos);
        postScroll(current.window, current.axis, SB_ENDSCROLL);
        paintScrollBars(current.window);
        return true;
    }
    RECT screen{};
    GetWindowRect(current.window, &screen);
    POINT point{screenPoint.x - screen.left, screenPoint.y - screen.top};
    ScrollBarGeometry geometry = geometryOf(*window, current.axis);
    int pos = controls::positionForThumb(geometry, bar.range,
                                         controls::alongAxis(current.axis, point) - current.grabPx);
    // Several pixels of travel can fall on one position, so a message and a repaint follow just
    // when the position changes.
    if (pos != bar.trackPos) {
        bar.trackPos = pos;
        postScroll(current.window, current.axis, SB_THUMBTRACK, pos);
        paintScrollBars(current.window);
    }
    return true;
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

// Applies the range, then the page, then the position, since each is limited by the one before.
// Returns the position after limiting; 0 may be that position or a failure.
int SetScrollInfo(HWND handle, int bar, LPCSCROLLINFO info, BOOL redraw) {
    Window* window = nullptr;
    WindowScrollBar* state = barFor(handle, bar, &window);
    if (!state || !info) {
        return 0;
    }
    ScrollRange& range = state->range;
    if (info->fMask & SIF_RANGE) {
        range.min = info->nMin;
        // A maximum below the minimum is raised to it, which leaves a range of one position.
        range.max = std::max(info->nMax, info->nMin);
    }
    if (info->fMask & SIF_PAGE) {
        // nPage is unsigned; capping it first keeps the cast to int from turning a huge page
        // negative.
        range.page = static_cast<int>(std::min<UINT>(info->nPage, 0x7FFFFFFF));
    }
    // A page never holds more than the whole range.
    long long positions = static_cast<long long>(range.max) - range.min + 1;
    // A range of 0 to 99 has 100 positions, so a page of 150 becomes 100. The count is a long long
    // because the full span of int would overflow an int.
    range.page = static_cast<int>(std::min<long long>(range.page, positions));
    if (info->fMask & SIF_POS) {
        range.pos = info->nPos;
    }
    // Done even when no position was given, as a smaller range or a larger page can leave the old
    // position out of reach.
    range.pos = controls::clampPosition(range, range.pos);
    // A call that sets the position alone leaves the bar as it is, shown or hidden. With
    // SIF_DISABLENOSCROLL the bar stays even when there is nothing to scroll.
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        bool scrolls = controls::rangeScrolls(range);
        setShown(*window, bar == SB_VERT ? ScrollAxis::Vertical : ScrollAxis::Horizontal,
                 scrolls || (info->fMask & SIF_DISABLENOSCROLL));
    }
    redrawIfAsked(handle, redraw);
    return range.pos;
}

// Fills in the fields asked for and leaves the others as the caller had them; a mask that asks for
// none of them fails.
BOOL GetScrollInfo(HWND handle, int bar, LPSCROLLINFO info) {
    WindowScrollBar* state = barFor(handle, bar);
    if (!state || !info || (info->fMask & SIF_ALL) == 0) {
        return FALSE;
    }
    const ScrollRange& range = state->range;
    if (info->fMask & SIF_RANGE) {
        info->nMin = range.min;
        info->nMax = range.max;
    }
    if (info->fMask & SIF_PAGE) {
        info->nPage = static_cast<UINT>(range.page);
    }
    if (info->fMask & SIF_POS) {
        info->nPos = range.pos;
    }
    if (info->fMask & SIF_TRACKPOS) {
        // Outside a drag trackPos is left over from the last one, so the stored position is given
        // instead.
        info->nTrackPos = dragging(handle, bar == SB_VERT ? ScrollAxis::Vertical : ScrollAxis::Horizontal)
                              ? state->trackPos
                              : range.pos;
    }
    return TRUE;
}

// Returns the position before the change, so 0 can mean either that or a bad window or bar. While
// the thumb is dragged, the repaint still shows it under the stylus, as geometryOf uses trackPos.
int SetScrollPos(HWND handle, int bar, int pos, BOOL redraw) {
    WindowScrollBar* state = barFor(handle, bar);
    if (!state) {
        return 0;
    }
    int previous = state->range.pos;
    state->range.pos = controls::clampPosition(state->range, pos);
    redrawIfAsked(handle, redraw);
    return previous;
}

int GetScrollPos(HWND handle, int bar) {
    WindowScrollBar* state = barFor(handle, bar);
    return state ? state->range.pos : 0;
}

BOOL SetScrollRange(HWND handle, int bar, int minPos, int maxPos, BOOL redraw) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    // Checked here because SetScrollInfo returns 0 both for failure and for position 0. A valid
    // call keeps the page, limited to the new range, and may show or hide the bar.
    if (!barFor(handle, bar)) {
        return FALSE;
    }
    SetScrollInfo(handle, bar, &info, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND handle, int bar, LPINT minPos, LPINT maxPos) {
    WindowScrollBar* state = barFor(handle, bar);
    if (!state || !minPos || !maxPos) {
        return FALSE;
    }
    *minPos = state->range.min;
    *maxPos = state->range.max;
    return TRUE;
}

BOOL ShowScrollBar(HWND handle, int bar, BOOL show) {
    Window* window = windowManager().find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (bar != SB_VERT && bar != SB_HORZ && bar != SB_BOTH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // SB_BOTH passes this test and the next, so both bars change, each with its own WM_SIZE. A
    // later SetScrollInfo with a range or page decides afresh whether the bar is shown.
    if (bar != SB_HORZ) {
        setShown(*window, ScrollAxis::Vertical, show != FALSE);
    }
    if (bar != SB_VERT) {
        setShown(*window, ScrollAxis::Horizontal, show != FALSE);
    }
    return TRUE;
}
