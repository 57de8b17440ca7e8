// Folder searches: FindFirstFile, FindNextFile and FindClose.
#include <algorithm>
#include <vector>

#include "files/host_support.h"
#include "kernel/object.h"
#include "platform/files.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"

namespace platform::files {

namespace fs = std::filesystem;

namespace {

/// A search's results, taken when it starts: later changes to the folder do not reach a search
/// already under way, and the order is the same on every host.
class FindObject : public kernel::KernelObject {
  public:
    explicit FindObject(std::vector<WIN32_FIND_DATA> entries) : m_entries(std::move(entries)) {}

    /// The next result, or null at the end.
    const WIN32_FIND_DATA* next() { return m_next < m_entries.size() ? &m_entries[m_next++] : nullptr; }

  private:
    std::vector<WIN32_FIND_DATA> m_entries;
    std::size_t m_next = 0;
};

// A host name that the device could not name back (one with a character the device rejects, a
// wildcard, bytes that are not UTF-8, or too long for the result) is left out of searches.
bool isDeviceName(std::u16string_view name) {
    if (name.empty() || name.size() >= MAX_PATH) {
        return false;
    }
    auto parsed = parseDevicePath(name, LastComponent::Name);
    auto* components = std::get_if<std::vector<std::u16string>>(&parsed);
    return components && components->size() == 1 && (*components)[0] == name;
}

std::optional<WIN32_FIND_DATA> describe(const DeviceFileSystem& fileSystem, const fs::path& host,
                                        std::u16string_view name) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(host, error)) && !fileSystem.staysInside(host)) {
        return std::nullopt;
    }
    fs::file_status status = fs::status(host, error);
    if (error || !fs::exists(status)) {
        return std::nullopt; // a dangling link
    }
    WIN32_FIND_DATA data{};
    data.dwFileAttributes = attributesOf(status);
    fs::file_time_type written = fs::last_write_time(host, error);
    if (!error) {
        // The host keeps no creation time that the standard library can read, so all three
        // times are the time of the last write.
        // FIXME: files written through the device carry the host's time of writing, not the
        // device clock's.
        data.ftLastWriteTime = fileTimeOf(written);
        data.ftCreationTime = data.ftLastWriteTime;
        data.ftLastAccessTime = data.ftLastWriteTime;
    }
    if (fs::is_regular_file(status)) {
        std::uintmax_t size = fs::file_size(host, error);
        if (!error) {
            data.nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(size) >> 32);
            data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        }
    }
    std::copy(name.begin(), name.end(), data.cFileName);
    data.cFileName[name.size()] = 0;
    return data;
}

HANDLE failFind(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

} // namespace

} // namespace platform::files

using namespace platform::files;

HANDLE FindFirstFile(LPCWSTR pattern, LPWIN32_FIND_DATA findData) {
    if (!findData) {
        return failFind(ERROR_INVALID_PARAMETER);
    }
    DeviceFileSystem* fileSystem = currentFileSystem();
    std::u16string_view text = platform::view(pattern);
    if (!fileSystem || text.empty()) {
        return failFind(ERROR_PATH_NOT_FOUND);
    }
    auto parsed = parseDevicePath(text, LastComponent::Pattern);
    if (auto* error = std::get_if<DWORD>(&parsed)) {
        return failFind(*error);
    }
    auto& components = std::get<std::vector<std::u16string>>(parsed);
    if (components.empty()) {
        return failFind(ERROR_FILE_NOT_FOUND); // the root has no entry of its own to find
    }
    std::u16string namePattern = components.back();
    components.pop_back();
    Lookup folder = fileSystem->lookupComponents(components);
    if (folder.error != 0) {
        return failFind(folder.error);
    }
    std::error_code error;
    if (!folder.exists || !fs::is_directory(folder.host, error)) {
        return failFind(ERROR_PATH_NOT_FOUND);
    }

    struct Found {
        std::u16string folded;
        std::u16string name;
        WIN32_FIND_DATA data;
    };
    std::vector<Found> found;
    fs::directory_iterator it(folder.host, error);
    if (error) {
        return failFind(errorFromCode(error));
    }
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string hostName = it->path().filename().string();
        std::u16string name = platform::fromUtf8(hostName);
        if (platform::toUtf8(name) != hostName || !isDeviceName(name) || !matchesPattern(name, namePattern)) {
            continue;
        }
        if (std::optional<WIN32_FIND_DATA> data = describe(*fileSystem, it->path(), name)) {
            found.push_back(Found{platform::foldCase(name), name, *data});
        }
    }
    if (found.empty()) {
        return failFind(ERROR_FILE_NOT_FOUND);
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
    });
    std::vector<WIN32_FIND_DATA> entries;
    entries.reserve(found.size());
    for (const Found& entry : found) {
        entries.push_back(entry.data);
    }
    auto search = std::make_shared<FindObject>(std::move(entries));
    *findData = *search->next();
    HANDLE handle = platform::kernel::insertHandle(std::move(search));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA findData) {
    auto search = platform::kernel::lookupHandleAs<FindObject>(find);
    if (!search) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const WIN32_FIND_DATA* next = search->next();
    if (!next) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *findData = *next;
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    if (!platform::kernel::lookupHandleAs<FindObject>(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    platform::kernel::removeHandle(find);
    return TRUE;
}
