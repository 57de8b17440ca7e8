/*
 * These helpers draw the small pieces that the common controls build on, using plain GDI calls on
 * the caller's device context. The lines take whatever pen is selected, so a caller holds a
 * ScopedPen around line and outline, as paintCheckBox does. The fill uses a system brush, which
 * must not be deleted.
 */
#include "user/common/paint_helpers.h"

namespace platform::user {

void line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void outline(HDC dc, const RECT& rect) {
    // Each line leaves out its end point and the next one starts there, so the four close without
    // a gap. Right and bottom lie outside a RECT, hence the -1.
    line(dc, rect.left, rect.top, rect.right - 1, rect.top);
    line(dc, rect.right - 1, rect.top, rect.right - 1, rect.bottom - 1);
    line(dc, rect.right - 1, rect.bottom - 1, rect.left, rect.bottom - 1);
    line(dc, rect.left, rect.bottom - 1, rect.left, rect.top);
}

void fill(HDC dc, const RECT& rect, int colorIndex) {
    FillRect(dc, &rect, GetSysColorBrush(colorIndex));
}

void paintCheckBox(HDC dc, const RECT& rect, bool ticked) {
    // In a rectangle 21 high the 13-pixel box starts (21 - 13) / 2 = 4 pixels down.
    int top = rect.top + (rect.bottom - rect.top - kCheckBoxSize) / 2;
    RECT box{rect.left, top, rect.left + kCheckBoxSize, top + kCheckBoxSize};
    fill(dc, box, COLOR_WINDOW);
    ScopedPen pen(dc, GetSysColor(COLOR_WINDOWTEXT));
    outline(dc, box);
    if (ticked) {
        // The tick is drawn twice, the second time a pixel lower, to make its strokes two pixels
        // thick.
        for (int d = 0; d < 2; ++d) {
            line(dc, box.left + 3, box.top + 6 + d, box.left + 5, box.top + 8 + d);
            line(dc, box.left + 5, box.top + 8 + d, box.left + 10, box.top + 3 + d);
        }
    }
}

SIZE imageSize(HIMAGELIST images) {
    int width = 0;
    int height = 0;
    if (!images || !ImageList_GetIconSize(images, &width, &height)) {
        return SIZE{0, 0};
    }
    return SIZE{width, height};
}

void drawImageCentred(HIMAGELIST images, int index, HDC dc, const RECT& rect) {
    // Without a list the height counts as 0.
    int height = imageSize(images).cy;
    ImageList_Draw(images, index, dc, rect.left, rect.top + (rect.bottom - rect.top - height) / 2,
                   ILD_TRANSPARENT);
}

} // namespace platform::user
