// Finds the resource blob of a module file without loading it: a bounded reader of the file's
// ELF64 dynamic symbol table. Reading a file's icons must never run any of its code, so the file
// is only read, never mapped or opened as a library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace platform::resources {

/// Files larger than this are not read for their resources.
inline constexpr std::uintmax_t kMaxModuleFileSize = 64u << 20;

/// A copy of the bytes of the file's exported ModuleResources; empty when the file has none, and
/// nothing when it is not a readable little-endian ELF64 file or its tables are damaged.
std::optional<std::vector<std::uint8_t>> readModuleFileResources(const std::filesystem::path& file);
/// The same over a file's bytes already in memory.
std::optional<std::vector<std::uint8_t>> moduleResourcesOfImage(std::span<const std::uint8_t> image);

} // namespace platform::resources
