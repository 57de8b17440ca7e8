// Calls on entries by name: attributes, delete, copy, move, folders and free space.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

#include "files/host_support.h"
#include "platform/files.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"

namespace platform::files {

namespace fs = std::filesystem;

namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool isInside(const fs::path& path, const fs::path& folder) {
    fs::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// Renames without replacing an entry that appeared meanwhile; a host file system that cannot
// promise that gets a plain rename, the check before the call having been made already.
int renameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A host name for a copy in progress, next to its target so that the final rename stays on one
// host file system. No other device thread runs while the copy is made, so the device never
// lists it.
fs::path temporaryBeside(const fs::path& target) {
    std::error_code error;
    for (int attempt = 0;; ++attempt) {
        fs::path candidate = target.parent_path() / (".copy-" + std::to_string(attempt) + ".tmp");
        // A folder the host will not list ends the hunt too: the copy into it fails and says why.
        if (fs::symlink_status(candidate, error).type() == fs::file_type::not_found || error) {
            return candidate;
        }
    }
}

} // namespace

} // namespace platform::files

using namespace platform::files;

DWORD GetFileAttributes(LPCWSTR fileName) {
    std::optional<Lookup> found = lookupForCall(fileName);
    if (!found) {
        return INVALID_FILE_ATTRIBUTES;
    }
    if (!found->exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::error_code error;
    return attributesOf(fs::status(found->host, error));
}

BOOL SetFileAttributes(LPCWSTR fileName, DWORD attributes) {
    std::optional<Lookup> found = lookupForCall(fileName);
    if (!found) {
        return FALSE;
    }
    if (!found->exists) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    std::error_code error;
    fs::file_status status = fs::status(found->host, error);
    if (fs::is_directory(status)) {
        return TRUE; // folders keep no attributes that the host could hold
    }
    // Only the read-only flag has a host counterpart (the write permission); hidden, system and
    // archive flags are accepted and not kept.
    fs::perms writable = fs::perms::owner_write;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        fs::permissions(found->host,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, error);
    } else {
        fs::permissions(found->host, writable, fs::perm_options::add, error);
    }
    return error ? fail(errorFromCode(error)) : TRUE;
}

BOOL DeleteFile(LPCWSTR fileName) {
    // FIXME: an open file can be deleted; the device would refuse while a handle is open.
    std::optional<Lookup> found = lookupForCall(fileName);
    if (!found) {
        return FALSE;
    }
    std::error_code error;
    bool isLink = fs::is_symlink(fs::symlink_status(found->host, error));
    if (!found->exists && !isLink) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    fs::file_status status = fs::status(found->host, error);
    if (fs::is_directory(status)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    if (found->exists && isReadOnly(status)) {
        return fail(ERROR_ACCESS_DENIED);
    }
    // A link is removed itself, never its target.
    fs::remove(found->host, error);
    if (error) {
        return fail(errorFromCode(error));
    }
    traceFiles("delete", fileName);
    return TRUE;
}

BOOL CopyFile(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
    std::optional<Lookup> source = lookupForCall(existingFileName);
    if (!source) {
        return FALSE;
    }
    if (!source->exists) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    std::error_code error;
    if (!fs::is_regular_file(fs::status(source->host, error))) {
        return fail(ERROR_ACCESS_DENIED);
    }
    std::optional<Lookup> target = lookupForCall(newFileName);
    if (!target) {
        return FALSE;
    }
    if (target->exists) {
        if (failIfExists) {
            return fail(ERROR_FILE_EXISTS);
        }
        fs::file_status status = fs::status(target->host, error);
        // Copying a file onto itself would empty it before reading it; the device refuses it.
        if (!fs::is_regular_file(status) || isReadOnly(status) ||
            fs::equivalent(source->host, target->host, error)) {
            return fail(ERROR_ACCESS_DENIED);
        }
    }
    if (refusesWrites()) {
        return FALSE;
    }
    // The copy is made aside and renamed into place, so a failed copy leaves any old target whole.
    fs::path temporary = temporaryBeside(target->host);
    fs::copy_file(source->host, temporary, error);
    if (!error) {
        fs::last_write_time(temporary, fs::last_write_time(source->host, error), error);
    }
    if (!error) {
        fs::rename(temporary, target->host, error);
    }
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return fail(errorFromCode(error) == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND
                                                                 : errorFromCode(error));
    }
    traceFiles("copy", existingFileName, newFileName);
    return TRUE;
}

BOOL MoveFile(LPCWSTR existingFileName, LPCWSTR newFileName) {
    std::optional<Lookup> source = lookupForCall(existingFileName);
    if (!source) {
        return FALSE;
    }
    if (!source->exists) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    DeviceFileSystem* fileSystem = currentFileSystem();
    if (source->host == fileSystem->root()) {
        return fail(ERROR_ACCESS_DENIED);
    }
    std::optional<Lookup> target = lookupForCall(newFileName);
    if (!target) {
        return FALSE;
    }
    if (refusesWrites()) {
        return FALSE;
    }
    std::error_code error;
    fs::path destination = target->host;
    if (target->exists) {
        if (!fs::equivalent(source->host, target->host, error)) {
            return fail(ERROR_ALREADY_EXISTS);
        }
        // The same entry under another spelling: a change of case, which keeps the new spelling.
        auto parsed = parseDevicePath(platform::view(newFileName), LastComponent::Name);
        const auto& components = std::get<std::vector<std::u16string>>(parsed);
        destination = target->host.parent_path() / platform::toUtf8(components.back());
        if (destination == source->host) {
            return TRUE;
        }
        if (std::rename(source->host.c_str(), destination.c_str()) != 0) {
            return fail(errorFromErrno(errno));
        }
        traceFiles("move", existingFileName, newFileName);
        return TRUE;
    }
    if (isInside(destination, source->host)) {
        return fail(ERROR_ACCESS_DENIED); // a folder cannot move into itself
    }
    if (int hostErrno = renameNoReplace(source->host, destination); hostErrno != 0) {
        return fail(hostErrno == EEXIST ? ERROR_ALREADY_EXISTS : errorFromErrno(hostErrno));
    }
    traceFiles("move", existingFileName, newFileName);
    return TRUE;
}

BOOL CreateDirectory(LPCWSTR pathName, LPSECURITY_ATTRIBUTES /*attributes*/) {
    std::optional<Lookup> found = lookupForCall(pathName);
    if (!found) {
        return FALSE;
    }
    if (found->exists) {
        return fail(ERROR_ALREADY_EXISTS);
    }
    if (refusesWrites()) {
        return FALSE;
    }
    std::error_code error;
    if (!fs::create_directory(found->host, error)) {
        return fail(error ? errorFromCode(error) : ERROR_ALREADY_EXISTS);
    }
    return TRUE;
}

BOOL RemoveDirectory(LPCWSTR pathName) {
    std::optional<Lookup> found = lookupForCall(pathName);
    if (!found) {
        return FALSE;
    }
    if (!found->exists) {
        return fail(ERROR_FILE_NOT_FOUND);
    }
    if (found->host == currentFileSystem()->root()) {
        return fail(ERROR_ACCESS_DENIED);
    }
    std::error_code error;
    // A link to a folder is not a folder of its own; removing it goes through DeleteFile.
    if (!fs::is_directory(fs::symlink_status(found->host, error))) {
        return fail(ERROR_DIRECTORY);
    }
    if (!fs::is_empty(found->host, error)) {
        return fail(error ? errorFromCode(error) : ERROR_DIR_NOT_EMPTY);
    }
    fs::remove(found->host, error);
    return error ? fail(errorFromCode(error)) : TRUE;
}

BOOL GetDiskFreeSpaceEx(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                        PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes) {
    DeviceFileSystem* fileSystem = currentFileSystem();
    if (!fileSystem) {
        return fail(ERROR_PATH_NOT_FOUND);
    }
    // Without a folder the call asks about the root's store, the only one there is. The root itself
    // is the image's folder, always there, so it needs no look-up on the host either.
    std::u16string_view directory = platform::view(directoryName);
    if (!directory.empty() && directory != u"\\") {
        std::optional<Lookup> found = lookupForCall(directoryName);
        if (!found) {
            return FALSE;
        }
        std::error_code error;
        if (!found->exists) {
            return fail(ERROR_PATH_NOT_FOUND);
        }
        if (!fs::is_directory(fs::status(found->host, error))) {
            return fail(ERROR_DIRECTORY);
        }
    }
    StorageFigures figures = fileSystem->storage();
    if (freeBytesAvailableToCaller) {
        freeBytesAvailableToCaller->QuadPart = figures.freeBytes;
    }
    if (totalNumberOfBytes) {
        totalNumberOfBytes->QuadPart = figures.totalBytes;
    }
    if (totalNumberOfFreeBytes) {
        totalNumberOfFreeBytes->QuadPart = figures.freeBytes;
    }
    return TRUE;
}
