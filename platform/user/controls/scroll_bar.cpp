/*
 * Splits a bar's rectangle into arrows, track and thumb, and converts between positions in a range
 * and pixels along the bar. scrollBarGeometry comes first; hit testing, thumb dragging and
 * painting then work from its result, so they agree on where each part lies. A drag needs the same
 * range the geometry was built from, because the thumb's travel is divided by that range's steps.
 * Helpers that pick the coordinate for an axis let one calculation serve vertical and horizontal
 * bars. requestedPosition stands apart: it reads a scroll message and needs no geometry.
 */
#include "user/controls/scroll_bar.h"

#include <algorithm>

#include "platform/host/rect.h"
#include "platform/user.h"

namespace platform::user::controls {

namespace {

int lengthAlong(ScrollAxis axis, const RECT& rect) {
    return axis == ScrollAxis::Vertical ? rect.bottom - rect.top : rect.right - rect.left;
}

int thicknessOf(ScrollAxis axis, const RECT& rect) {
    return axis == ScrollAxis::Vertical ? rect.right - rect.left : rect.bottom - rect.top;
}

/// The part of the bar from `from` to `to` pixels along its axis, across its whole thickness.
RECT span(ScrollAxis axis, const RECT& bar, int from, int to) {
    if (axis == ScrollAxis::Vertical) {
        return RECT{bar.left, bar.top + from, bar.right, bar.top + to};
    }
    return RECT{bar.left + from, bar.top, bar.left + to, bar.bottom};
}

} // namespace

int highestPosition(const ScrollRange& range) {
    // Positions 0 to 9 with a page of 4 end at 6, where the last page shows 6 to 9. A page larger
    // than the range would give a value below min, so min is the floor; clampPosition depends on
    // this, as std::clamp needs ordered bounds.
    int highest = range.page > 0 ? range.max - range.page + 1 : range.max;
    return std::max(highest, range.min);
}

int clampPosition(const ScrollRange& range, int pos) {
    return std::clamp(pos, range.min, highestPosition(range));
}

bool rangeScrolls(const ScrollRange& range) {
    return highestPosition(range) > range.min;
}

int alongAxis(ScrollAxis axis, POINT point) {
    return axis == ScrollAxis::Vertical ? point.y : point.x;
}

int startAlong(ScrollAxis axis, const RECT& rect) {
    return axis == ScrollAxis::Vertical ? rect.top : rect.left;
}

ScrollBarGeometry scrollBarGeometry(const RECT& bar, ScrollAxis axis, const ScrollRange& range) {
    ScrollBarGeometry geometry;
    geometry.axis = axis;
    geometry.bar = bar;
    // An inverted rectangle counts as length 0, which keeps the arrow and track sizes from going
    // wrong.
    int length = std::max(lengthAlong(axis, bar), 0);
    // The arrows are squares; a bar too short for two squares and a track shares itself between
    // the arrows.
    int arrow = std::min(thicknessOf(axis, bar), length / 2);
    geometry.lineUp = span(axis, bar, 0, arrow);
    geometry.lineDown = span(axis, bar, length - arrow, length);
    geometry.track = span(axis, bar, arrow, length - arrow);
    // A bar 13 thick and 100 long has arrows of 13 and a track of 74. One only 20 long has arrows
    // of 10 and no track.
    int track = length - 2 * arrow;
    // Leaving here also protects the arithmetic below: past this point steps is above zero, and
    // the track is at least kMinThumbPx, so the clamp's bounds are in order.
    if (!rangeScrolls(range) || track < kMinThumbPx) {
        geometry.thumb = RECT{0, 0, 0, 0};
        return geometry;
    }
    // The page's share of the track, the range counted in positions (max - min + 1 of them).
    long long positions = static_cast<long long>(range.max) - range.min + 1;
    // Widened to long long because the track times a large page can overflow an int. Without a
    // page there is no share to show, so the thumb is as long as the bar is thick.
    int thumbLength = range.page > 0
                          ? static_cast<int>(track * static_cast<long long>(range.page) / positions)
                          : thicknessOf(axis, bar);
    thumbLength = std::clamp(thumbLength, kMinThumbPx, track);
    long long steps = static_cast<long long>(highestPosition(range)) - range.min;
    long long offset = static_cast<long long>(clampPosition(range, range.pos)) - range.min;
    // Only the track left over by the thumb is divided among the steps. With a track of 74, range
    // 0 to 9, page 4 and position 3, the thumb is 74 * 4 / 10 = 29 long and starts at 13 + 45 * 3
    // / 6 = 35, rounded down. At position 6 it starts at 58 and ends at 87, against the lower
    // arrow.
    int thumbStart = arrow + static_cast<int>((track - thumbLength) * offset / steps);
    geometry.thumb = span(axis, bar, thumbStart, thumbStart + thumbLength);
    return geometry;
}

ScrollBarPart hitScrollBar(const ScrollBarGeometry& geometry, POINT point) {
    if (!contains(geometry.bar, point)) {
        return ScrollBarPart::None;
    }
    if (contains(geometry.lineUp, point)) {
        return ScrollBarPart::LineUp;
    }
    if (contains(geometry.lineDown, point)) {
        return ScrollBarPart::LineDown;
    }
    // Without a thumb the track answers nothing, while the arrows, tested earlier, still answer.
    if (isEmpty(geometry.thumb)) {
        return ScrollBarPart::None;
    }
    if (contains(geometry.thumb, point)) {
        return ScrollBarPart::Thumb;
    }
    // Only the track on either side of the thumb is left by now, so one comparison tells a page up
    // from a page down.
    int at = alongAxis(geometry.axis, point);
    return at < startAlong(geometry.axis, geometry.thumb) ? ScrollBarPart::PageUp : ScrollBarPart::PageDown;
}

int positionForThumb(const ScrollBarGeometry& geometry, const ScrollRange& range, int thumbStartPx) {
    ScrollAxis axis = geometry.axis;
    // The distance the thumb can travel. When it is zero a drag cannot choose a position, so the
    // current one is returned, clamped.
    int room = lengthAlong(axis, geometry.track) - lengthAlong(axis, geometry.thumb);
    if (isEmpty(geometry.thumb) || room <= 0) {
        return clampPosition(range, range.pos);
    }
    // thumbStartPx is in the bar's own coordinates, and dragging past either end stops there. With
    // 45 pixels of room and 6 steps, a thumb 22 pixels along gives (132 + 22) / 45 = 3, the
    // position that drew it there; plain division would give 2.
    int moved = std::clamp(thumbStartPx - startAlong(axis, geometry.track), 0, room);
    long long steps = static_cast<long long>(highestPosition(range)) - range.min;
    // Rounded to the nearest position, so that the thumb stays under the stylus.
    return clampPosition(range, range.min + static_cast<int>((moved * steps + room / 2) / room));
}

std::optional<int> requestedPosition(WPARAM request, int pos, int page, int last) {
    switch (LOWORD(request)) {
    case SB_LINEUP:
        return pos - 1;
    case SB_LINEDOWN:
        return pos + 1;
    case SB_PAGEUP:
        // A page of 0 still moves by one, so the request is not lost.
        return pos - std::max(page, 1);
    case SB_PAGEDOWN:
        return pos + std::max(page, 1);
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return last;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return static_cast<int>(HIWORD(request));
    default:
        return std::nullopt;
    }
}

namespace {

void fillWith(HDC dc, const RECT& rect, int colourIndex) {
    FillRect(dc, &rect, GetSysColorBrush(colourIndex));
}

void line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

/// A raised box: the button face inside a black outline, lit at its top and left.
void paintBox(HDC dc, const RECT& box) {
    if (isEmpty(box)) {
        return;
    }
    fillWith(dc, box, COLOR_BTNFACE);
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    HGDIOBJ previous = SelectObject(dc, light);
    // LineTo leaves out its end pixel, so each line starts on the corner the one before stopped
    // short of. The dark outline closes into a full rectangle this way.
    line(dc, box.left + 1, box.bottom - 2, box.left + 1, box.top + 1);
    line(dc, box.left + 1, box.top + 1, box.right - 1, box.top + 1);
    SelectObject(dc, dark);
    line(dc, box.left, box.top, box.right - 1, box.top);
    line(dc, box.right - 1, box.top, box.right - 1, box.bottom - 1);
    line(dc, box.right - 1, box.bottom - 1, box.left, box.bottom - 1);
    line(dc, box.left, box.bottom - 1, box.left, box.top);
    // The pens must be out of the device context before they are deleted, since GDI does not
    // delete an object that is still selected.
    SelectObject(dc, previous);
    DeleteObject(light);
    DeleteObject(dark);
}

enum class Pointing { Start, End };

/// A small solid triangle in the middle of the arrow's box, pointing along the axis.
void paintArrow(HDC dc, const RECT& box, ScrollAxis axis, Pointing pointing) {
    paintBox(dc, box);
    int cx = (box.left + box.right) / 2;
    int cy = (box.top + box.bottom) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ previous = SelectObject(dc, pen);
    // Four rows, one pixel at the tip and seven at the base.
    for (int row = 0; row < 4; ++row) {
        // The tip is row 0. Towards the start the rows run from -2 to 1 around the middle, towards
        // the end from 1 to -2, so both arrows cover the same four lines.
        int at = pointing == Pointing::Start ? row - 2 : 1 - row;
        if (axis == ScrollAxis::Vertical) {
            line(dc, cx - row, cy + at, cx + row + 1, cy + at);
        } else {
            line(dc, cx + at, cy - row, cx + at, cy + row + 1);
        }
    }
    SelectObject(dc, previous);
    DeleteObject(pen);
}

} // namespace

void paintScrollBar(HDC dc, const ScrollBarGeometry& geometry) {
    fillWith(dc, geometry.track, COLOR_SCROLLBAR);
    // The track's sides, so that the bar is one outlined strip with its arrows and thumb.
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    HGDIOBJ previous = SelectObject(dc, pen);
    const RECT& track = geometry.track;
    if (!isEmpty(track)) {
        if (geometry.axis == ScrollAxis::Vertical) {
            line(dc, track.left, track.top, track.left, track.bottom);
            line(dc, track.right - 1, track.top, track.right - 1, track.bottom);
        } else {
            line(dc, track.left, track.top, track.right, track.top);
            line(dc, track.left, track.bottom - 1, track.right, track.bottom - 1);
        }
    }
    SelectObject(dc, previous);
    DeleteObject(pen);
    // The boxes go on after the track, so that the thumb's outline covers the track's fill and
    // side lines. An empty thumb draws nothing.
    paintArrow(dc, geometry.lineUp, geometry.axis, Pointing::Start);
    paintArrow(dc, geometry.lineDown, geometry.axis, Pointing::End);
    paintBox(dc, geometry.thumb);
}

} // namespace platform::user::controls
