/*
 * Makes the running machine fail on demand: registry writes, full storage and program starts. The
 * calls act on the current registry, file system and kernel, and the first two return false when a
 * part they need is absent. The free space to restore is kept as a kernel attachment between
 * calls.
 */
#include "platform/host/faults.h"

#include <optional>

#include "files/file_system.h"
#include "kernel/kernel.h"
#include "registry/store.h"

namespace platform::faults {

namespace {

/// The free space the storage had before it was made full, kept with the machine's kernel.
struct StorageFault {
    std::optional<std::uint64_t> freeBefore;
};

StorageFault& storageFault() {
    return kernel::runningKernel().attachment<StorageFault>([] { return std::make_unique<StorageFault>(); });
}

} // namespace

bool failRegistryWrites(int count) {
    RegistryStore* store = currentRegistry();
    if (!store) {
        return false;
    }
    store->failNextWrites(count);
    return true;
}

bool setStorageFull(bool full) {
    RegistryStore* store = currentRegistry();
    files::DeviceFileSystem* fileSystem = files::currentFileSystem();
    if (!store || !fileSystem) {
        return false;
    }
    store->setStorageFull(full);
    fileSystem->setFull(full);
    StorageFault& fault = storageFault();
    const files::StorageFigures figures = fileSystem->storage();
    if (full) {
        // Only the first of several full calls records the figure; a second would record the zero
        // set below, and the real free space would be lost.
        if (!fault.freeBefore) {
            fault.freeBefore = figures.freeBytes;
        }
        fileSystem->setStorage(figures.totalBytes, 0);
    } else if (fault.freeBefore) {
        fileSystem->setStorage(figures.totalBytes, *fault.freeBefore);
        fault.freeBefore.reset();
    }
    return true;
}

void setStartFails(std::u16string_view pathOrName, bool fails) {
    kernel::runningKernel().setStartFails(pathOrName, fails);
}

} // namespace platform::faults
