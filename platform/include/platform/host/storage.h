// The device's storage figures as the host sets them: the size and free space of the object store
// that the free-space calls report. Nothing on the device allocates from them.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/types.h"

namespace platform::files {

struct StorageFigures {
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
};

/// Sets the running machine's storage; free is clamped to the total. False when the machine has
/// no file system. Call it on the device's side (inside Machine::execute).
PLATFORM_API bool setStorage(std::uint64_t totalBytes, std::uint64_t freeBytes);
/// The running machine's storage; nothing without a file system.
PLATFORM_API std::optional<StorageFigures> storage();

} // namespace platform::files
