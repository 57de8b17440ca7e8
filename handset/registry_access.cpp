/*
 * Runs each console registry request as a short sequence of registry API calls inside
 * Machine::execute. Each method prepares its answer first, usually the one for a missing key, and
 * the lambda overwrites it by reference with a value or an error. That requires execute to have
 * finished the lambda when it returns. Keys opened on the way are closed by OpenKey when the
 * lambda ends, and changes are flushed before success is reported.
 */
#include "handset/registry_access.h"

#include "platform/errors.h"
#include "platform/registry.h"

namespace handset {

namespace {

// Two codes get a readable reason; for others the message carries the call's name and the number
// alone.
platform::Error apiError(const char* call, LONG code) {
    std::string text = std::string(call) + " failed";
    switch (code) {
    case ERROR_DISK_FULL:
        text += ": the storage is full";
        break;
    case ERROR_CANTWRITE:
        text += ": the store cannot write";
        break;
    default:
        break;
    }
    return platform::Error{text + " (error " + std::to_string(code) + ")"};
}

/// Commits the store's pending writes and syncs them to the disk, so that what the console then
/// reports as done survives a kill of the handset. A failed commit keeps the writes pending (they
/// are still seen by reads), but they are not durable, so the command reports an error.
platform::Status flushed(HKEY key) {
    const LONG status = RegFlushKey(key);
    if (status != ERROR_SUCCESS) {
        return apiError("RegFlushKey", status);
    }
    return platform::Ok{};
}

/// A key opened for the length of one console command.
class OpenKey {
  public:
    OpenKey() = default;
    // A copy would close the same handle twice.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    // Runs on every way out of the lambda, early returns included, so the key is closed on the
    // device's side too. A null handle means nothing was opened.
    ~OpenKey() {
        if (m_key != nullptr) {
            RegCloseKey(m_key);
        }
    }
    LONG open(const RegistryPath& path) {
        return RegOpenKeyEx(path.root, path.subKey.c_str(), 0, KEY_ALL_ACCESS, &m_key);
    }
    LONG create(const RegistryPath& path) {
        // Tells whether the key was created or already there; set treats both alike.
        DWORD disposition = 0;
        return RegCreateKeyEx(path.root, path.subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &m_key, &disposition);
    }
    HKEY get() const { return m_key; }

  private:
    HKEY m_key = nullptr;
};

/// Opens the key of a path that may be missing: true when it is open; false when it does not
/// exist (result keeps the caller's answer for a missing key) or cannot be opened (result holds
/// the error).
template <typename T> bool openExisting(OpenKey& key, const RegistryPath& path, platform::Result<T>& result) {
    const LONG status = key.open(path);
    if (status == ERROR_SUCCESS) {
        return true;
    }
    // A missing key is an ordinary answer, not a failure, so only other codes replace the caller's
    // result.
    if (status != ERROR_FILE_NOT_FOUND) {
        result = apiError("RegOpenKeyEx", status);
    }
    return false;
}

/// Records what a delete call did: a key or value that was not there leaves the result as it is.
void noteDeletion(platform::Result<Deletion>& result, const char* call, LONG status) {
    // Callers start with Deletion::Absent, which is therefore what remains when there was nothing
    // to delete.
    if (status == ERROR_SUCCESS) {
        result = Deletion::Deleted;
    } else if (status != ERROR_FILE_NOT_FOUND) {
        result = apiError(call, status);
    }
}

/// Reads one value, growing the buffer while another writer makes it longer between the calls.
platform::Result<std::optional<RegValue>> readValue(HKEY key, const std::u16string& name) {
    RegValue value;
    DWORD size = 0;
    // Without a buffer the call only reports the type and the size needed.
    LONG status = RegQueryValueEx(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    // Success here means the size is known; ERROR_MORE_DATA means the value grew and size now
    // holds the larger need. If 4 bytes were announced but 10 are stored by the second call, the
    // buffer becomes 10 and the read is repeated.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        value.data.resize(size);
        status = RegQueryValueEx(key, name.c_str(), nullptr, &value.type, value.data.data(), &size);
        if (status == ERROR_SUCCESS) {
            // The value may have become shorter since its size was asked, so the buffer is cut to
            // the bytes really read.
            value.data.resize(size);
            return std::optional<RegValue>{std::move(value)};
        }
    }
    // Also reached when the value vanishes between the size query and the read.
    if (status == ERROR_FILE_NOT_FOUND) {
        return std::optional<RegValue>{};
    }
    return apiError("RegQueryValueEx", status);
}

} // namespace

platform::Result<std::optional<RegValue>> RegistryAccess::get(const RegistryPath& path,
                                                              const std::u16string& name) {
    // Starts as "no such value", which openExisting leaves in place for a missing key.
    platform::Result<std::optional<RegValue>> result{std::optional<RegValue>{}};
    m_machine.execute([&] {
        OpenKey key;
        if (!openExisting(key, path, result)) {
            return;
        }
        result = readValue(key.get(), name);
    });
    return result;
}

platform::Status RegistryAccess::set(const RegistryPath& path, const std::u16string& name,
                                     const RegValue& value) {
    platform::Status result{platform::Ok{}};
    m_machine.execute([&] {
        OpenKey key;
        // Opens the key if it exists and creates it otherwise, so set has no "absent" outcome.
        LONG status = key.create(path);
        if (status != ERROR_SUCCESS) {
            result = apiError("RegCreateKeyEx", status);
            return;
        }
        status = RegSetValueEx(key.get(), name.c_str(), 0, value.type, value.data.data(),
                               static_cast<DWORD>(value.data.size()));
        if (status != ERROR_SUCCESS) {
            result = apiError("RegSetValueEx", status);
            return;
        }
        // The write succeeded, but the command counts as done only if the flush does too.
        result = flushed(key.get());
    });
    return result;
}

platform::Result<Deletion> RegistryAccess::deleteValue(const RegistryPath& path, const std::u16string& name) {
    platform::Result<Deletion> result{Deletion::Absent};
    m_machine.execute([&] {
        OpenKey key;
        if (!openExisting(key, path, result)) {
            return;
        }
        noteDeletion(result, "RegDeleteValue", RegDeleteValue(key.get(), name.c_str()));
        // Nothing is flushed when nothing was deleted. The result is tested before it is
        // dereferenced because noteDeletion may have stored an error.
        if (result && *result == Deletion::Deleted) {
            if (auto status = flushed(key.get()); !status) {
                result = platform::Error{status.error()};
            }
        }
    });
    return result;
}

platform::Result<Deletion> RegistryAccess::deleteKey(const RegistryPath& path) {
    // An empty subkey names the root itself. It is refused before any call is made on the device.
    if (path.subKey.empty()) {
        return platform::Error{"a registry root cannot be deleted: " + path.text};
    }
    platform::Result<Deletion> result{Deletion::Absent};
    m_machine.execute([&] {
        noteDeletion(result, "RegDeleteKey", RegDeleteKey(path.root, path.subKey.c_str()));
        if (result && *result == Deletion::Deleted) {
            // The deleted key can no longer be opened, so the flush goes through its root.
            if (auto status = flushed(path.root); !status) {
                result = platform::Error{status.error()};
            }
        }
    });
    return result;
}

platform::Result<std::optional<KeyListing>> RegistryAccess::list(const RegistryPath& path) {
    platform::Result<std::optional<KeyListing>> result{std::optional<KeyListing>{}};
    m_machine.execute([&] {
        OpenKey key;
        if (!openExisting(key, path, result)) {
            return;
        }
        DWORD subKeyCount = 0, maxSubKeyLength = 0, valueCount = 0, maxValueNameLength = 0,
              maxValueLength = 0;
        LONG status =
            RegQueryInfoKey(key.get(), nullptr, nullptr, nullptr, &subKeyCount, &maxSubKeyLength, nullptr,
                            &valueCount, &maxValueNameLength, &maxValueLength, nullptr, nullptr);
        if (status != ERROR_SUCCESS) {
            result = apiError("RegQueryInfoKey", status);
            return;
        }
        KeyListing listing;
        // The reported maximum leaves out the terminating NUL, so a longest name of 8 units needs
        // a buffer of 9. One buffer serves all subkeys.
        std::u16string name(maxSubKeyLength + 1, u'\0');
        for (DWORD index = 0; index < subKeyCount; ++index) {
            // The call takes the buffer's size in and gives the name's length back, so this must
            // be reset for each entry.
            DWORD nameSize = static_cast<DWORD>(name.size());
            status =
                RegEnumKeyEx(key.get(), index, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr);
            // Keys removed since the count was taken end the loop early without an error.
            if (status == ERROR_NO_MORE_ITEMS) {
                break;
            }
            if (status != ERROR_SUCCESS) {
                result = apiError("RegEnumKeyEx", status);
                return;
            }
            // Built from the returned length, because the buffer may still hold the tail of a
            // longer name.
            listing.subKeys.emplace_back(name.data(), nameSize);
        }
        // Resized for value names, whose longest may differ from that of the subkeys.
        name.assign(maxValueNameLength + 1, u'\0');
        for (DWORD index = 0; index < valueCount; ++index) {
            DWORD nameSize = static_cast<DWORD>(name.size());
            DWORD type = 0;
            // Asks for the name and type only; readValue fetches the data, as it copes with a
            // changing size.
            status = RegEnumValue(key.get(), index, name.data(), &nameSize, nullptr, &type, nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS) {
                break;
            }
            if (status != ERROR_SUCCESS) {
                result = apiError("RegEnumValue", status);
                return;
            }
            std::u16string valueName(name.data(), nameSize);
            auto value = readValue(key.get(), valueName);
            if (!value) {
                result = platform::Error{value.error()};
                return;
            }
            // A value deleted between the enumeration and the read is left out of the listing.
            if (value->has_value()) {
                listing.values.push_back(NamedValue{std::move(valueName), std::move(**value)});
            }
        }
        // Reached only when both loops ended without an error, so a failure never yields a partial
        // listing.
        result = std::optional<KeyListing>{std::move(listing)};
    });
    return result;
}

} // namespace handset
