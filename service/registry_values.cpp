/*
 * Wraps the registry calls so that callers deal in text and 32-bit numbers instead of byte sizes.
 * The read helpers take an open key and report failure as false, which lets a caller keep its
 * default. openMainKeyPath gathers its handles in a MainKeyPath, the write helpers then work on
 * one of them, and closeMainKeyPath releases them; a caller needs that last step only after a
 * successful open.
 */
#include "registry_values.h"

void clearText(WCHAR* text, int count) {
    for (int i = 0; i < count; ++i)
        text[i] = 0;
}

bool readTextValue(HKEY key, const WCHAR* name, WCHAR* text, int units) {
    clearText(text, units + 1);
    // Counted in bytes and without the reserved last unit: 256 units give 512 bytes of a 514-byte
    // buffer.
    DWORD size = static_cast<DWORD>(units) * sizeof(WCHAR);
    DWORD type = 0;
    return RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS;
}

bool readDwordValue(HKEY key, const WCHAR* name, std::int32_t* value) {
    DWORD data = 0;
    DWORD size = sizeof(data);
    DWORD type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS)
        return false;
    // A shorter value, say two bytes, also reads successfully, so only the returned size reveals
    // it.
    if (size != sizeof(data))
        return false;
    *value = static_cast<std::int32_t>(data);
    return true;
}

bool readFourByteValue(HKEY key, const WCHAR* name, std::int32_t* value) {
    DWORD data = 0;
    DWORD size = sizeof(data);
    if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS)
        return false;
    *value = static_cast<std::int32_t>(data);
    return true;
}

void writeTextValue(HKEY key, const WCHAR* name, const WCHAR* text) {
    // The registry wants bytes with the terminator counted: "B" is (1 + 1) * 2 = 4.
    DWORD size = static_cast<DWORD>((lstrlen(text) + 1) * sizeof(WCHAR));
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
}

LONG writeDwordValue(HKEY key, const WCHAR* name, DWORD value) {
    return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

LONG createSubkey(HKEY parent, const WCHAR* name, HKEY* key) {
    DWORD disposition = 0;
    return RegCreateKeyEx(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key,
                          &disposition);
}

bool openMainKeyPath(MainKeyPath* path, const WCHAR* subkeyName) {
    path->softwareKey = nullptr;
    path->norvKey = nullptr;
    path->mainKey = nullptr;
    path->subkey = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_ALL_ACCESS, &path->softwareKey) != ERROR_SUCCESS)
        return false;
    if (createSubkey(path->softwareKey, u"Norv", &path->norvKey) != ERROR_SUCCESS) {
        RegCloseKey(path->softwareKey);
        return false;
    }
    if (createSubkey(path->norvKey, u"NorvPlus", &path->mainKey) != ERROR_SUCCESS) {
        RegCloseKey(path->norvKey);
        RegCloseKey(path->softwareKey);
        return false;
    }
    // With a null subkeyName nothing is created and subkey stays null, which closeMainKeyPath
    // tests for.
    if (subkeyName != nullptr && createSubkey(path->mainKey, subkeyName, &path->subkey) != ERROR_SUCCESS) {
        RegCloseKey(path->mainKey);
        RegCloseKey(path->norvKey);
        RegCloseKey(path->softwareKey);
        return false;
    }
    return true;
}

void closeMainKeyPath(MainKeyPath* path) {
    if (path->subkey != nullptr)
        RegCloseKey(path->subkey);
    RegCloseKey(path->mainKey);
    RegCloseKey(path->norvKey);
    RegCloseKey(path->softwareKey);
}
