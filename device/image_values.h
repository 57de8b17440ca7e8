// Registry values of a fresh image, written by table.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace device {

/// A key and one value of it; name null means the key's default value. REG_DWORD values take
/// number, REG_SZ values text, REG_BINARY values bytes.
struct DefaultValue {
    HKEY root;
    const char16_t* path;
    const char16_t* name;
    DWORD type;
    std::u16string text;
    DWORD number = 0;
    std::vector<BYTE> bytes = {};
};

/// Creates each key and writes its value into the current registry, in order. Returns
/// ERROR_SUCCESS or the first registry error.
LONG writeDefaultValues(std::span<const DefaultValue> values);

} // namespace device
