/*
 * Turns the bytes of icon and bitmap resources into Pictures of 32-bit pixels at a requested size.
 * Checking comes before reading: iconRecords proves that each image's colour and mask data lies
 * inside the resource, and bitmapPicture does the same for its pixels, after which the pixel loops
 * index the data directly. An icon request then picks the nearest stored image, decodes it and
 * resamples it if its size still differs, while a bitmap has one image to decode. Damaged data
 * gives nothing rather than a partial picture.
 */
#include "resources/image_resource.h"

#include <cstdlib>
#include <limits>

#include "resources/byte_reader.h"
#include "resources/resource_format.h"

namespace platform::resources {

namespace {

namespace fmt = resource_format;

struct ImageRecord {
    int width = 0;
    int height = 0;
    std::uint32_t colourOffset = 0;
    std::uint32_t maskOffset = 0;
};

// Bytes in one row of a 1-bit mask padded to 16 bits: a width of 17 gives (17 + 15) / 16 = 2
// words, so 4 bytes. Stored masks and the output of maskRows share this layout.
std::size_t maskRowBytes(int width) {
    return static_cast<std::size_t>((width + 15) / 16) * 2;
}

// The lower bound is tested first, so the cast to unsigned never sees a negative side.
bool sideIsValid(int side) {
    return side >= 1 && static_cast<std::uint32_t>(side) <= fmt::kMaxImageSide;
}

// Every record checked against the data, so that reading the pixels afterwards stays inside it.
std::optional<std::vector<ImageRecord>> iconRecords(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    std::uint16_t headerSize = in.u16();
    std::uint16_t count = in.u16();
    std::uint16_t recordSize = in.u16();
    // Sizes above the known ones are accepted and stepped over by their stated length. A count of
    // 0 is refused because iconPicture relies on at least one record.
    if (!in.ok() || headerSize < fmt::kIconHeaderSize || recordSize < fmt::kIconImageRecordSize ||
        count == 0) {
        return std::nullopt;
    }
    std::vector<ImageRecord> records;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = headerSize + i * recordSize;
        in.seek(at);
        ImageRecord record;
        record.width = in.u16();
        record.height = in.u16();
        record.colourOffset = in.u32();
        record.maskOffset = in.u32();
        if (!in.ok() || !sideIsValid(record.width) || !sideIsValid(record.height)) {
            return std::nullopt;
        }
        std::size_t pixels = static_cast<std::size_t>(record.width) * static_cast<std::size_t>(record.height);
        ByteReader colour(data, record.colourOffset);
        ByteReader mask(data, record.maskOffset);
        // Colour data takes 4 bytes a pixel and the mask whole padded rows: a 17 x 2 image needs
        // 136 colour bytes and 8 mask bytes.
        if (record.colourOffset > data.size() || record.maskOffset > data.size() || !colour.has(pixels * 4) ||
            !mask.has(maskRowBytes(record.width) * static_cast<std::size_t>(record.height))) {
            return std::nullopt;
        }
        records.push_back(record);
    }
    return records;
}

// Little-endian, without a bounds check: the caller must already know that at + 3 lies inside the
// data.
std::uint32_t readU32(std::span<const std::uint8_t> data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
           static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// The record must come from iconRecords over the same data, since its offsets are used here
// unchecked.
Picture decodeIconImage(std::span<const std::uint8_t> data, const ImageRecord& record) {
    Picture picture;
    picture.width = record.width;
    picture.height = record.height;
    std::size_t rowBytes = maskRowBytes(record.width);
    for (int y = 0; y < record.height; ++y) {
        for (int x = 0; x < record.width; ++x) {
            std::size_t index = static_cast<std::size_t>(y) * static_cast<std::size_t>(record.width) +
                                static_cast<std::size_t>(x);
            // The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 of the row and
            // tests 0x80 >> 2 = 0x20.
            std::uint8_t maskByte = data[record.maskOffset + static_cast<std::size_t>(y) * rowBytes +
                                         static_cast<std::size_t>(x / 8)];
            bool transparent = (maskByte & (0x80 >> (x % 8))) != 0;
            picture.transparent.push_back(transparent);
            // A transparent pixel becomes 0 whatever colour is stored for it; for the others the
            // fourth stored byte is dropped.
            picture.pixels.push_back(
                transparent ? 0 : readU32(data, record.colourOffset + index * 4) & 0x00FFFFFF);
        }
    }
    return picture;
}

} // namespace

// The reverse of the mask test in decodeIconImage. Rows start zeroed, so padding bits stay clear,
// and a picture without transparency gives a mask of zeros, opaque throughout.
std::vector<std::uint8_t> Picture::maskRows() const {
    std::size_t rowBytes = maskRowBytes(width);
    std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (isTransparent(x, y)) {
                rows[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return rows;
}

// Uses the full record check, so one damaged image makes the whole icon report no sizes.
std::optional<std::vector<IconSize>> iconSizes(std::span<const std::uint8_t> data) {
    auto records = iconRecords(data);
    if (!records) {
        return std::nullopt;
    }
    std::vector<IconSize> sizes;
    for (const ImageRecord& record : *records) {
        sizes.push_back({record.width, record.height});
    }
    return sizes;
}

std::optional<Picture> iconPicture(std::span<const std::uint8_t> data, int width, int height) {
    auto records = iconRecords(data);
    if (!records || width < 0 || height < 0) {
        return std::nullopt;
    }
    // Each side is filled in separately: 0 x 48 with a first image of 32 x 32 becomes 32 x 48.
    if (width == 0 || height == 0) {
        width = width ? width : records->front().width;
        height = height ? height : records->front().height;
    }
    if (!sideIsValid(width) || !sideIsValid(height)) {
        return std::nullopt;
    }
    const ImageRecord* best = nullptr;
    long bestDistance = std::numeric_limits<long>::max();
    for (const ImageRecord& record : *records) {
        // Distance is the sum of both side differences. Asked for 24 x 24, images of 16 x 16 and
        // 32 x 32 both score 16, and the larger area wins; with equal areas too, the earlier
        // record stays.
        long distance = std::labs(record.width - width) + std::labs(record.height - height);
        bool larger = best && record.width * record.height > best->width * best->height;
        if (distance < bestDistance || (distance == bestDistance && larger)) {
            best = &record;
            bestDistance = distance;
        }
    }
    // best is set by now: there is at least one record, and the first one beats the starting
    // distance.
    Picture picture = decodeIconImage(data, *best);
    if (picture.width != width || picture.height != height) {
        picture = scaled(picture, width, height);
    }
    return picture;
}

namespace {

// The palette of an 8-bit bitmap; empty when it is damaged (no colours, too many, or cut short).
std::vector<std::uint32_t> bitmapPalette(std::span<const std::uint8_t> data, std::size_t at) {
    // A 16-bit colour count stands at the given offset, and the 4-byte entries follow it directly,
    // hence at + 2 below.
    ByteReader in(data, at);
    std::size_t colours = in.u16();
    if (!in.ok() || colours == 0 || colours > fmt::kBitmapPaletteMax || !in.has(colours * 4)) {
        return {};
    }
    std::vector<std::uint32_t> palette;
    for (std::size_t i = 0; i < colours; ++i) {
        palette.push_back(readU32(data, at + 2 + i * 4) & 0x00FFFFFF);
    }
    return palette;
}

} // namespace

std::optional<Picture> bitmapPicture(std::span<const std::uint8_t> data, int width, int height) {
    ByteReader in(data);
    std::uint16_t headerSize = in.u16();
    std::uint16_t bitsPerPixel = in.u16();
    int ownWidth = in.u16();
    int ownHeight = in.u16();
    std::uint32_t pixelsOffset = in.u32();
    if (!in.ok() || headerSize < fmt::kBitmapHeaderSize || (bitsPerPixel != 32 && bitsPerPixel != 8) ||
        !sideIsValid(ownWidth) || !sideIsValid(ownHeight) || width < 0 || height < 0) {
        return std::nullopt;
    }
    std::size_t count = static_cast<std::size_t>(ownWidth) * static_cast<std::size_t>(ownHeight);
    ByteReader pixels(data, pixelsOffset);
    // Rows carry no padding: 10 x 4 pixels need 40 bytes at 8 bits and 160 at 32 bits.
    if (pixelsOffset > data.size() || !pixels.has(count * (bitsPerPixel / 8))) {
        return std::nullopt;
    }
    Picture picture;
    picture.width = ownWidth;
    picture.height = ownHeight;
    picture.pixels.reserve(count);
    if (bitsPerPixel == 32) {
        for (std::size_t i = 0; i < count; ++i) {
            picture.pixels.push_back(readU32(data, pixelsOffset + i * 4) & 0x00FFFFFF);
        }
    } else {
        // The palette follows the header at its stated size. A damaged palette comes back empty,
        // so the first pixel's index already fails the test below.
        std::vector<std::uint32_t> palette = bitmapPalette(data, headerSize);
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t index = data[pixelsOffset + i];
            // An index past the palette is damage, not black.
            if (index >= palette.size()) {
                return std::nullopt;
            }
            picture.pixels.push_back(palette[index]);
        }
    }
    width = width ? width : ownWidth;
    height = height ? height : ownHeight;
    if (!sideIsValid(width) || !sideIsValid(height)) {
        return std::nullopt;
    }
    if (width != ownWidth || height != ownHeight) {
        picture = scaled(picture, width, height);
    }
    return picture;
}

// Truncating division keeps each source index below the source side: from 48 to 32 pixels, x = 31
// reads column 31 * 48 / 32 = 46. The transparency list stays empty when the source has none, so a
// bitmap remains a bitmap.
Picture scaled(const Picture& picture, int width, int height) {
    Picture out;
    out.width = width;
    out.height = height;
    for (int y = 0; y < height; ++y) {
        int sourceY = y * picture.height / height;
        for (int x = 0; x < width; ++x) {
            int sourceX = x * picture.width / width;
            out.pixels.push_back(picture.pixel(sourceX, sourceY));
            if (!picture.transparent.empty()) {
                out.transparent.push_back(picture.isTransparent(sourceX, sourceY));
            }
        }
    }
    return out;
}

} // namespace platform::resources
