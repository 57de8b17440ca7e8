// Putting laid-out text on a device context's surface: glyph coverage blended with the text
// colour, background cells, underlines, always inside the context's clip and, when given, a
// clip rectangle of the call.
#pragma once

#include "gdi/dc.h"
#include "gdi/font_engine.h"

namespace platform::gdi {

/// A pixel with `over` laid on `under` at coverage 0 (none) to 255 (full), channel by channel
/// rounded to the nearest (both 0x00RRGGBB).
std::uint32_t blendCoverage(std::uint32_t under, std::uint32_t over, unsigned coverage);
/// Fills a rectangle of logical coordinates with a colour, cut to clip (logical, optional) and
/// to the context's clip.
void fillText(const DrawTarget& target, const RECT& rect, COLORREF color, const RECT* clip);
/// Draws a run whose cell has its top-left corner at logical (x, y): each glyph's coverage blends
/// the text colour into the surface (on a monochrome surface, half coverage or more sets the
/// pixel).
void drawRun(const DrawTarget& target, const TextRun& run, int x, int y, int ascent, COLORREF color,
             const RECT* clip);

} // namespace platform::gdi
