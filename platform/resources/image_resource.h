// Reads the pictures of icon and bitmap resources (layouts in resource_format.h) and scales them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::resources {

/// A picture ready for CreateBitmap: 32-bit pixels 0x00RRGGBB, top row first, and, for an icon,
/// which pixels are transparent (their colour pixel is 0).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<bool> transparent; // empty for a bitmap

    std::uint32_t pixel(int x, int y) const { return pixels[index(x, y)]; }
    bool isTransparent(int x, int y) const { return !transparent.empty() && transparent[index(x, y)]; }
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    }
    /// The mask as CreateBitmap takes it at 1 bit per pixel: rows padded to 16 bits, the leftmost
    /// pixel in the top bit, a set bit for a transparent pixel.
    std::vector<std::uint8_t> maskRows() const;
};

struct IconSize {
    int width = 0;
    int height = 0;
};

/// The sizes of the images of an icon resource, in stored order; nothing when the data is damaged.
std::optional<std::vector<IconSize>> iconSizes(std::span<const std::uint8_t> data);
/// The image of an icon resource closest to the size asked for (the same size if there is one,
/// otherwise the nearest, larger ones first on a tie), scaled to that size. Width or height 0
/// means the size of the first image.
std::optional<Picture> iconPicture(std::span<const std::uint8_t> data, int width, int height);
/// The picture of a bitmap resource, scaled when width and height are given (0: its own size).
std::optional<Picture> bitmapPicture(std::span<const std::uint8_t> data, int width = 0, int height = 0);

/// Nearest-neighbour scaling, for both the colours and the transparency.
Picture scaled(const Picture& picture, int width, int height);

} // namespace platform::resources
