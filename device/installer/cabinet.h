// Reading a cabinet archive held in memory. The archive is read whole and every file in it is
// decompressed and checked against the archive's checksums before anything is returned, so a
// damaged, truncated or foreign file is refused as a whole, never half read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/host/result.h"

namespace device::installer {

struct CabinetEntry {
    std::string name; // as stored in the archive (UTF-8)
    std::vector<std::uint8_t> bytes;
};

/// The entries of the archive in the order it stores them, or why it cannot be read.
platform::Result<std::vector<CabinetEntry>> readCabinet(std::span<const std::uint8_t> archive);

} // namespace device::installer
