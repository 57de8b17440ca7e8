// The registry calls: argument checks and the copying into callers' fixed-size buffers, over the
// current store. Nothing is written into a caller's buffer that it did not make room for.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/kernel.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"
#include "platform/registry.h"
#include "registry/store.h"

using platform::RegistryStore;

namespace {

// What the calls return when no registry is current; RegCloseKey alone answers with
// ERROR_INVALID_HANDLE instead.
constexpr LONG kNoStore = ERROR_CANTOPEN;

/// Copies a name with its terminator into a buffer of *size characters. On success *size becomes
/// the length without terminator; a buffer too small gets nothing and leaves *size as it was.
LONG copyName(const std::u16string& name, LPWSTR buffer, LPDWORD size) {
    // The terminator needs room too: "Run" has three characters and needs a size of at least 4,
    // and *size then comes back as 3.
    if (*size < name.size() + 1) {
        return ERROR_MORE_DATA;
    }
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = u'\0';
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

/// Hands out a value's type and data the way a query does: with data null only the size; with a
/// buffer too small ERROR_MORE_DATA, the needed size, and the buffer untouched.
template <typename Stored> LONG copyData(const Stored& value, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    // Written before the size is checked, so a caller learns the type even when its buffer is too
    // small.
    if (type) {
        *type = value.type;
    }
    DWORD needed = static_cast<DWORD>(value.data.size());
    if (!data) {
        if (dataSize) {
            *dataSize = needed;
        }
        return ERROR_SUCCESS;
    }
    if (*dataSize < needed) {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    // An empty value may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (needed > 0) {
        std::memcpy(data, value.data.data(), needed);
    }
    *dataSize = needed;
    return ERROR_SUCCESS;
}

// Reports an empty class name, since no class is kept for a key. The terminator is written only if
// the buffer has room for at least one character.
void clearClass(LPWSTR className, LPDWORD classSize) {
    if (className && classSize && *classSize > 0) {
        className[0] = u'\0';
    }
    if (classSize) {
        *classSize = 0;
    }
}

void clearTime(FILETIME* time) {
    if (time) {
        *time = FILETIME{};
    }
}

/// The event log when registry changes are traced, else nothing: one test when tracing is off.
platform::EventLog* registryTrace() {
    // Also yields nothing when no kernel is current, so the registry calls work without a running
    // machine.
    platform::kernel::Kernel* running = platform::kernel::currentKernel();
    return running && running->events().traces(platform::TraceArea::Registry) ? &running->events() : nullptr;
}

// The unnamed default value is shown as @. A value whose real name is "@" is put in quotes to keep
// the two apart, and so is a name with a space or a quote in it.
std::string traceName(std::u16string_view name) {
    if (name.empty()) {
        return "@";
    }
    std::string text = platform::toUtf8(name);
    return text.find_first_of(" \"") == std::string::npos && text != "@" ? text : platform::quoted(text);
}

// A written value in short: a number or a text in full, anything else by its size.
std::string traceData(DWORD type, std::span<const BYTE> data) {
    // The size is tested as well, because a caller can store any number of bytes under REG_DWORD;
    // other sizes fall through to the summary at the end.
    if (type == REG_DWORD && data.size() == 4) {
        char text[32];
        // The lowest byte comes first: 01 02 00 00 reads as 0x00000201. The last byte is widened
        // to unsigned before the shift, so that a high bit does not land in the sign of an int.
        std::uint32_t number =
            data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
        std::snprintf(text, sizeof text, "REG_DWORD 0x%08X", number);
        return text;
    }
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::u16string units;
        // Builds units from byte pairs, so the data needs no alignment. A single byte left at the
        // end is ignored, and 41 00 42 00 00 00 gives "AB", stopping at the terminator.
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
            auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
            if (unit == u'\0') {
                break;
            }
            units.push_back(unit);
        }
        return std::string(type == REG_SZ ? "REG_SZ " : "REG_EXPAND_SZ ") +
               platform::quoted(platform::toUtf8(units));
    }
    return "type " + std::to_string(type) + ", " + std::to_string(data.size()) + " bytes";
}

} // namespace

// Opens an existing key and does not create one. The result is cleared before anything else can
// fail, so a caller never finds an old handle there after an error.
LONG RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
    if (!result) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    RegistryStore* store = platform::currentRegistry();
    if (!store) {
        return kNoStore;
    }
    return store->openKey(key, platform::view(subKey), RegistryStore::CreateMode::OpenExisting, result,
                          nullptr);
}

// Shares openKey with RegOpenKeyEx but lets it create what is missing; disposition is handed
// through for the store to fill. The class, options, access and security arguments have no effect.
LONG RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                    PHKEY result, LPDWORD disposition) {
    if (!result) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    RegistryStore* store = platform::currentRegistry();
    if (!store) {
        return kNoStore;
    }
    return store->openKey(key, platform::view(subKey), RegistryStore::CreateMode::CreateMissing, result,
                          disposition);
}

LONG RegCloseKey(HKEY key) {
    RegistryStore* store = platform::currentRegistry();
    return store ? store->closeKey(key) : ERROR_INVALID_HANDLE;
}

// With data null this is a size query, and dataSize may be null too. A data pointer without a size
// is refused, because copyData reads *dataSize to learn how much fits.
LONG RegQueryValueEx(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    if (data && !dataSize) {
        return ERROR_INVALID_PARAMETER;
    }
    RegistryStore* store = platform::currentRegistry();
    if (!store) {
        return kNoStore;
    }
    const RegistryStore::ValueData* value = nullptr;
    if (LONG status = store->queryValue(key, platform::view(valueName), value); status != ERROR_SUCCESS) {
        return status;
    }
    return copyData(*value, type, data, dataSize);
}

// Null data with a size of zero is allowed and stores an empty value; null data with a larger size
// is refused.
LONG RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    if (!data && dataSize > 0) {
        return ERROR_INVALID_PARAMETER;
    }
    RegistryStore* store = platform::currentRegistry();
    if (!store) {
        return kNoStore;
    }
    std::span<const BYTE> bytes = data ? std::span<const BYTE>(data, dataSize) : std::span<const BYTE>();
    LONG status = store->setValue(key, platform::view(valueName), type, bytes);
    // Only a change that took effect is traced, and the path and text are built only when tracing
    // is on.
    if (platform::EventLog* trace = registryTrace(); trace && status == ERROR_SUCCESS) {
        trace->trace(platform::TraceArea::Registry, "set " + platform::toUtf8(store->keyPath(key)) + " " +
                                                        traceName(platform::view(valueName)) + " " +
                                                        traceData(type, bytes));
    }
    return status;
}

LONG RegDeleteValue(HKEY key, LPCWSTR valueName) {
    RegistryStore* store = platform::currentRegistry();
    if (!store) {
        return kNoStore;
    }
    LONG status = store->deleteValue(key, platform::view(valueName));
    if (platform::EventLog* trace = registryTrace(); trace && status == ERROR_SUCCESS) {
        trace->trace(platform::TraceArea::Registry, "delete " + platform::toUtf8(store->keyPath(key)) + " " +
                                                        traceName(platform::view(valueName)));
    }
    return status;
}

// A null name is refused here, whereas the open and create calls pass theirs on to the store.
LONG RegDeleteKey(HKEY key, LPCWSTR subKey) {
    if (!subKey) {
        return ERROR_INVALID_PARAMETER;
    }
    RegistryStore* store = platform::currentRegistry();
    if (!store) {
        return kNoStore;
    }
    platform::EventLog* trace = registryTrace();
    // The path is read before the delete changes the tree, and the lookup is skipped when nothing
    // is traced.
    std::u16string path = trace ? store->keyPath(key) : std::u16string();
    LONG status = store->deleteKey(key, platform::view(subKey));
    if (trace && status == ERROR_SUCCESS) {
        trace->trace(platform::TraceArea::Registry, "delete key " + platform::toUtf8(path) + "\\" +
                                                        platform::toUtf8(platform::view(subKey)));
    }
    return status;
}

// Gives the name of the subkey at index. The class and time outputs are cleared only on success; a
// name buffer that is too small leaves them alone, and the same index can be asked for again.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPWSTR className,
                  LPDWORD classSize, FILETIME* lastWriteTime) {
    if (!name || !nameSize) {
        return ERROR_INVALID_PARAMETER;
    }
    RegistryStore* store = platform::currentRegistry();
    if (!store) {
        return kNoStore;
    }
    std::u16string childName;
    if (LONG status = store->enumKey(key, index, childName); status != ERROR_SUCCESS) {
        return status;
    }
    if (LONG status = copyName(childName, name, nameSize); status != ERROR_SUCCESS) {
        return status;
    }
    clearClass(className, classSize);
    clearTime(lastWriteTime);
    return ERROR_SUCCESS;
}

// Gives the name and the data of the value at index, the name first. If the name does not fit,
// neither type nor data is touched.
LONG RegEnumValue(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameSize, LPDWORD, LPDWORD type,
                  LPBYTE data, LPDWORD dataSize) {
    if (!valueName || !valueNameSize || (data && !dataSize)) {
        return ERROR_INVALID_PARAMETER;
    }
    RegistryStore* store = platform::currentRegistry();
    if (!store) {
        return kNoStore;
    }
    RegistryStore::Value value;
    if (LONG status = store->enumValue(key, index, value); status != ERROR_SUCCESS) {
        return status;
    }
    if (LONG status = copyName(value.name, valueName, valueNameSize); status != ERROR_SUCCESS) {
        return status;
    }
    // The name is already copied when this reports ERROR_MORE_DATA. A caller that tries again must
    // restore the name size: a name of 4 characters turned a size of 16 into 4, and the next call
    // needs 5.
    return copyData(value, type, data, dataSize);
}

// Every output is optional, and nothing is written before the store has accepted the key.
LONG RegQueryInfoKey(HKEY key, LPWSTR className, LPDWORD classSize, LPDWORD, LPDWORD subKeys,
                     LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                     LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptor,
                     FILETIME* lastWriteTime) {
    RegistryStore* store = platform::currentRegistry();
    if (!store) {
        return kNoStore;
    }
    RegistryStore::KeyInfo info;
    if (LONG status = store->queryInfo(key, info); status != ERROR_SUCCESS) {
        return status;
    }
    auto put = [](LPDWORD target, DWORD value) {
        if (target) {
            *target = value;
        }
    };
    clearClass(className, classSize);
    put(subKeys, info.subKeys);
    put(maxSubKeyLength, info.maxSubKeyLength);
    // Keys carry no class and no security descriptor here, so both lengths are reported as zero.
    put(maxClassLength, 0);
    put(values, info.values);
    put(maxValueNameLength, info.maxValueNameLength);
    put(maxValueLength, info.maxValueLength);
    put(securityDescriptor, 0);
    clearTime(lastWriteTime);
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key) {
    RegistryStore* store = platform::currentRegistry();
    if (!store) {
        return kNoStore;
    }
    // The flush takes no key and is not limited to this one. The handle is therefore checked
    // separately, so that a bad one is reported and causes no flush.
    if (LONG status = store->checkKey(key); status != ERROR_SUCCESS) {
        return status;
    }
    return store->flush();
}
