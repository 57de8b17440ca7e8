// Drawing bitmaps into a device context: the common core of blits, icons and image lists.
#pragma once

#include <optional>

#include "gdi/dc.h"

namespace platform::gdi {

/// A copy of a bitmap (for icons and image lists, which keep their own pictures).
std::shared_ptr<Bitmap> copyBitmap(const Bitmap& source);
/// A part of a surface resized to width x height (nearest pixel); pixels outside the surface are
/// black.
std::shared_ptr<Bitmap> resample(const SurfaceView& source, int x, int y, int sourceWidth, int sourceHeight,
                                 int width, int height, bool monochrome);

/// Draws colour through mask at logical x, y, stretched to width x height: where the mask is white
/// (bit 1) the destination is kept. Without a mask the colour is copied whole.
void drawMasked(const DrawTarget& target, int x, int y, int width, int height, const Bitmap& color,
                const Bitmap* mask);
/// Applies only a mask (AND): where it is black the destination becomes black.
void drawMaskOnly(const DrawTarget& target, int x, int y, int width, int height, const Bitmap& mask);

} // namespace platform::gdi
