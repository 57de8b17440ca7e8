// The drawing pieces the common controls share: pens held for a scope, one-pixel lines and
// outlines, fills in system colours and the handset's check box.
#pragma once

#include "platform/commctrl.h"
#include "platform/gdi.h"

namespace platform::user {

inline constexpr int kCheckBoxSize = 13;

/// A pen selected into a device context for the lifetime of the object.
class ScopedPen {
  public:
    ScopedPen(HDC dc, COLORREF color) : m_dc(dc), m_pen(CreatePen(PS_SOLID, 1, color)) {
        m_previous = SelectObject(m_dc, m_pen);
    }
    ~ScopedPen() {
        SelectObject(m_dc, m_previous);
        DeleteObject(m_pen);
    }
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;

  private:
    HDC m_dc;
    HPEN m_pen;
    HGDIOBJ m_previous = nullptr;
};

/// A line from the first point up to, not including, the second, in the selected pen.
void line(HDC dc, int x1, int y1, int x2, int y2);
/// The one-pixel outline just inside a rectangle.
void outline(HDC dc, const RECT& rect);
void fill(HDC dc, const RECT& rect, int colorIndex);
/// The handset's check box, kCheckBoxSize square, centred down the rectangle at its left edge.
void paintCheckBox(HDC dc, const RECT& rect, bool ticked);
/// The size of an image list's images; nothing for no list.
SIZE imageSize(HIMAGELIST images);
/// Draws one image of a list at the rectangle's left edge, centred down it.
void drawImageCentred(HIMAGELIST images, int index, HDC dc, const RECT& rect);

} // namespace platform::user
