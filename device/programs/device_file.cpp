/*
 * Trims a command line to a path and moves whole files between storage and memory. A transfer that
 * moves fewer bytes than asked counts as a failure, so a caller gets all of a file or nothing. The
 * functions share no state, and the read and the write each close the handle they open.
 */
#include "device/programs/device_file.h"

#include "platform/files.h"
#include "platform/kernel.h"

namespace device::programs {

std::u16string commandLinePath(std::u16string_view commandLine) {
    while (!commandLine.empty() && (commandLine.front() == u' ' || commandLine.front() == u'"')) {
        commandLine.remove_prefix(1);
    }
    // Only the ends are trimmed, so blanks inside a path survive; a line of nothing but blanks and
    // quotes gives an empty path.
    while (!commandLine.empty() && (commandLine.back() == u' ' || commandLine.back() == u'"')) {
        commandLine.remove_suffix(1);
    }
    return std::u16string(commandLine);
}

std::optional<std::vector<std::uint8_t>> readDeviceFile(const std::u16string& path, std::uint64_t maxBytes) {
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    std::uint64_t size = (static_cast<std::uint64_t>(high) << 32) | low;
    std::optional<std::vector<std::uint8_t>> bytes;
    if (size <= maxBytes) {
        bytes.emplace(static_cast<std::size_t>(size));
        DWORD read = 0;
        // An empty file yields an empty vector, not nullopt, without calling ReadFile.
        if (!bytes->empty() &&
            (!ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) ||
             read != bytes->size())) {
            bytes.reset();
        }
    }
    CloseHandle(file);
    return bytes;
}

bool writeDeviceFile(const std::u16string& path, std::span<const std::uint8_t> bytes) {
    // CREATE_ALWAYS empties an existing file at once, so a failed write does not bring the old
    // contents back.
    HANDLE file =
        CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    bool ok = bytes.empty() ||
              (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size());
    CloseHandle(file);
    return ok;
}

} // namespace device::programs
