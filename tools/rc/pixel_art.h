// Reads our text pixel art: the pictures of icons and bitmaps, kept as text so that a change to a
// picture can be reviewed in a diff.
//
// A pixel-art file holds palette lines and one or more images:
//
//   # a comment: lines starting with '#' and blank lines are skipped everywhere
//   palette
//   . none          one character (printable, not '#', not a space) and its colour:
//   k 000000        six hex digits RRGGBB, or "none" for a transparent pixel
//   image 16 16     an image of width 16 and height 16; its rows follow, one line each,
//   ....kkkk....    exactly width characters from the palette
//
// "palette" starts a block of colour lines; later blocks add colours or redefine them for the
// images that follow. An icon file may hold several images of different sizes (16 x 16 and
// 32 x 32, say) so that the loader can pick the one asked for; a bitmap file holds one image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, top row first
    std::vector<bool> transparent;     // one per pixel
    int line = 0;                      // where the image starts, for messages

    bool hasTransparency() const;
};

/// The images of a pixel-art file; faults throw CompileError naming the file and line.
std::vector<PixelImage> parsePixelArt(const std::string& fileName, const std::string& text);

/// The icon resource data of some images (layout in resource_format.h).
std::vector<std::uint8_t> iconResource(const std::vector<PixelImage>& images);
/// The bitmap resource data of one image.
std::vector<std::uint8_t> bitmapResource(const PixelImage& image);

} // namespace rc
