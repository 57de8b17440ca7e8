// Reading and writing registry values of a running machine from a test, on the device's side.
#pragma once

#include <optional>
#include <string>

#include "platform/host/machine.h"
#include "platform/platform.h"

namespace testing_support {

/// The DWORD value `name` of the key; nothing when the key or the value is missing.
inline std::optional<DWORD> registryNumber(platform::Machine& machine, HKEY root, const std::u16string& path,
                                           const std::u16string& name) {
    std::optional<DWORD> result;
    machine.execute([&] {
        HKEY key = nullptr;
        if (RegOpenKeyEx(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return;
        DWORD data = 0;
        DWORD size = sizeof(data);
        if (RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size) ==
            ERROR_SUCCESS)
            result = data;
        RegCloseKey(key);
    });
    return result;
}

/// The text value `name` of the key, read into room for 299 characters; nothing when the key or
/// the value is missing.
inline std::optional<std::u16string> registryText(platform::Machine& machine, HKEY root,
                                                  const std::u16string& path, const std::u16string& name) {
    std::optional<std::u16string> result;
    machine.execute([&] {
        HKEY key = nullptr;
        if (RegOpenKeyEx(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return;
        WCHAR data[300] = {};
        DWORD size = sizeof(data) - sizeof(WCHAR);
        if (RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) ==
            ERROR_SUCCESS)
            result = std::u16string(data);
        RegCloseKey(key);
    });
    return result;
}

/// Writes the text value `name`, creating the key where it is missing.
inline void setRegistryText(platform::Machine& machine, HKEY root, const std::u16string& path,
                            const std::u16string& name, const std::u16string& value) {
    machine.execute([&] {
        HKEY key = nullptr;
        RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    });
}

} // namespace testing_support
