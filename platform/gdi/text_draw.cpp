#include "gdi/text_draw.h"

#include <algorithm>

namespace platform::gdi {

namespace {

RECT toSurface(const DrawTarget& target, const RECT& logical) {
    return RECT{logical.left + target.origin.x, logical.top + target.origin.y,
                logical.right + target.origin.x, logical.bottom + target.origin.y};
}

} // namespace

std::uint32_t blendCoverage(std::uint32_t under, std::uint32_t over, unsigned coverage) {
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

void fillText(const DrawTarget& target, const RECT& rect, COLORREF color, const RECT* clip) {
    if (!target || !target.surface) {
        return;
    }
    RECT area = clip ? intersect(rect, *clip) : rect;
    if (isEmpty(area)) {
        return;
    }
    std::uint32_t pixel = toPixel(color);
    target.fill(toSurface(target, area), target.surface.monochrome ? toMonochrome(pixel) : pixel);
}

void drawRun(const DrawTarget& target, const TextRun& run, int x, int y, int ascent, COLORREF color,
             const RECT* clip) {
    if (!target || !target.surface || !target.clip) {
        return;
    }
    std::uint32_t pixel = toPixel(color);
    bool mono = target.surface.monochrome;
    std::uint32_t monoPixel = toMonochrome(pixel);
    RECT limit = clip ? toSurface(target, *clip) : RECT{0, 0, target.surface.width, target.surface.height};
    int baseline = target.origin.y + y + ascent;
    for (const PlacedGlyph& placed : run.glyphs) {
        const Glyph& glyph = *placed.glyph;
        if (glyph.width <= 0 || glyph.height <= 0) {
            continue;
        }
        int left = target.origin.x + x + placed.x + glyph.left;
        int top = baseline - glyph.top;
        RECT box = intersect(RECT{left, top, left + glyph.width, top + glyph.height}, limit);
        if (isEmpty(box)) {
            continue;
        }
        for (const RECT& piece : *target.clip) {
            RECT part = intersect(box, piece);
            if (isEmpty(part)) {
                continue;
            }
            for (int sy = part.top; sy < part.bottom; ++sy) {
                const std::uint8_t* coverage =
                    glyph.coverage.data() + static_cast<std::size_t>(sy - top) * glyph.width;
                std::uint32_t* row = target.surface.row(sy);
                for (int sx = part.left; sx < part.right; ++sx) {
                    unsigned c = coverage[sx - left];
                    if (c == 0) {
                        continue;
                    }
                    if (mono) {
                        if (c >= 128) {
                            row[sx] = monoPixel;
                        }
                    } else {
                        row[sx] = c == 255 ? pixel : blendCoverage(row[sx], pixel, c);
                    }
                }
            }
        }
    }
}

} // namespace platform::gdi
