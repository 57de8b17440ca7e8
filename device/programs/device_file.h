// Whole device files read and written through the platform's file calls, on a device thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace device::programs {

/// The device path a program's command line names: the line without surrounding blanks and quotes.
std::u16string commandLinePath(std::u16string_view commandLine);

/// The file's bytes; nothing when it cannot be opened or read, or is larger than maxBytes.
std::optional<std::vector<std::uint8_t>> readDeviceFile(const std::u16string& path,
                                                        std::uint64_t maxBytes = UINT32_MAX);

/// Creates or replaces the file with the bytes; false when it cannot be written whole.
bool writeDeviceFile(const std::u16string& path, std::span<const std::uint8_t> bytes);

} // namespace device::programs
