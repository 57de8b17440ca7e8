// The device's file system: a folder of the host seen through device paths.
//
// A device path is absolute ("\Windows\norvplus.exe"); forward slashes separate components too,
// a path without a leading separator starts at the root, and empty components are ignored. Each
// component is matched against the host folder without regard to ASCII and Latin-1 case; a
// component that does not exist yet keeps the case it was given, so new files are created as
// named. "." and ".." are resolved on the text of the path before the host is asked, and a path
// whose ".." would climb above the root is refused. A symbolic link inside the image is followed
// only when its target stays inside the image's root.
//
// Storage model. The device has one store, and every folder of the image lives on it.
// GetDiskFreeSpaceEx reports the store's modelled figures, never the host disk's: a total of
// 33554432 bytes and 16777216 free until setStorage gives others (the console's `storage`
// command). The figures are a setting of the simulated hardware, not an accounting: writing,
// copying or deleting files does not move them, and no write is refused for lack of modelled
// space (a full host disk still fails a write with ERROR_DISK_FULL). The free figure is clamped
// to the total, and the free space available to the caller equals the free space of the store.
// The store can be made full (a fault the console injects): while it is, every call that would
// write (creating, truncating or opening a file for writing, writing, copying, moving) fails with
// ERROR_DISK_FULL, and reading goes on as before.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/host/result.h"
#include "platform/host/storage.h"
#include "platform/types.h"

namespace platform::files {

/// How a path's last component may be written: a plain name, or a search pattern with * and ?.
enum class LastComponent { Name, Pattern };

/// The components of a device path after "." and ".." were applied, or the platform's error code.
std::variant<std::vector<std::u16string>, DWORD> parseDevicePath(std::u16string_view devicePath,
                                                                 LastComponent last);

/// Whether a name matches a search pattern's * and ? without regard to case; a trailing ".*"
/// also matches names without an extension, so "*.*" matches every name.
bool matchesPattern(std::u16string_view name, std::u16string_view pattern);

/// Where a device path leads on the host.
struct Lookup {
    DWORD error = 0;            // non-zero when the path cannot be used at all
    std::filesystem::path host; // the host path of the entry, meaningful when error is 0
    bool exists = false;        // whether the entry itself exists (its folder always does)
};

class DeviceFileSystem {
  public:
    explicit DeviceFileSystem(std::filesystem::path root);

    /// The host path a device path names. Components that do not exist keep the given case;
    /// fails for an invalid name, a path above the root or a link leading out of the image.
    platform::Result<std::filesystem::path> resolve(std::u16string_view devicePath) const;
    /// The device path of a host path inside the image, with the host's spelling of each name.
    std::optional<std::u16string> devicePathOf(const std::filesystem::path& hostPath) const;
    const std::filesystem::path& root() const { return m_root; }

    /// Resolves a device path for an API call. Error codes: ERROR_INVALID_NAME for a rejected
    /// name, ERROR_PATH_NOT_FOUND when a folder on the way is missing or the path climbs above
    /// the root, ERROR_ACCESS_DENIED for a link that leads out of the image.
    Lookup lookup(std::u16string_view devicePath) const;
    /// The same for components already parsed; the root when there are none.
    Lookup lookupComponents(std::span<const std::u16string> components) const;
    /// Whether a host path (inside the image) may be used: false for a link leading outside.
    bool staysInside(const std::filesystem::path& hostPath) const;

    void setStorage(std::uint64_t totalBytes, std::uint64_t freeBytes);
    StorageFigures storage() const { return m_storage; }
    void setFull(bool full) { m_full = full; }
    bool full() const { return m_full; }

  private:
    std::filesystem::path m_root;
    std::filesystem::path m_canonicalRoot;
    StorageFigures m_storage{33554432, 16777216};
    bool m_full = false;
};

/// The file system the device's calls use; set by the machine at boot, cleared at shutdown.
void setCurrentFileSystem(DeviceFileSystem* fileSystem);
DeviceFileSystem* currentFileSystem();

} // namespace platform::files
