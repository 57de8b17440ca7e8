// Rectangle arithmetic on the platform's RECT, the one rectangle value of the platform and the
// handset: left and top are inside, right and bottom are outside, so a rectangle whose right is
// at or left of its left (or whose bottom is at or above its top) holds no pixel. Every empty
// rectangle is the same to these helpers, and the ones that make a rectangle give {0, 0, 0, 0}
// for an empty result, so an empty rectangle never carries a position.
#pragma once

#include <algorithm>

#include "platform/types.h"

namespace platform {

/// True when the rectangle holds no pixel.
constexpr bool isEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

/// True when both hold the same pixels (all empty rectangles are equal).
constexpr bool sameRect(const RECT& a, const RECT& b) {
    if (isEmpty(a) || isEmpty(b)) {
        return isEmpty(a) && isEmpty(b);
    }
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

/// The pixels both rectangles hold; {0, 0, 0, 0} when they share none.
constexpr RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return isEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

/// The smallest rectangle holding both; an empty rectangle adds nothing.
constexpr RECT unite(const RECT& a, const RECT& b) {
    if (isEmpty(a)) {
        return isEmpty(b) ? RECT{0, 0, 0, 0} : b;
    }
    if (isEmpty(b)) {
        return a;
    }
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

/// True when the point is one of the rectangle's pixels.
constexpr bool contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

/// True when every pixel of inner is one of outer's (an empty inner is inside anything).
constexpr bool containsRect(const RECT& outer, const RECT& inner) {
    return isEmpty(inner) || (inner.left >= outer.left && inner.top >= outer.top &&
                              inner.right <= outer.right && inner.bottom <= outer.bottom);
}

/// The rectangle moved by dx, dy (an empty one moves too: callers keep its size).
constexpr RECT offset(RECT r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

} // namespace platform
