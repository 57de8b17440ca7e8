// Checks a program or library file before the host's loader maps it: a file cut short or
// damaged would otherwise crash the whole handset when a segment past its end is touched.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform::kernel {

/// Why the bytes of a module file cannot be loaded, or nothing when they can: an ELF shared object
/// of this host's class, byte order and machine, whose program headers, loaded segments, dynamic
/// section and section headers all lie inside the file.
std::optional<std::string> moduleFileProblem(std::span<const std::uint8_t> bytes);

} // namespace platform::kernel
