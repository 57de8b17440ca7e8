/*
 * Translates host results into device terms for the file calls: errno values and std::error_code
 * become platform error codes, and file status and times become attributes and FILETIME values.
 * The lookup and full-store checks ask for the current file system on each call and set the last
 * error themselves, so a caller can return its own failure value straight away. Tracing goes to
 * the running kernel's events and is skipped when no kernel runs.
 */
#include "files/host_support.h"

#include <cerrno>
#include <chrono>

#include "kernel/kernel.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"

namespace platform::files {

namespace fs = std::filesystem;

DWORD errorFromErrno(int hostErrno) {
    switch (hostErrno) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EIO:
        return ERROR_WRITE_FAULT;
    default:
        // EACCES, EPERM, EISDIR, EROFS, EBUSY, ELOOP, EXDEV and the rest: the host refused.
        return ERROR_ACCESS_DENIED;
    }
}

DWORD errorFromCode(const std::error_code& error) {
    if (!error) {
        return ERROR_SUCCESS;
    }
    // Values in these two categories are read as errno numbers; a number from another category
    // would mean something else, so it falls through to the general refusal.
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
        return errorFromErrno(error.value());
    }
    return ERROR_ACCESS_DENIED;
}

bool isReadOnly(const fs::file_status& status) {
    return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

DWORD attributesOf(const fs::file_status& status) {
    if (fs::is_directory(status)) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    return isReadOnly(status) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

FILETIME fileTimeOf(fs::file_time_type time) {
    // Seconds from 1601-01-01 to 1970-01-01.
    constexpr std::int64_t kEpochDifferenceS = 11644473600;
    auto sinceUnix = fs::file_time_type::clock::to_sys(time).time_since_epoch();
    // One tick is 100 ns, hence the division by 100 and the factor 10000000 per second. Unix time
    // 0 gives 116444736000000000.
    std::int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceUnix).count() / 100 +
                         kEpochDifferenceS * 10000000;
    if (ticks < 0) {
        ticks = 0;
    }
    auto value = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

// Success does not mean that the entry exists: only found.error is tested here, and exists is left
// for the caller to check.
std::optional<Lookup> lookupForCall(LPCWSTR devicePath) {
    DeviceFileSystem* fileSystem = currentFileSystem();
    std::u16string_view path = view(devicePath);
    if (!fileSystem || path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    Lookup found = fileSystem->lookup(path);
    if (found.error != 0) {
        SetLastError(found.error);
        return std::nullopt;
    }
    return found;
}

bool refusesWrites() {
    DeviceFileSystem* fileSystem = currentFileSystem();
    // Without a file system this answers false and leaves the last error alone.
    if (fileSystem && fileSystem->full()) {
        SetLastError(ERROR_DISK_FULL);
        return true;
    }
    return false;
}

void traceFiles(std::string_view what, LPCWSTR path, LPCWSTR other) {
    kernel::Kernel* running = kernel::currentKernel();
    if (!running || !running->events().traces(TraceArea::Files)) {
        return;
    }
    std::string line(what);
    line += " " + platform::quoted(toUtf8(view(path)));
    if (other) {
        line += " " + platform::quoted(toUtf8(view(other)));
    }
    running->events().trace(TraceArea::Files, line);
}

} // namespace platform::files
