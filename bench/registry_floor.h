// The floor under a virtual day of the resident program (and of the whole handset, with the Today
// item's refresh reads): the registry reads and writes of its status cycles done straight on
// SQLite, in the store's file layout, journal mode and grouping, with nothing of the device around
// them.
#pragma once

#include <cstdint>
#include <filesystem>

namespace bench {

struct FloorResult {
    double hostSeconds = 0;
    std::uint64_t commits = 0;
};

/// What each cycle of the floor does besides the resident program's status cycle.
enum class FloorWork {
    ResidentProgram,
    /// The Today item's refresh too (one per status cycle, both every 2 s): the sixteen value reads
    /// of its query (the main key's, a phone profile's name, a divert profile's name and numbers).
    WithTodayItem,
};

/// Makes a store in folder and runs cycles status cycles on it: three value reads, five value
/// writes of the values a steady handset publishes, one commit.
FloorResult runRegistryFloor(const std::filesystem::path& folder, std::uint64_t cycles,
                             FloorWork work = FloorWork::ResidentProgram);

} // namespace bench
