/*
 * Puts filled rectangles and glyph runs on a surface. Both functions take logical coordinates,
 * move them by the target's origin and turn the colour into a pixel, or into its monochrome form.
 * Fills are handed to the target, while runs are written row by row straight into the surface, so
 * the run code walks the pieces of the target's clip itself.
 */
#include "gdi/text_draw.h"

#include <algorithm>
#include <array>

namespace platform::gdi {

namespace {

RECT toSurface(const DrawTarget& target, const RECT& logical) {
    return RECT{logical.left + target.origin.x, logical.top + target.origin.y,
                logical.right + target.origin.x, logical.bottom + target.origin.y};
}

} // namespace

// The optional clip is logical like the rectangle, so the two are intersected before the move to
// surface coordinates. An empty result draws nothing.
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
    // Glyph tops count upwards from the baseline. With origin 10, y 5 and ascent 12 the baseline
    // is row 27, and a glyph with top 9 starts at row 18.
    int baseline = target.origin.y + y + ascent;
    // Text mostly lies on one background colour: the blends over the first pixel blended on are
    // kept by coverage (kUnknown until made; a blend never sets the top byte).
    constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
    // The table stays unfilled until the first partly covered pixel, so a run without one never
    // pays for clearing its 256 entries.
    bool keeping = false;
    std::uint32_t keptUnder = 0;
    std::array<std::uint32_t, 256> kept;
    auto blendOnto = [&](std::uint32_t under, unsigned c) {
        if (!keeping) {
            keeping = true;
            keptUnder = under;
            // Another background colour is blended directly and leaves the table alone, since its
            // entries hold only for the first colour.
            fillPixels(kept.data(), kept.size(), kUnknown);
        } else if (under != keptUnder) {
            return blendCoverage(under, pixel, c);
        }
        if (kept[c] == kUnknown) {
            kept[c] = blendCoverage(under, pixel, c);
        }
        return kept[c];
    };
    for (const PlacedGlyph& placed : run.glyphs) {
        const Glyph& glyph = *placed.glyph;
        // Glyphs without a bitmap have nothing to draw; their advance is already part of the
        // positions of the others.
        if (glyph.width <= 0 || glyph.height <= 0) {
            continue;
        }
        int left = target.origin.x + x + placed.x + glyph.left;
        int top = baseline - glyph.top;
        RECT box = intersect(RECT{left, top, left + glyph.width, top + glyph.height}, limit);
        if (isEmpty(box)) {
            continue;
        }
        // A pixel is blended once for each piece that holds it, so correct edges depend on pieces
        // that do not overlap.
        for (const RECT& piece : *target.clip) {
            RECT part = intersect(box, piece);
            if (isEmpty(part)) {
                continue;
            }
            for (int sy = part.top; sy < part.bottom; ++sy) {
                // Rows and columns count from the glyph's uncut top and left. A glyph cut by 3
                // rows at the top therefore starts reading at its fourth row.
                const std::uint8_t* coverage =
                    glyph.coverage.data() + static_cast<std::size_t>(sy - top) * glyph.width;
                std::uint32_t* row = target.surface.row(sy);
                if (mono) {
                    for (int sx = part.left; sx < part.right; ++sx) {
                        if (coverage[sx - left] >= 128) {
                            row[sx] = monoPixel;
                        }
                    }
                    continue;
                }
                for (int sx = part.left; sx < part.right; ++sx) {
                    unsigned c = coverage[sx - left];
                    // Coverage 0 leaves the surface as it is and 255 stores the text colour
                    // outright, so only 1 to 254 need a blend.
                    if (c != 0) {
                        row[sx] = c == 255 ? pixel : blendOnto(row[sx], c);
                    }
                }
            }
        }
    }
}

} // namespace platform::gdi
