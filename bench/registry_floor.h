// The floor under a virtual day of the resident program: the registry reads and writes of its
// status cycles done straight on SQLite, in the store's file layout, journal mode and grouping,
// with nothing of the device around them.
#pragma once

#include <cstdint>
#include <filesystem>

namespace bench {

struct FloorResult {
    double hostSeconds = 0;
    std::uint64_t commits = 0;
};

/// Makes a store in folder and runs cycles status cycles on it: three value reads, five value
/// writes of the values a steady handset publishes, one commit.
FloorResult runRegistryFloor(const std::filesystem::path& folder, std::uint64_t cycles);

} // namespace bench
