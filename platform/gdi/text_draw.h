// Putting laid-out text on a device context's surface: glyph coverage blended with the text
// colour, background cells, underlines, always inside the context's clip and, when given, a
// clip rectangle of the call.
#pragma once

#include <cstdint>

#include "gdi/dc.h"
#include "gdi/font_engine.h"

namespace platform::gdi {

/// A pixel with `over` laid on `under` at coverage 0 (none) to 255 (full), channel by channel
/// rounded to the nearest (both 0x00RRGGBB).
inline std::uint32_t blendCoverage(std::uint32_t under, std::uint32_t over, unsigned coverage) {
    // Each channel is (over * coverage + under * (255 - coverage) + 127) / 255. Red and blue are
    // mixed together, sixteen bits apart, and green alone. A sum t below 65535 divides by 255 as
    // (t + 1 + (t >> 8)) >> 8, and the sums here stay below 65153, so neither field carries into
    // the other.
    unsigned rest = 255 - coverage;
    std::uint32_t redBlue = (over & 0xFF00FF) * coverage + (under & 0xFF00FF) * rest + 0x7F007F;
    redBlue = ((redBlue + 0x10001 + ((redBlue >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    std::uint32_t green = ((over >> 8) & 0xFF) * coverage + ((under >> 8) & 0xFF) * rest + 0x7F;
    green = ((green + 1 + (green >> 8)) >> 8) & 0xFF;
    return redBlue | (green << 8);
}

/// Fills a rectangle of logical coordinates with a colour, cut to clip (logical, optional) and
/// to the context's clip.
void fillText(const DrawTarget& target, const RECT& rect, COLORREF color, const RECT* clip);
/// Draws a run whose cell has its top-left corner at logical (x, y): each glyph's coverage blends
/// the text colour into the surface (on a monochrome surface, half coverage or more sets the
/// pixel).
void drawRun(const DrawTarget& target, const TextRun& run, int x, int y, int ascent, COLORREF color,
             const RECT* clip);

} // namespace platform::gdi
