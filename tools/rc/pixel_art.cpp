/*
 * Turns pictures drawn as text into the bytes of icon and bitmap resources. parsePixelArt reads
 * the text line by line into PixelImage values and replaces each character by its palette colour
 * at once, so a later palette block cannot change images already read. iconResource and
 * bitmapResource then serialise those images and share writeColour for 32-bit pixels. Both rely on
 * what the parser establishes: pixels and transparent hold width times height entries each, and
 * the sides stay within the format's limit.
 */
#include "pixel_art.h"

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>

#include "lexer.h"
#include "resources/byte_writer.h"
#include "resources/resource_format.h"

namespace rc {

using platform::resources::ByteWriter;

namespace {

namespace fmt = resource_format;

// What one palette character stands for. A transparent entry keeps rgb at 0, so its pixels are 0
// in PixelImage::pixels too.
struct Colour {
    std::uint32_t rgb = 0;
    bool transparent = false;
};

// Removes the carriage return of CRLF files along with blanks at the end. No pixel is lost by
// this, because a space or tab cannot be a palette character.
std::string trimmedRight(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.pop_back();
    }
    return line;
}

// Takes exactly six digits of either case and gives nothing for other text, so a result never
// exceeds 0xFFFFFF.
std::optional<std::uint32_t> hexColour(const std::string& text) {
    if (text.size() != 6) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        // Moves the earlier digits up by four bits: after "1" and "A" the value has gone from 0x1
        // to 0x1A.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string word;
    while (in >> word) {
        out.push_back(word);
    }
    return out;
}

// The length is checked before std::stoi, which throws on a number too large for int. Signs and
// blanks fail the digit test. value may be overwritten even when the result is false, as for "0".
bool parseSide(const std::string& text, int& value) {
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    value = std::stoi(text);
    return value >= 1 && static_cast<std::uint32_t>(value) <= fmt::kMaxImageSide;
}

// Writes four bytes per pixel, row after row without padding.
void writeColour(ByteWriter& out, const PixelImage& image) {
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        out.u32(image.transparent[i] ? 0 : image.pixels[i]);
    }
}

} // namespace

bool PixelImage::hasTransparency() const {
    return std::find(transparent.begin(), transparent.end(), true) != transparent.end();
}

std::vector<PixelImage> parsePixelArt(const std::string& fileName, const std::string& text) {
    std::array<std::optional<Colour>, 128> palette;
    std::vector<PixelImage> images;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    bool inPalette = false;
    // Points into images, whose push_back may move the elements, so it is set again after each
    // push.
    PixelImage* current = nullptr;
    int rowsLeft = 0;
    auto fail = [&](const std::string& message) { throw CompileError(fileName, lineNumber, message); };

    while (std::getline(in, raw)) {
        ++lineNumber;
        std::string line = trimmedRight(raw);
        // The UTF-8 byte order mark goes before the line is judged, or a '#' or keyword behind it
        // would not be recognised.
        if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) {
            line.erase(0, 3);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // Pending rows come before keywords, so a seven-pixel row that spells palette is read as
        // pixels.
        if (rowsLeft > 0) {
            int y = current->height - rowsLeft;
            if (static_cast<int>(line.size()) != current->width) {
                fail("row " + std::to_string(y + 1) + " has " + std::to_string(line.size()) +
                     " pixels, expected " + std::to_string(current->width));
            }
            for (int x = 0; x < current->width; ++x) {
                // The cast keeps bytes above 127 from becoming negative indices; they fail the
                // size test instead.
                auto c = static_cast<unsigned char>(line[static_cast<std::size_t>(x)]);
                if (c >= palette.size() || !palette[c]) {
                    fail(std::string("'") + line[static_cast<std::size_t>(x)] + "' (row " +
                         std::to_string(y + 1) + ", column " + std::to_string(x + 1) +
                         ") is not in the palette");
                }
                current->pixels.push_back(palette[c]->rgb);
                current->transparent.push_back(palette[c]->transparent);
            }
            --rowsLeft;
            continue;
        }
        std::vector<std::string> parts = words(line);
        // Blanks other than spaces and tabs (a form feed, a vertical tab) leave no word either.
        if (parts.empty()) {
            continue;
        }
        if (parts[0] == "palette" && parts.size() == 1) {
            inPalette = true;
            continue;
        }
        if (parts[0] == "image") {
            inPalette = false;
            PixelImage image;
            if (parts.size() != 3 || !parseSide(parts[1], image.width) ||
                !parseSide(parts[2], image.height)) {
                fail("expected 'image WIDTH HEIGHT' with sides from 1 to " +
                     std::to_string(fmt::kMaxImageSide));
            }
            // Sizes must differ within one file; 16 x 32 and 32 x 16 count as different.
            for (const PixelImage& other : images) {
                if (other.width == image.width && other.height == image.height) {
                    fail("a second " + parts[1] + " x " + parts[2] + " image (the first is at line " +
                         std::to_string(other.line) + ")");
                }
            }
            image.line = lineNumber;
            images.push_back(std::move(image));
            current = &images.back();
            rowsLeft = current->height;
            continue;
        }
        if (inPalette) {
            // The second character must be a blank, which also refuses a line indented by one
            // space. A line indented by two passes this test, and the check of c below refuses its
            // leading space.
            if (line.size() < 3 || (line[1] != ' ' && line[1] != '\t') || parts.size() != 2 ||
                parts[0].size() != 1) {
                fail("expected a palette line 'C RRGGBB' or 'C none'");
            }
            auto c = static_cast<unsigned char>(line[0]);
            if (c <= ' ' || c >= 127 || c == '#') {
                fail("a palette character must be printable, not a space or '#'");
            }
            if (parts[1] == "none") {
                palette[c] = Colour{0, true};
            } else if (auto rgb = hexColour(parts[1])) {
                palette[c] = Colour{*rgb, false};
            } else {
                fail("'" + parts[1] + "' is not a colour: give RRGGBB in hex, or none");
            }
            continue;
        }
        fail("expected 'palette' or 'image WIDTH HEIGHT', found '" + line + "'");
    }
    // Text that ends in the middle of an image is noticed only after the loop.
    if (rowsLeft > 0) {
        fail("the image at line " + std::to_string(current->line) + " has " +
             std::to_string(current->height - rowsLeft) + " rows, expected " +
             std::to_string(current->height));
    }
    // Callers can count on at least one image in the result.
    if (images.empty()) {
        fail("no image");
    }
    return images;
}

// Lays out a header, one record per image, then for each image its pixels followed by its mask.
// The offsets are not known while the records are written, so they go out as 0 and are patched
// later.
std::vector<std::uint8_t> iconResource(const std::vector<PixelImage>& images) {
    ByteWriter out;
    out.u16(fmt::kIconHeaderSize);
    out.u16(static_cast<std::uint16_t>(images.size()));
    out.u16(fmt::kIconImageRecordSize);
    out.u16(0);
    // Each record written below takes 2 + 2 + 4 + 4 = 12 bytes. kIconImageRecordSize has to agree,
    // or the patches land in the wrong place.
    std::size_t records = out.size();
    for (const PixelImage& image : images) {
        out.u16(static_cast<std::uint16_t>(image.width));
        out.u16(static_cast<std::uint16_t>(image.height));
        out.u32(0);
        out.u32(0);
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        const PixelImage& image = images[i];
        std::size_t record = records + i * fmt::kIconImageRecordSize;
        // Offset 4 of the record locates the pixels and offset 8 the mask, both counted from the
        // start of the resource.
        out.patch32(record + 4, out.size());
        writeColour(out, image);
        out.patch32(record + 8, out.size());
        // One bit per pixel, with each row rounded up to whole 16-bit units: a width of 20 gives
        // 35 / 16 = 2 units, so 4 bytes.
        std::size_t rowBytes = static_cast<std::size_t>((image.width + 15) / 16) * 2;
        for (int y = 0; y < image.height; ++y) {
            std::vector<std::uint8_t> row(rowBytes, 0);
            for (int x = 0; x < image.width; ++x) {
                if (image.transparent[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                      static_cast<std::size_t>(x)]) {
                    // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte
                    // 1.
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
            for (std::uint8_t b : row) {
                out.byte(b);
            }
        }
    }
    return out.take();
}

// Expects an image without transparent pixels, since no mask is written; compileImage checks this
// beforehand.
std::vector<std::uint8_t> bitmapResource(const PixelImage& image) {
    // A picture of at most 256 colours is kept as 8-bit indices into its palette, in the order
    // the colours first appear; a richer one as 32-bit pixels.
    std::vector<std::uint32_t> palette;
    for (std::uint32_t pixel : image.pixels) {
        // Collecting stops one colour past the limit. That is enough to show that the picture is
        // too rich, and it bounds the search for the remaining pixels.
        if (palette.size() <= fmt::kBitmapPaletteMax &&
            std::find(palette.begin(), palette.end(), pixel) == palette.end()) {
            palette.push_back(pixel);
        }
    }
    bool indexed = palette.size() <= fmt::kBitmapPaletteMax;
    ByteWriter out;
    out.u16(fmt::kBitmapHeaderSize);
    out.u16(indexed ? 8 : 32);
    out.u16(static_cast<std::uint16_t>(image.width));
    out.u16(static_cast<std::uint16_t>(image.height));
    if (!indexed) {
        out.u32(fmt::kBitmapHeaderSize);
        writeColour(out, image);
        return out.take();
    }
    // The pixels start after the header, a 2-byte colour count and 4 bytes per colour: three
    // colours put them 2 + 12 = 14 bytes behind the header.
    out.u32(static_cast<std::uint32_t>(fmt::kBitmapHeaderSize + 2 + 4 * palette.size()));
    out.u16(static_cast<std::uint16_t>(palette.size()));
    for (std::uint32_t colour : palette) {
        out.u32(colour);
    }
    for (std::uint32_t pixel : image.pixels) {
        // The search succeeds for every pixel, because an indexed picture had all its distinct
        // colours added above.
        out.byte(
            static_cast<std::uint8_t>(std::find(palette.begin(), palette.end(), pixel) - palette.begin()));
    }
    return out.take();
}

} // namespace rc
