/*
 * Writes a table of registry values one row at a time: the row's key is created, or opened if it
 * exists, the data is passed in the form its type needs, and the key is closed. The first error
 * ends the run, and rows already written stay.
 */
#include "device/image_values.h"

namespace device {

LONG writeDefaultValues(std::span<const DefaultValue> values) {
    for (const DefaultValue& value : values) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        LONG result = RegCreateKeyEx(value.root, value.path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                     &disposition);
        if (result != ERROR_SUCCESS) {
            return result;
        }
        switch (value.type) {
        case REG_DWORD:
            result = RegSetValueEx(key, value.name, 0, REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&value.number), sizeof(value.number));
            break;
        case REG_BINARY:
            result = RegSetValueEx(key, value.name, 0, REG_BINARY, value.bytes.data(),
                                   static_cast<DWORD>(value.bytes.size()));
            break;
        default:
            // Sizes are in bytes and count the terminating null: "abc" gives (3 + 1) * 2 = 8.
            result =
                RegSetValueEx(key, value.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                              static_cast<DWORD>((value.text.size() + 1) * sizeof(char16_t)));
            break;
        }
        // Closed before the result is checked, so a failed write does not leak the handle.
        RegCloseKey(key);
        if (result != ERROR_SUCCESS) {
            return result;
        }
    }
    return ERROR_SUCCESS;
}

} // namespace device
