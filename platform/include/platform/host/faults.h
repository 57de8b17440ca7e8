// Faults a test or the console injects into a running device, to see how programs behave when the
// store, the storage or a program start fails. Call these on the device's side (inside
// Machine::execute); each acts on the machine it runs for and lasts until that machine ends.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace platform::faults {

/// The next count registry writes (sets, deletes, key creations) fail with ERROR_CANTWRITE.
/// Returns false when the machine has no registry store.
PLATFORM_API bool failRegistryWrites(int count);

/// While full, the registry store refuses every write with ERROR_DISK_FULL, as it does when the
/// host's disk has no room for it, so do the device's file calls that would write (reads go on),
/// and the free space of the storage reads 0; turned off, the free space is what it was before. Returns false
/// when the machine has no store or file system.
PLATFORM_API bool setStorageFull(bool full);

/// While set, starting the program (a device path, or a bare name searched as the create-process
/// call searches it) fails with ERROR_NOT_ENOUGH_MEMORY and a `start failed` event line.
PLATFORM_API void setStartFails(std::u16string_view pathOrName, bool fails);

} // namespace platform::faults
