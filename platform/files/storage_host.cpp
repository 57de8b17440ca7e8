/*
 * Passes storage totals from the host to the current device file system and reads its figures
 * back, answering false or nullopt when there is no current file system.
 */
#include "files/file_system.h"
#include "platform/host/storage.h"

namespace platform::files {

bool setStorage(std::uint64_t totalBytes, std::uint64_t freeBytes) {
    DeviceFileSystem* fileSystem = currentFileSystem();
    if (!fileSystem) {
        return false;
    }
    fileSystem->setStorage(totalBytes, freeBytes);
    return true;
}

std::optional<StorageFigures> storage() {
    const DeviceFileSystem* fileSystem = currentFileSystem();
    if (!fileSystem) {
        return std::nullopt;
    }
    return fileSystem->storage();
}

} // namespace platform::files
