// A scroll bar's parts, worked out from the rectangle it fills and the range it shows, what a point
// on it hits, where a dragged thumb puts the position, and how it is drawn. Pure geometry: the
// window system's bars beside a window's client area and any control that draws a bar of its own
// use the same functions, so every bar of the handset looks and answers alike.
//
// The range is the platform's: positions min..max, of which a page shows page at a time, so the
// position runs from min to max - page + 1 (to max when page is 0). The arrows are squares at
// both ends; the track lies between them; the thumb's length is the page's share of the track, no
// shorter than kMinThumbPx, and it slides along the track in proportion to the position.
#pragma once

#include <optional>

#include "platform/gdi.h"
#include "platform/types.h"

namespace platform::user::controls {

/// The width of a vertical bar and the height of a horizontal one: the handset's thin bars.
inline constexpr int kScrollBarSizePx = 13;
/// The shortest thumb, so that a long range still has something to drag.
inline constexpr int kMinThumbPx = 8;

enum class ScrollAxis { Vertical, Horizontal };

/// The range a bar shows, as SCROLLINFO holds it.
struct ScrollRange {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
};

/// The highest position the range allows (never below min).
int highestPosition(const ScrollRange& range);
/// The position brought into min..highestPosition.
int clampPosition(const ScrollRange& range, int pos);
/// Whether the range has anywhere to scroll to.
bool rangeScrolls(const ScrollRange& range);

/// Where the parts of a bar lie, in the coordinates of the rectangle it was worked out for. The
/// arrow at the start (top or left) is lineUp, the one at the end lineDown. thumb is empty when
/// the range does not scroll or the track has no room for it.
struct ScrollBarGeometry {
    ScrollAxis axis = ScrollAxis::Vertical;
    RECT bar{};
    RECT lineUp{};
    RECT lineDown{};
    RECT track{};
    RECT thumb{};
};

ScrollBarGeometry scrollBarGeometry(const RECT& bar, ScrollAxis axis, const ScrollRange& range);

/// What a tap on a bar does: a line or a page either way, or a drag of the thumb.
enum class ScrollBarPart { None, LineUp, LineDown, PageUp, PageDown, Thumb };

ScrollBarPart hitScrollBar(const ScrollBarGeometry& geometry, POINT point);

/// The position that puts the thumb's leading edge (its top, or its left) at thumbStartPx along
/// the axis, clamped to the range: what a drag of the thumb sets.
int positionForThumb(const ScrollBarGeometry& geometry, const ScrollRange& range, int thumbStartPx);

/// The coordinate of a point along the bar's axis.
int alongAxis(ScrollAxis axis, POINT point);
/// The leading edge of a rectangle along the axis.
int startAlong(ScrollAxis axis, const RECT& rect);

/// The position a WM_VSCROLL or WM_HSCROLL request asks for, from the current one: a line or a
/// page either way, the first or the last position, or the dragged thumb's position the message
/// carries (16 bits, which a control's rows and lines never pass). Nothing for SB_ENDSCROLL and
/// requests it does not know. The caller keeps the result within its range.
std::optional<int> requestedPosition(WPARAM request, int pos, int page, int last);

/// Draws the bar: the track, the two arrows and the thumb.
void paintScrollBar(HDC dc, const ScrollBarGeometry& geometry);

} // namespace platform::user::controls
