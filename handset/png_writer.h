// Writing pictures as PNG files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/host/machine.h"
#include "platform/host/result.h"

namespace handset {

/// Writes the picture (0x00RRGGBB pixels) as an 8-bit RGB PNG file. A file that cannot be made
/// or written completely is an error naming the path; a file it made is removed again.
/// The picture (0x00RRGGBB pixels) as the bytes of an 8-bit RGB PNG file.
platform::Result<std::vector<std::uint8_t>> encodePng(const platform::ScreenImage& image);

platform::Status writePng(const std::filesystem::path& path, const platform::ScreenImage& image);

/// Whether path, once its links are followed, names imageDir itself or something inside it.
bool isInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

/// A screenshot of a running image: writePng, refused for a path inside the image folder, which
/// would overwrite the image's own files (its registry store, the device's files).
platform::Status writeScreenshot(const std::filesystem::path& path, const std::filesystem::path& imageDir,
                                 const platform::ScreenImage& image);

} // namespace handset
