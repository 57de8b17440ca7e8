// Registry: one store with three roots, kept in the device image.
//
// Key and value names compare without regard to case. Every call returns ERROR_SUCCESS or an error
// code; a value that does not fit the caller's buffer gives ERROR_MORE_DATA and the needed size.
#pragma once

#include "platform/errors.h"
#include "platform/types.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001

#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

using REGSAM = DWORD;

/// Opens an existing key. options and the access mask are accepted and not enforced.
PLATFORM_API LONG RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
/// Creates a key with all missing levels, or opens it; disposition tells which.
PLATFORM_API LONG RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR className, DWORD options,
                                 REGSAM access, LPSECURITY_ATTRIBUTES attributes, PHKEY result,
                                 LPDWORD disposition);
PLATFORM_API LONG RegCloseKey(HKEY key);
/// Reads a value. With data null only the type and size are returned. A buffer too small gives
/// ERROR_MORE_DATA and stores the needed size in dataSize.
PLATFORM_API LONG RegQueryValueEx(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                  LPDWORD dataSize);
/// Writes a value; REG_SZ data is stored with exactly the byte count given.
PLATFORM_API LONG RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                DWORD dataSize);
PLATFORM_API LONG RegDeleteValue(HKEY key, LPCWSTR valueName);
/// Deletes a key with all its subkeys and values.
PLATFORM_API LONG RegDeleteKey(HKEY key, LPCWSTR subKey);
/// Subkeys in name order. nameSize is in characters, terminator included on input, excluded on output.
PLATFORM_API LONG RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved,
                               LPWSTR className, LPDWORD classSize, FILETIME* lastWriteTime);
/// Values in the order they were first written.
PLATFORM_API LONG RegEnumValue(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameSize,
                               LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
PLATFORM_API LONG RegQueryInfoKey(HKEY key, LPWSTR className, LPDWORD classSize, LPDWORD reserved,
                                  LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                                  LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                                  LPDWORD securityDescriptor, FILETIME* lastWriteTime);
/// Makes every write made so far durable before it returns.
PLATFORM_API LONG RegFlushKey(HKEY key);
