/*
 * Encodes a screen image as an RGB PNG in memory and writes it to a file, with a guard that keeps
 * screenshots out of the image folder. The picture is encoded completely before the file is
 * opened, so an encoding failure leaves an existing file untouched. libpng reports errors by a
 * long jump, which is confined to one function working on buffers that its caller owns.
 */
#include "handset/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace handset {

namespace {

// A plain array, so the error callback can fill it without allocating. An empty message makes
// encodePng use its own general text.
struct PngFailure {
    char message[256] = {};
};

// libpng requires that an error handler does not return, so this jumps back to the setjmp in
// encode. Messages longer than 255 characters are cut.
void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped; without a handler libpng would print them to stderr.
void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void onPngFlush(png_structp) {}

/// The libpng part: only C objects live here, as an error returns through longjmp. Returns false
/// with failure filled in on an error.
bool encode(std::vector<std::uint8_t>& out, const platform::ScreenImage& image,
            const std::vector<png_bytep>& rows, PngFailure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    if (!png) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    // Reached a second time, with a nonzero value, when a libpng call below fails. The pointers
    // png and info are not changed after this point, so they still hold valid values for the
    // clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, onPngWrite, onPngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

platform::Result<std::vector<std::uint8_t>> encodePng(const platform::ScreenImage& image) {
    // The exact pixel count matters because the loops below trust it: every row pointer must have
    // width * 3 bytes behind it.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        return platform::Error{"no picture to write"};
    }
    std::vector<png_byte> bytes(image.pixels.size() * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x00FF8040 becomes the
        // bytes FF 80 40. The top byte is ignored.
        const std::uint32_t pixel = image.pixels[i];
        bytes[i * 3] = static_cast<png_byte>((pixel >> 16) & 0xff);
        bytes[i * 3 + 1] = static_cast<png_byte>((pixel >> 8) & 0xff);
        bytes[i * 3 + 2] = static_cast<png_byte>(pixel & 0xff);
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        // At a width of 240, row 2 starts at byte 1440. The rows point into bytes, which must not
        // be resized until encode is done.
        rows[static_cast<std::size_t>(y)] = bytes.data() + static_cast<std::size_t>(y) * image.width * 3;
    }
    std::vector<std::uint8_t> encoded;
    PngFailure failure;
    if (!encode(encoded, image, rows, failure)) {
        return platform::Error{failure.message[0] ? failure.message : "cannot encode the picture"};
    }
    return encoded;
}

platform::Status writePng(const std::filesystem::path& path, const platform::ScreenImage& image) {
    const std::string name = path.string();
    auto encoded = encodePng(image);
    if (!encoded) {
        return platform::Error{name + ": " + encoded.error()};
    }
    // Only a file this call made is removed after a failure; an existing file or a device stays.
    std::error_code statusError;
    // Must be asked before fopen, which creates the file. symlink_status does not follow links, so
    // a link without a target counts as existing too.
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(path, statusError));
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) {
        return platform::Error{name + ": cannot write the file: " + std::strerror(errno)};
    }
    const std::vector<std::uint8_t>& data = encoded.value();
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // errno is saved at once, since fclose may overwrite it.
    int writeError = written ? 0 : errno;
    // fclose writes out what is still buffered, so a full disk may show only here.
    bool closed = std::fclose(file) == 0;
    int closeError = closed ? 0 : errno;
    if (!written || !closed) {
        std::error_code ignored;
        if (!existed && std::filesystem::is_regular_file(path, ignored)) {
            std::filesystem::remove(path, ignored);
        }
        std::string why = writeError != 0 ? std::strerror(writeError) : std::strerror(closeError);
        return platform::Error{name + ": cannot write the file: " + why};
    }
    return platform::Ok{};
}

namespace {

namespace fs = std::filesystem;

/// The path with its links followed, as far as they exist. A link whose target does not exist
/// yet still names where a write through it would land, so it is followed by hand.
fs::path resolved(fs::path path) {
    std::error_code error;
    path = fs::absolute(path, error);
    constexpr int kMaxLinks = 40;
    // The bound ends the loop when links point at each other in a circle.
    for (int i = 0; i < kMaxLinks && fs::is_symlink(fs::symlink_status(path, error)); ++i) {
        fs::path target = fs::read_symlink(path, error);
        if (error) {
            break;
        }
        // A relative target counts from the folder that holds the link, not from the current
        // folder.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

} // namespace

bool isInsideFolder(const fs::path& path, const fs::path& folder) {
    const fs::path target = resolved(path);
    const fs::path root = resolved(folder);
    auto rootEnd = root.end();
    // A trailing separator leaves an empty last element that names no folder of its own.
    if (!root.empty() && root.filename().empty()) {
        --rootEnd;
    }
    // Compares whole path elements, so /data/image2 is not inside /data/image. The folder itself
    // counts as inside, and a target shorter than the root does not, as the root's elements are
    // then not used up.
    auto [rootAt, targetAt] = std::mismatch(root.begin(), rootEnd, target.begin(), target.end());
    return rootAt == rootEnd;
}

platform::Status writeScreenshot(const fs::path& path, const fs::path& imageDir,
                                 const platform::ScreenImage& image) {
    if (isInsideFolder(path, imageDir)) {
        return platform::Error{path.string() + ": a screenshot cannot be written inside the image folder " +
                               imageDir.string()};
    }
    return writePng(path, image);
}

} // namespace handset
