// Open files: CreateFile and the calls on the handles it returns.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "files/host_support.h"
#include "kernel/object.h"
#include "platform/files.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"

namespace platform::files {

namespace fs = std::filesystem;

namespace {

/// An open host file descriptor, closed when the owner goes.
class UniqueFd {
  public:
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd& operator=(UniqueFd&&) = delete;

    int get() const { return m_fd; }

  private:
    int m_fd;
};

/// An open file of the device. The access rights are the ones the handle was opened with; the
/// host descriptor may allow more (a truncating open needs write access on the host even for a
/// handle that may only read), so every call checks the handle's own rights.
class FileObject : public kernel::KernelObject {
  public:
    FileObject(UniqueFd fd, DWORD access) : m_fd(std::move(fd)), m_access(access) {}

    int fd() const { return m_fd.get(); }
    bool canRead() const { return (m_access & GENERIC_READ) != 0; }
    bool canWrite() const { return (m_access & GENERIC_WRITE) != 0; }
    std::uint64_t position = 0;

  private:
    UniqueFd m_fd;
    DWORD m_access;
};

// The largest file position the host's offsets can hold.
constexpr std::uint64_t kMaxPosition = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

std::shared_ptr<FileObject> fileOrFail(HANDLE file) {
    auto object = kernel::lookupHandleAs<FileObject>(file);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return object;
}

enum class Access { Read, Write };

/// The file a handle names when it was opened for that access; null, with the last error set,
/// when the handle is no file or the file was opened without that access.
std::shared_ptr<FileObject> fileOpenedFor(HANDLE file, Access access) {
    auto object = fileOrFail(file);
    if (!object) {
        return nullptr;
    }
    if (!(access == Access::Read ? object->canRead() : object->canWrite())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return object;
}

/// The file a ReadFile or WriteFile works on, after clearing its count of bytes done: null, with
/// the last error set, when fileOpenedFor refuses it or bytes are asked for without a buffer.
std::shared_ptr<FileObject> fileForTransfer(HANDLE file, Access access, const void* buffer, DWORD size,
                                            LPDWORD done) {
    if (done) {
        *done = 0;
    }
    auto object = fileOpenedFor(file, access);
    if (!object) {
        return nullptr;
    }
    if (!buffer && size > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return object;
}

std::optional<std::uint64_t> hostFileSize(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        SetLastError(errorFromErrno(errno));
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

HANDLE failCreate(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

} // namespace

} // namespace platform::files

using namespace platform::files;

HANDLE CreateFile(LPCWSTR fileName, DWORD access, DWORD /*shareMode*/, LPSECURITY_ATTRIBUTES /*attributes*/,
                  DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE /*templateFile*/) {
    // FIXME: share modes are not enforced; every open may share with every other.
    if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING) {
        return failCreate(ERROR_INVALID_PARAMETER);
    }
    bool wantsWrite = (access & GENERIC_WRITE) != 0;
    if (creationDisposition == TRUNCATE_EXISTING && !wantsWrite) {
        return failCreate(ERROR_INVALID_PARAMETER);
    }
    std::optional<Lookup> found = lookupForCall(fileName);
    if (!found) {
        return INVALID_HANDLE_VALUE;
    }
    std::error_code error;
    fs::file_status status = fs::status(found->host, error);
    bool exists = found->exists;
    if (exists && !fs::is_regular_file(status)) {
        // Folders, and anything else the host may keep in the image, cannot be opened as files.
        return failCreate(ERROR_ACCESS_DENIED);
    }
    bool truncates =
        exists && (creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING);
    // Checked here rather than left to the host, which lets a privileged user write anyway.
    if (exists && isReadOnly(status) && (wantsWrite || truncates)) {
        return failCreate(ERROR_ACCESS_DENIED);
    }

    int flags = O_CLOEXEC;
    switch (creationDisposition) {
    case CREATE_NEW:
        if (exists) {
            return failCreate(ERROR_FILE_EXISTS);
        }
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        if (!exists) {
            return failCreate(ERROR_FILE_NOT_FOUND);
        }
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        if (!exists) {
            return failCreate(ERROR_FILE_NOT_FOUND);
        }
        flags |= O_TRUNC;
        break;
    }
    flags |= (wantsWrite || (flags & O_TRUNC) != 0) ? O_RDWR : O_RDONLY;
    // A full store refuses before the host is asked, so an existing file is never emptied.
    bool creates = !exists && (flags & O_CREAT) != 0;
    if ((wantsWrite || creates || truncates) && refusesWrites()) {
        return INVALID_HANDLE_VALUE;
    }

    UniqueFd fd(::open(found->host.c_str(), flags, 0666));
    if (fd.get() < 0) {
        return failCreate(errorFromErrno(errno));
    }
    if (!exists && (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        // The new file is read-only for later opens; this handle keeps the rights it asked for.
        struct stat info {};
        if (::fstat(fd.get(), &info) == 0) {
            ::fchmod(fd.get(), info.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH));
        }
    }
    HANDLE handle = platform::kernel::insertHandle(std::make_shared<FileObject>(std::move(fd), access));
    bool replaced = exists && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
    traceFiles(wantsWrite ? ((access & GENERIC_READ) != 0 ? "open read write" : "open write") : "open read",
               fileName);
    SetLastError(replaced ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPVOID /*overlapped*/) {
    auto object = fileForTransfer(file, Access::Read, buffer, bytesToRead, bytesRead);
    if (!object) {
        return FALSE;
    }
    auto* bytes = static_cast<char*>(buffer);
    DWORD total = 0;
    while (total < bytesToRead) {
        ssize_t count = ::pread(object->fd(), bytes + total, bytesToRead - total,
                                static_cast<off_t>(object->position + total));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            SetLastError(errno == EISDIR ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
            return FALSE;
        }
        if (count == 0) {
            break; // the end of the file: a short read that still succeeds
        }
        total += static_cast<DWORD>(count);
    }
    object->position += total;
    if (bytesRead) {
        *bytesRead = total;
    }
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPVOID /*overlapped*/) {
    auto object = fileForTransfer(file, Access::Write, buffer, bytesToWrite, bytesWritten);
    if (!object) {
        return FALSE;
    }
    if (object->position + bytesToWrite > kMaxPosition) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    if (bytesToWrite > 0 && refusesWrites()) {
        return FALSE;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD total = 0;
    BOOL result = TRUE;
    while (total < bytesToWrite) {
        ssize_t count = ::pwrite(object->fd(), bytes + total, bytesToWrite - total,
                                 static_cast<off_t>(object->position + total));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            DWORD code = count < 0 ? errorFromErrno(errno) : ERROR_WRITE_FAULT;
            SetLastError(code == ERROR_DISK_FULL ? code : ERROR_WRITE_FAULT);
            result = FALSE;
            break;
        }
        total += static_cast<DWORD>(count);
    }
    // What reached the file counts even when the rest failed, as the byte count tells.
    object->position += total;
    if (bytesWritten) {
        *bytesWritten = total;
    }
    return result;
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
    auto object = fileOrFail(file);
    if (!object) {
        return INVALID_FILE_SIZE;
    }
    std::optional<std::uint64_t> size = hostFileSize(object->fd());
    if (!size) {
        return INVALID_FILE_SIZE;
    }
    if (fileSizeHigh) {
        *fileSizeHigh = static_cast<DWORD>(*size >> 32);
    }
    // A size whose low part is 0xFFFFFFFF is told from a failure by the cleared last error.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(*size & 0xFFFFFFFFu);
}

DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD moveMethod) {
    auto object = fileOrFail(file);
    if (!object) {
        return INVALID_SET_FILE_POINTER;
    }
    std::int64_t move = distance;
    if (distanceHigh) {
        std::uint64_t bits = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh)) << 32) |
                             static_cast<std::uint32_t>(distance);
        move = static_cast<std::int64_t>(bits);
    }
    std::int64_t base = 0;
    switch (moveMethod) {
    case FILE_BEGIN:
        break;
    case FILE_CURRENT:
        base = static_cast<std::int64_t>(object->position);
        break;
    case FILE_END: {
        std::optional<std::uint64_t> size = hostFileSize(object->fd());
        if (!size) {
            return INVALID_SET_FILE_POINTER;
        }
        base = static_cast<std::int64_t>(*size);
        break;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    std::int64_t target = 0;
    bool overflow = __builtin_add_overflow(base, move, &target);
    // Without a high part the caller can only see a 32-bit position, so a larger one is refused
    // rather than reported truncated.
    if (overflow || target < 0 || (!distanceHigh && target > 0xFFFFFFFE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    object->position = static_cast<std::uint64_t>(target);
    if (distanceHigh) {
        *distanceHigh = static_cast<LONG>(object->position >> 32);
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(object->position & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE file) {
    auto object = fileOpenedFor(file, Access::Write);
    if (!object) {
        return FALSE;
    }
    // Cutting a file short frees room; making it longer takes room a full store does not have.
    struct stat status {};
    if (::fstat(object->fd(), &status) == 0 &&
        object->position > static_cast<std::uint64_t>(status.st_size) && refusesWrites()) {
        return FALSE;
    }
    if (object->position > kMaxPosition ||
        ::ftruncate(object->fd(), static_cast<off_t>(object->position)) != 0) {
        SetLastError(object->position > kMaxPosition ? ERROR_DISK_FULL : errorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    auto object = fileOpenedFor(file, Access::Write);
    if (!object) {
        return FALSE;
    }
    if (::fsync(object->fd()) != 0) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}
