// Putting laid-out text on a device context's surface: glyph coverage blended with the text
// colour, background cells, underlines, always inside the context's clip and, when given, a
// clip rectangle of the call.
#pragma once

#include "gdi/dc.h"
#include "gdi/font_engine.h"

namespace platform::gdi {

/// Fills a rectangle of logical coordinates with a colour, cut to clip (logical, optional) and
/// to the context's clip.
void fillText(const DrawTarget& target, const RECT& rect, COLORREF color, const RECT* clip);
/// Draws a run whose cell has its top-left corner at logical (x, y): each glyph's coverage blends
/// the text colour into the surface (on a monochrome surface, half coverage or more sets the
/// pixel).
void drawRun(const DrawTarget& target, const TextRun& run, int x, int y, int ascent, COLORREF color,
             const RECT* clip);

} // namespace platform::gdi
