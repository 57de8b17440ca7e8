// Pixels, lines, rectangles and fills.
//
// Lines run from the current position to the end point, which is not drawn, so that lines joined
// end to end draw each corner once. A pen wider than one pixel draws a square of its width
// centred on each point of the line. A dashed pen draws kDashOn pixels, then leaves kDashOff: in
// the opaque background mode the gaps take the background colour, in the transparent mode they
// are left alone. Rectangle outlines a wide pen inside the rectangle; with the null pen the
// rectangle filled is one pixel smaller in both directions, as the platform does.
#include <algorithm>
#include <cstdlib>

#include "gdi/dc.h"

using namespace platform;
using namespace platform::gdi;

namespace {

constexpr int kDashOn = 6;
constexpr int kDashOff = 3;

// Coordinates are in surface space. pixelAt gives null where nothing may be drawn, so callers can
// step through points without clipping them first.
void plot(const DrawTarget& target, int x, int y, std::uint32_t pixel) {
    if (std::uint32_t* p = target.pixelAt(x, y)) {
        *p = target.surface.monochrome ? toMonochrome(pixel) : pixel;
    }
}

void plotWide(const DrawTarget& target, int x, int y, int width, std::uint32_t pixel) {
    if (width <= 1) {
        plot(target, x, y, pixel);
        return;
    }
    // An even width puts the extra pixel on the left and top: width 2 at x = 10 covers columns 9
    // and 10, while width 3 covers 9 to 11.
    int from = -(width / 2);
    target.fill(RECT{x + from, y + from, x + from + width, y + from + width}, pixel);
}

/// Draws a line in surface coordinates with the context's pen, leaving out the end point.
void drawLine(const DrawTarget& target, int x0, int y0, int x1, int y1) {
    const Pen* pen = findPen(target.dc->pen);
    if (!pen || pen->style == PS_NULL) {
        return;
    }
    std::uint32_t ink = toPixel(pen->color);
    if (pen->style != PS_DASH && (x0 == x1 || y0 == y1)) {
        // A solid level or upright line (frames, rules, tab outlines) covers one rectangle: the
        // squares of its points from the start up to the end, which is left out.
        if (x0 == x1 && y0 == y1) {
            // A line of no length has only its end point, so nothing is drawn, just as the
            // stepping loop below would not run at all.
            return;
        }
        // Widths below 1 count as one pixel, as in plotWide. The sums are done in 64 bits so that
        // adding the pen width near the ends of the int range cannot overflow before the clamp.
        long long width = std::max(pen->width, 1);
        long long from = -(width / 2);
        // Right and bottom are exclusive, and a line running backwards shifts by one to keep its
        // start and drop its end. From x = 5 to x = 2 the points are 5, 4 and 3, so left is 3 and
        // right is 6; a pen of width 3 then fills columns 2 to 6.
        long long left = std::min(x0, x1) + (x1 < x0 ? 1 : 0);
        long long right = std::max(x0, x1) + (x1 < x0 ? 1 : 0) + (x0 == x1 ? 1 : 0);
        long long top = std::min(y0, y1) + (y1 < y0 ? 1 : 0);
        long long bottom = std::max(y0, y1) + (y1 < y0 ? 1 : 0) + (y0 == y1 ? 1 : 0);
        // Cutting to the surface loses no visible pixel and brings the values back into int range
        // for the RECT.
        auto across = [](long long value, int size) {
            return static_cast<int>(std::clamp<long long>(value, 0, size));
        };
        target.fill(RECT{across(left + from, target.surface.width), across(top + from, target.surface.height),
                         across(right - 1 + from + width, target.surface.width),
                         across(bottom - 1 + from + width, target.surface.height)},
                    ink);
        return;
    }
    std::uint32_t gap = toPixel(target.dc->bkColor);
    bool fillGaps = target.dc->bkMode == OPAQUE;
    int dx = std::abs(x1 - x0);
    int dy = -std::abs(y1 - y0);
    int stepX = x0 < x1 ? 1 : -1;
    int stepY = y0 < y1 ? 1 : -1;
    // Bresenham stepping for every direction, with dy held negative. From (0,0) to (4,2) the error
    // starts at 4 - 2 = 2 and the points drawn are (0,0), (1,1), (2,1) and (3,2).
    int error = dx + dy;
    int x = x0;
    int y = y0;
    for (int n = 0; x != x1 || y != y1; ++n) {
        // The pattern counts steps from the start of this line: 0 to 5 are ink, 6 to 8 are gap,
        // and 9 is ink again. Each call starts a new dash, so it does not carry over from one
        // Polyline segment to the next.
        bool on = pen->style != PS_DASH || (n % (kDashOn + kDashOff)) < kDashOn;
        if (on) {
            plotWide(target, x, y, pen->width, ink);
        } else if (fillGaps) {
            plotWide(target, x, y, pen->width, gap);
        }
        // Both tests must use the error from before this step; one pass may move in x, in y or in
        // both, which makes the diagonal steps.
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

RECT toSurface(const DrawTarget& target, RECT r) {
    r.left += target.origin.x;
    r.right += target.origin.x;
    r.top += target.origin.y;
    r.bottom += target.origin.y;
    return r;
}

RECT normalized(int left, int top, int right, int bottom) {
    return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

} // namespace

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    DrawTarget target = drawTarget(dc);
    if (!target) {
        return CLR_INVALID;
    }
    std::uint32_t* p = target.pixelAt(target.origin.x + x, target.origin.y + y);
    if (!p) {
        return CLR_INVALID;
    }
    std::uint32_t pixel = toPixel(color);
    *p = target.surface.monochrome ? toMonochrome(pixel) : pixel;
    // Returns the colour actually stored, which on a monochrome surface can differ from the one
    // asked for.
    return toColorRef(*p);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    DrawTarget target = drawTarget(dc);
    if (!target) {
        return CLR_INVALID;
    }
    std::uint32_t* p = target.pixelAt(target.origin.x + x, target.origin.y + y);
    return p ? toColorRef(*p) : CLR_INVALID;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    // Only the context is needed here, not a surface to draw on. The position is kept without the
    // origin, which LineTo adds when it draws.
    DeviceContext* context = findDC(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (previous) {
        *previous = context->position;
    }
    context->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    DrawTarget target = drawTarget(dc);
    if (!target) {
        return FALSE;
    }
    POINT from = target.dc->position;
    drawLine(target, target.origin.x + from.x, target.origin.y + from.y, target.origin.x + x,
             target.origin.y + y);
    // The position moves even when a null pen has drawn nothing, so a following LineTo still
    // starts from here.
    target.dc->position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    DrawTarget target = drawTarget(dc);
    if (!target) {
        return FALSE;
    }
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The current position is neither used nor moved.
    for (int i = 1; i < count; ++i) {
        // Each segment leaves out its end, which the next one draws as its start; the last point
        // of the whole line stays undrawn.
        drawLine(target, target.origin.x + points[i - 1].x, target.origin.y + points[i - 1].y,
                 target.origin.x + points[i].x, target.origin.y + points[i].y);
    }
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DrawTarget target = drawTarget(dc);
    if (!target) {
        return FALSE;
    }
    RECT r = toSurface(target, normalized(left, top, right, bottom));
    const Pen* pen = findPen(target.dc->pen);
    const Brush* brush = findBrush(target.dc->brush);
    bool outline = pen && pen->style != PS_NULL;
    RECT inside = r;
    if (outline) {
        // The border is at most half the shorter side, rounded up, so opposite bands meet rather
        // than pass the far edge. A pen of width 5 on a 6 by 4 rectangle gives min(5, 3, 2) = 2,
        // which leaves no inside to fill.
        int w = std::min({pen->width, (r.right - r.left + 1) / 2, (r.bottom - r.top + 1) / 2});
        w = std::max(w, 1);
        inside = RECT{r.left + w, r.top + w, r.right - w, r.bottom - w};
    } else {
        inside = RECT{r.left, r.top, r.right - 1, r.bottom - 1};
    }
    if (brush && !brush->null && !isEmpty(inside)) {
        target.fill(inside, toPixel(brush->color));
    }
    if (outline && !isEmpty(r)) {
        if (pen->style == PS_SOLID) {
            std::uint32_t ink = toPixel(pen->color);
            // Recovers the limited border width, not the pen's own, so the bands end exactly where
            // the fill began.
            int w = inside.left - r.left;
            target.fill(RECT{r.left, r.top, r.right, std::min(r.top + w, r.bottom)}, ink);
            target.fill(RECT{r.left, std::max(r.bottom - w, r.top), r.right, r.bottom}, ink);
            target.fill(RECT{r.left, r.top, std::min(r.left + w, r.right), r.bottom}, ink);
            target.fill(RECT{std::max(r.right - w, r.left), r.top, r.right, r.bottom}, ink);
        } else {
            int x1 = r.right - 1;
            int y1 = r.bottom - 1;
            // The four sides run round in one direction, each leaving out the corner that the next
            // one starts with.
            drawLine(target, r.left, r.top, x1, r.top);
            drawLine(target, x1, r.top, x1, y1);
            drawLine(target, x1, y1, r.left, y1);
            drawLine(target, r.left, y1, r.left, r.top);
        }
    }
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DrawTarget target = drawTarget(dc);
    if (!target) {
        return 0;
    }
    const Brush* fill = findBrush(brush);
    if (!rect || !fill) {
        // A null rectangle is reported first, even when the brush is bad as well. A null brush
        // object, by contrast, succeeds below and paints nothing.
        SetLastError(rect ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!fill->null) {
        target.fill(toSurface(target, *rect), toPixel(fill->color));
    }
    return 1;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    DrawTarget target = drawTarget(dc);
    if (!target || !rect) {
        if (target) {
            SetLastError(ERROR_INVALID_PARAMETER);
        }
        return FALSE;
    }
    RECT area = toSurface(target, normalized(rect->left, rect->top, rect->right, rect->bottom));
    if (isEmpty(area)) {
        return TRUE;
    }
    // Inverts every second pixel, counted from the rectangle's own corner, so the dots move with
    // it: a top edge 3 wide changes offsets 0 and 2. Drawing the same rectangle again restores the
    // colours, which is also why no pixel may be visited twice in one call.
    auto invertDot = [&](int x, int y) {
        if (((x - area.left) + (y - area.top)) % 2 != 0) {
            return;
        }
        if (std::uint32_t* p = target.pixelAt(x, y)) {
            *p = ~*p & 0xFFFFFF;
        }
    };
    // Each pixel of the outline once, even when the rectangle is one pixel high or wide.
    for (int x = area.left; x < area.right; ++x) {
        invertDot(x, area.top);
        if (area.bottom - 1 > area.top) {
            invertDot(x, area.bottom - 1);
        }
    }
    // The corner rows are already done, so the sides start one below the top and stop one above
    // the bottom.
    for (int y = area.top + 1; y < area.bottom - 1; ++y) {
        invertDot(area.left, y);
        if (area.right - 1 > area.left) {
            invertDot(area.right - 1, y);
        }
    }
    return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    DrawTarget target = drawTarget(dc);
    if (!target) {
        return FALSE;
    }
    // A negative width or height extends to the other side: x = 10 with width -4 covers columns 6
    // to 9.
    RECT area = toSurface(target, normalized(x, y, x + width, y + height));
    const Brush* brush = findBrush(target.dc->brush);
    std::uint32_t pattern = brush && !brush->null ? toPixel(brush->color) : 0;
    if (target.surface.monochrome) {
        // PATINVERT combines the pattern with stored pixels directly, so it must already be in the
        // surface's two-colour form.
        pattern = toMonochrome(pattern);
    }
    switch (rop) {
    case PATCOPY:
        if (brush && !brush->null) {
            target.fill(area, pattern);
        }
        return TRUE;
    case BLACKNESS:
        target.fill(area, 0);
        return TRUE;
    case WHITENESS:
        target.fill(area, 0xFFFFFF);
        return TRUE;
    case PATINVERT:
    case DSTINVERT:
        if (rop == PATINVERT && (!brush || brush->null)) {
            return TRUE;
        }
        // These modes write the rows themselves instead of using fill, so they apply the clip
        // here. The clip rectangles must not overlap, or a shared pixel would be inverted twice
        // and come out unchanged.
        for (const RECT& clip : *target.clip) {
            RECT part = intersect(clip, area);
            for (int row = part.top; row < part.bottom; ++row) {
                std::uint32_t* p = target.surface.row(row);
                for (int col = part.left; col < part.right; ++col) {
                    // The mask keeps the top byte zero after the inversion. With PATINVERT,
                    // 0xFF00FF under pattern 0x00FFFF becomes 0xFFFF00, and a second pass brings
                    // 0xFF00FF back.
                    p[col] = (rop == PATINVERT ? p[col] ^ pattern : ~p[col]) & 0xFFFFFF;
                }
            }
        }
        return TRUE;
    default:
        // Other raster operations are refused before any pixel is touched.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
