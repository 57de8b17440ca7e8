// Bitmaps and blits.
//
// Between a colour and a monochrome surface, blits convert as the platform does: from colour to
// monochrome, pixels of the source context's background colour become white (1) and all others
// black (0); from monochrome to colour, black (0) becomes the destination context's text colour
// and white (1) its background colour. Stretching takes the nearest source pixel. Source pixels
// outside the source surface are not drawn.
#include "gdi/bitmaps.h"

#include <algorithm>
#include <cstring>

using namespace platform;
using namespace platform::gdi;

namespace platform::gdi {

std::shared_ptr<Bitmap> copyBitmap(const Bitmap& source) {
    // The monochrome flag has to travel with the pixels, because blits choose their colour
    // conversion by it.
    auto copy = std::make_shared<Bitmap>(source.width, source.height, source.monochrome);
    copy->pixels = source.pixels;
    return copy;
}

// Each output pixel maps back to a source point by integer division, rounding down: 4 columns
// shrunk to 2 read columns 0 and 2, and 2 columns widened to 4 read 0, 0, 1, 1. The products are
// taken in long long so that large sizes do not overflow int.
std::shared_ptr<Bitmap> resample(const SurfaceView& source, int x, int y, int sourceWidth, int sourceHeight,
                                 int width, int height, bool monochrome) {
    auto out = std::make_shared<Bitmap>(width, height, monochrome);
    // Returns before any pixel is written, and keeps empty sizes away from the divisions below.
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) {
        return out;
    }
    for (int row = 0; row < height; ++row) {
        int sy = y + static_cast<int>(static_cast<long long>(row) * sourceHeight / height);
        for (int col = 0; col < width; ++col) {
            int sx = x + static_cast<int>(static_cast<long long>(col) * sourceWidth / width);
            // The contains test must come before the row access, since x and y may place part of
            // the rectangle outside the surface. Such points become 0 here, whereas blit leaves
            // the destination untouched for them.
            std::uint32_t pixel = source.contains(sx, sy) ? source.row(sy)[sx] : 0;
            out->pixels[static_cast<std::size_t>(row) * width + col] =
                monochrome ? toMonochrome(pixel) : pixel;
        }
    }
    return out;
}

namespace {

/// Calls f(destinationPixel, u, v) for each pixel of the destination rectangle (surface
/// coordinates) inside the clip, with u, v the matching point of a width x height picture.
template <typename F>
void forEachStretched(const DrawTarget& target, const RECT& area, int pictureWidth, int pictureHeight,
                      F&& f) {
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    // Also guards the divisions by width and height below.
    if (width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0) {
        return;
    }
    // Drawn at its own size (icons, glyph strips), a picture's point is the pixel's offset; only
    // a stretched one needs the division per pixel.
    bool ownSize = width == pictureWidth && height == pictureHeight;
    // A pixel covered by two clip rectangles would be passed to f twice, which SRCINVERT would
    // show as no change, so this relies on rectangles that do not overlap.
    for (const RECT& clip : *target.clip) {
        RECT part = intersect(clip, area);
        if (isEmpty(part)) {
            continue;
        }
        for (int y = part.top; y < part.bottom; ++y) {
            // The offset is measured from area.top, not part.top, so that clipping hides rows
            // without shifting the picture. With area.top 10, height 20 and pictureHeight 10, y 15
            // reads row 5 * 10 / 20 = 2.
            int v = ownSize ? y - area.top
                            : static_cast<int>(static_cast<long long>(y - area.top) * pictureHeight / height);
            std::uint32_t* row = target.surface.row(y);
            if (ownSize) {
                for (int x = part.left; x < part.right; ++x) {
                    f(row[x], x - area.left, v);
                }
                continue;
            }
            for (int x = part.left; x < part.right; ++x) {
                int u = static_cast<int>(static_cast<long long>(x - area.left) * pictureWidth / width);
                f(row[x], u, v);
            }
        }
    }
}

} // namespace

void drawMasked(const DrawTarget& target, int x, int y, int width, int height, const Bitmap& color,
                const Bitmap* mask) {
    // Adding the origin turns logical coordinates into the surface coordinates that the clip
    // rectangles use.
    RECT area{target.origin.x + x, target.origin.y + y, target.origin.x + x + width,
              target.origin.y + y + height};
    bool mono = target.surface.monochrome;
    // A mask of another size than the picture masks nothing.
    const std::uint32_t* maskPixels =
        mask && mask->width == color.width && mask->height == color.height ? mask->pixels.data() : nullptr;
    const std::uint32_t* colorPixels = color.pixels.data();
    if (!mono && width == color.width && height == color.height) {
        // At its own size onto a colour surface (icons, as they mostly are): row by row, straight
        // from the picture's rows to the surface's.
        for (const RECT& clip : *target.clip) {
            RECT part = intersect(clip, area);
            if (isEmpty(part)) {
                continue;
            }
            std::size_t count = static_cast<std::size_t>(part.right - part.left);
            for (int y = part.top; y < part.bottom; ++y) {
                // Index of the first visible picture pixel in this row. For a picture 16 wide with
                // area at 100, 50, a part starting at column 104 and y 52 gives 2 * 16 + 4 = 36.
                std::size_t from = static_cast<std::size_t>(y - area.top) * color.width +
                                   static_cast<std::size_t>(part.left - area.left);
                std::uint32_t* row = target.surface.row(y) + part.left;
                const std::uint32_t* picture = colorPixels + from;
                if (!maskPixels) {
                    std::memcpy(row, picture, count * sizeof(std::uint32_t));
                    continue;
                }
                // The same offset serves the mask because maskPixels is set only when mask and
                // picture have equal sizes.
                const std::uint32_t* hidden = maskPixels + from;
                // Four pixels at a time: each keeps what is under it where the mask hides it.
                using Four = std::uint32_t __attribute__((vector_size(16)));
                std::size_t i = 0;
                for (; i + 4 <= count; i += 4) {
                    // Loading and storing through memcpy avoids any alignment demand: part.left
                    // may put the first pixel at an address that is not a multiple of 16.
                    Four masked;
                    Four shown;
                    Four under;
                    std::memcpy(&masked, hidden + i, sizeof masked);
                    std::memcpy(&shown, picture + i, sizeof shown);
                    std::memcpy(&under, row + i, sizeof under);
                    // A vector comparison yields all one bits in a lane where it holds and zero
                    // elsewhere, so mask pixels 0xFFFFFF and 0 become 0xFFFFFFFF and 0. The next
                    // line then picks the old pixel or the picture's without a branch.
                    Four keep = reinterpret_cast<Four>(masked != 0);
                    Four out = (under & keep) | (shown & ~keep);
                    std::memcpy(row + i, &out, sizeof out);
                }
                // Handles the last zero to three pixels: of 18 visible columns, 16 go through the
                // vector loop and 2 come here.
                for (; i < count; ++i) {
                    if (hidden[i] == 0) {
                        row[i] = picture[i];
                    }
                }
            }
        }
        return;
    }
    // Reached for a monochrome target or a stretched picture; u and v stay within the picture, so
    // the index needs no further check.
    forEachStretched(target, area, color.width, color.height, [&](std::uint32_t& d, int u, int v) {
        std::size_t at = static_cast<std::size_t>(v) * color.width + u;
        if (maskPixels && maskPixels[at] != 0) {
            return;
        }
        d = mono ? toMonochrome(colorPixels[at]) : colorPixels[at];
    });
}

void drawMaskOnly(const DrawTarget& target, int x, int y, int width, int height, const Bitmap& mask) {
    RECT area{target.origin.x + x, target.origin.y + y, target.origin.x + x + width,
              target.origin.y + y + height};
    forEachStretched(target, area, mask.width, mask.height, [&](std::uint32_t& d, int u, int v) {
        // ANDing with 0 gives black and ANDing with 0xFFFFFF keeps the colour, so no test per
        // pixel is needed.
        d &= mask.pixels[static_cast<std::size_t>(v) * mask.width + u];
    });
}

} // namespace platform::gdi

namespace {

// BitBlt and StretchBlt ask this before looking up the source, so a plain fill works with a null
// source context.
bool needsSource(DWORD rop) {
    return rop != BLACKNESS && rop != WHITENESS;
}

// Must list the same codes as applyRop: blit rejects others here, before its drawing loops, where
// applyRop would merely leave the destination as it was.
bool knownRop(DWORD rop) {
    return rop == SRCCOPY || rop == SRCAND || rop == SRCPAINT || rop == SRCINVERT || rop == BLACKNESS ||
           rop == WHITENESS;
}

std::uint32_t applyRop(DWORD rop, std::uint32_t destination, std::uint32_t source) {
    switch (rop) {
    case SRCCOPY:
        return source;
    case SRCAND:
        return destination & source;
    case SRCPAINT:
        return destination | source;
    case SRCINVERT:
        return destination ^ source;
    case BLACKNESS:
        return 0;
    case WHITENESS:
        return 0xFFFFFF;
    default:
        return destination;
    }
}

/// The core of BitBlt, StretchBlt and the transparent blits, in logical coordinates.
BOOL blit(HDC destination, int x, int y, int width, int height, const DrawTarget* source, int sourceX,
          int sourceY, int sourceWidth, int sourceHeight, DWORD rop, std::optional<std::uint32_t> key) {
    DrawTarget target = drawTarget(destination);
    if (!target) {
        return FALSE;
    }
    if (!knownRop(rop)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Negative extents are refused, not taken as a mirrored blit.
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT area{target.origin.x + x, target.origin.y + y, target.origin.x + x + width,
              target.origin.y + y + height};
    // Fills finish before the source is examined, because their callers pass an empty DrawTarget.
    if (!needsSource(rop)) {
        target.fill(area, rop == WHITENESS ? 0xFFFFFF : 0);
        return TRUE;
    }
    if (!source || !*source) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A valid source with no surface, or an empty rectangle on either side, counts as success with
    // nothing drawn. This has to follow the handle check so that a bad source still fails.
    if (!source->surface || width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) {
        return TRUE;
    }
    const SurfaceView& from = source->surface;
    int fromX = source->origin.x + sourceX;
    int fromY = source->origin.y + sourceY;
    // The source's context is read even when its colours turn out not to be needed, so source->dc
    // must be set; TransparentImage supplies a local one for a bare bitmap.
    std::uint32_t sourceBackground = toPixel(source->dc->bkColor);
    std::uint32_t textPixel = toPixel(target.dc->textColor);
    std::uint32_t backPixel = toPixel(target.dc->bkColor);
    bool toMono = target.surface.monochrome;
    struct Sample {
        std::uint32_t pixel;
        bool skip;
    };
    // Takes an offset within the source rectangle and returns the converted pixel, or skip for a
    // point that must leave the destination alone: one outside the surface or one of the key
    // colour.
    auto sampleAt = [&](int u, int v) {
        int sx = fromX + u;
        int sy = fromY + v;
        if (!from.contains(sx, sy)) {
            return Sample{0, true};
        }
        std::uint32_t raw = from.row(sy)[sx];
        // The key is compared with the pixel as stored, before any conversion between monochrome
        // and colour could change it.
        if (key && raw == *key) {
            return Sample{raw, true};
        }
        std::uint32_t pixel = raw;
        if (from.monochrome && !toMono) {
            pixel = raw ? backPixel : textPixel;
        } else if (!from.monochrome && toMono) {
            pixel = raw == sourceBackground ? 0xFFFFFF : 0;
        }
        return Sample{pixel, false};
    };
    auto put = [&](std::uint32_t& d, const Sample& sample) {
        if (!sample.skip) {
            d = applyRop(rop, d, sample.pixel) & 0xFFFFFF;
        }
    };
    // Equal pixel pointers mean that both contexts draw on one surface, where reading while
    // writing could pick up pixels already overwritten.
    if (from.pixels != target.surface.pixels && width == sourceWidth && height == sourceHeight) {
        // From another surface at its own size (a picture or a strip of digits onto the screen),
        // each pixel is read where it is drawn.
        if (rop == SRCCOPY && !from.monochrome && !toMono) {
            // Colour to colour, the commonest (pictures with a transparent colour): row by row,
            // over the columns and rows the source has.
            for (const RECT& clip : *target.clip) {
                RECT part = intersect(clip, area);
                if (isEmpty(part)) {
                    continue;
                }
                auto within = [](long long value, LONG low, LONG high) {
                    return static_cast<LONG>(std::clamp<long long>(value, low, high));
                };
                // The shifts are the surface column and row where the source's column 0 and row 0
                // land. With area.left 100, fromX -5 and a source 20 wide, shiftX is 105 and
                // drawing is limited to columns 105 to 124.
                long long shiftX = static_cast<long long>(area.left) - fromX;
                long long shiftY = static_cast<long long>(area.top) - fromY;
                part.left = within(shiftX, part.left, part.right);
                // Uses the part.left just raised as its lower bound, so a source lying wholly
                // outside the part gives an empty rectangle, never an inverted one. The rows work
                // the same way.
                part.right = within(shiftX + from.width, part.left, part.right);
                part.top = within(shiftY, part.top, part.bottom);
                part.bottom = within(shiftY + from.height, part.top, part.bottom);
                if (isEmpty(part)) {
                    continue;
                }
                std::size_t count = static_cast<std::size_t>(part.right - part.left);
                for (int y = part.top; y < part.bottom; ++y) {
                    const std::uint32_t* picture =
                        from.row((y - area.top) + fromY) + ((part.left - area.left) + fromX);
                    std::uint32_t* row = target.surface.row(y) + part.left;
                    for (std::size_t i = 0; i < count; ++i) {
                        // Key pixels leave the destination as it is; without a key every pixel is
                        // copied.
                        if (!key || picture[i] != *key) {
                            row[i] = picture[i] & 0xFFFFFF;
                        }
                    }
                }
            }
        } else if (rop == SRCCOPY) {
            // A plain copy that involves a monochrome surface: sampleAt converts, and the
            // destination's old value is not needed.
            forEachStretched(target, area, sourceWidth, sourceHeight, [&](std::uint32_t& d, int u, int v) {
                Sample sample = sampleAt(u, v);
                if (!sample.skip) {
                    d = sample.pixel & 0xFFFFFF;
                }
            });
        } else {
            // The remaining operations combine with the destination, so they go through put and
            // applyRop.
            forEachStretched(target, area, sourceWidth, sourceHeight,
                             [&](std::uint32_t& d, int u, int v) { put(d, sampleAt(u, v)); });
        }
        return TRUE;
    }
    // Otherwise the source is read into a picture first, so that a blit within one surface
    // (scrolling) reads what was there before it, and a stretched one reads each point once.
    std::vector<Sample> picture(static_cast<std::size_t>(sourceWidth) * sourceHeight);
    for (int v = 0; v < sourceHeight; ++v) {
        for (int u = 0; u < sourceWidth; ++u) {
            picture[static_cast<std::size_t>(v) * sourceWidth + u] = sampleAt(u, v);
        }
    }
    // The picture has the size of the source rectangle, so u and v index it directly, and the
    // stretching happens in this second pass.
    forEachStretched(target, area, sourceWidth, sourceHeight, [&](std::uint32_t& d, int u, int v) {
        put(d, picture[static_cast<std::size_t>(v) * sourceWidth + u]);
    });
    return TRUE;
}

} // namespace

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    DrawTarget target = drawTarget(dc);
    if (!target) {
        return nullptr;
    }
    // The product is taken in long long so that it cannot overflow before the test. The limit is
    // 67108864 pixels: 8192 x 8192 just passes.
    if (width < 0 || height < 0 || static_cast<long long>(width) * height > (1LL << 26)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An empty size yields a 1 x 1 monochrome bitmap, not a failure, so the caller still gets an
    // object; CreateBitmap refuses the same size.
    if (width == 0 || height == 0) {
        return insertObject<HBITMAP>(std::make_shared<Bitmap>(1, 1, true));
    }
    // The kind follows the surface the context draws on now, so a context with a monochrome
    // surface gives a monochrome bitmap.
    return insertObject<HBITMAP>(std::make_shared<Bitmap>(width, height, target.surface.monochrome));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32) ||
        static_cast<long long>(width) * height > (1LL << 26)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool mono = bitsPerPixel == 1;
    auto bitmap = std::make_shared<Bitmap>(width, height, mono);
    // With null bits the pixels stay as the Bitmap constructor left them.
    if (bits) {
        const auto* bytes = static_cast<const std::uint8_t*>(bits);
        if (mono) {
            // Monochrome input rows are padded to whole 16-bit words: a width of 16 takes 2 bytes
            // and a width of 17 takes 4.
            std::size_t stride = static_cast<std::size_t>((width + 15) / 16) * 2;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    std::uint8_t byte = bytes[y * stride + static_cast<std::size_t>(x / 8)];
                    // The leftmost pixel is the highest bit of its byte: x 10 is in byte 1,
                    // shifted right by 5. A set bit is stored as full white, so monochrome and
                    // colour surfaces share one pixel layout.
                    bool set = (byte >> (7 - x % 8)) & 1;
                    bitmap->pixels[static_cast<std::size_t>(y) * width + x] = set ? 0xFFFFFFu : 0u;
                }
            }
        } else {
            // Rows of 32 bits need no padding, so the caller's buffer is read as one block and
            // must hold width * height * 4 bytes.
            std::memcpy(bitmap->pixels.data(), bytes, bitmap->pixels.size() * sizeof(std::uint32_t));
            // Clears the unused top byte, since blits compare whole pixels with the key and the
            // background colour.
            for (std::uint32_t& pixel : bitmap->pixels) {
                pixel &= 0xFFFFFF;
            }
        }
    }
    return insertObject<HBITMAP>(std::move(bitmap));
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    DrawTarget from = needsSource(rop) ? drawTarget(source) : DrawTarget{};
    // Passing the same size for both rectangles rules out stretching and lets blit take its direct
    // path between different surfaces.
    return blit(destination, x, y, width, height, &from, sourceX, sourceY, width, height, rop, std::nullopt);
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
    DrawTarget from = needsSource(rop) ? drawTarget(source) : DrawTarget{};
    return blit(destination, x, y, width, height, &from, sourceX, sourceY, sourceWidth, sourceHeight, rop,
                std::nullopt);
}

BOOL TransparentBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                    int sourceY, int sourceWidth, int sourceHeight, UINT transparent) {
    // Always looked up, since SRCCOPY needs a source; an invalid one is reported by blit.
    DrawTarget from = drawTarget(source);
    // The top byte of the colour is dropped before conversion, as stored pixels are compared with
    // the key whole.
    return blit(destination, x, y, width, height, &from, sourceX, sourceY, sourceWidth, sourceHeight, SRCCOPY,
                toPixel(transparent & 0xFFFFFF));
}

BOOL TransparentImage(HDC destination, int x, int y, int width, int height, HANDLE source, int sourceX,
                      int sourceY, int sourceWidth, int sourceHeight, COLORREF transparent) {
    // The source is a device context or a bitmap.
    if (findDC(static_cast<HDC>(source))) {
        return TransparentBlt(destination, x, y, width, height, static_cast<HDC>(source), sourceX, sourceY,
                              sourceWidth, sourceHeight, transparent);
    }
    // Holding the shared pointer keeps the bitmap alive while the view below refers to its pixels.
    std::shared_ptr<Bitmap> bitmap = findBitmap(source);
    if (!bitmap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A bitmap source reads as a memory context with default colours would.
    DeviceContext reader;
    reader.kind = DcKind::Memory;
    std::vector<RECT> clip{RECT{0, 0, bitmap->width, bitmap->height}};
    // The target holds pointers to the local reader and clip, so both must outlive the blit call.
    // The origin 0, 0 makes source coordinates plain bitmap coordinates.
    DrawTarget from{&reader, bitmap->view(), POINT{0, 0}, &clip};
    return blit(destination, x, y, width, height, &from, sourceX, sourceY, sourceWidth, sourceHeight, SRCCOPY,
                toPixel(transparent & 0xFFFFFF));
}
