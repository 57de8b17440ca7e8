// What the file calls share: the host's errors in the platform's codes, and the attributes and
// times of host entries as the device reports them.
#pragma once

#include <filesystem>
#include <system_error>

#include "files/file_system.h"
#include "platform/files.h"

namespace platform::files {

/// The platform's error code for a host errno value.
DWORD errorFromErrno(int hostErrno);
DWORD errorFromCode(const std::error_code& error);

/// Whether the owner may not write the entry, which the device shows as FILE_ATTRIBUTE_READONLY.
bool isReadOnly(const std::filesystem::file_status& status);
/// The device attributes of an existing entry (links followed).
DWORD attributesOf(const std::filesystem::file_status& status);
/// A host time stamp as the device's FILETIME (100-nanosecond units since 1601-01-01 UTC).
FILETIME fileTimeOf(std::filesystem::file_time_type time);

/// Resolves a device path for a call, or sets the last error and returns nullopt.
std::optional<Lookup> lookupForCall(LPCWSTR devicePath);

/// Whether the store is full: then sets the last error to ERROR_DISK_FULL for a call that would
/// write.
bool refusesWrites();

/// A files trace line, `files WHAT "PATH"` (and `"OTHER"`), when the files area is traced.
void traceFiles(std::string_view what, LPCWSTR path, LPCWSTR other = nullptr);

} // namespace platform::files
