// The Today screen's item list as the registry keeps it, shared by the Today screen, which hosts
// the items, and the control panel's Today page, which opens an item's options.
#pragma once

#include <string>
#include <vector>

#include "platform/shell.h"
#include "platform/types.h"

namespace device::shell {

/// The key that holds one subkey per Today item.
inline constexpr const char16_t* kTodayItemsKey = u"Software\\Microsoft\\Today\\Items";

/// One item's key: its name, its library and how it is shown.
struct TodayItemEntry {
    std::u16string name;
    std::u16string libraryPath;
    DWORD order = 0;
    DWORD type = tlitNil;
    bool enabled = false;
    bool hasOptions = false;
};

/// Every custom item (type 4 with a library) of the registry, enabled or not, by their order, then
/// their names.
std::vector<TodayItemEntry> readTodayItems();

/// Runs the item's options dialog (resource 500 of its library, with its ordinal 241 as procedure)
/// owned by owner, loading the library for it. False when the library, the procedure or the
/// dialog cannot be had.
bool runTodayItemOptions(const TodayItemEntry& item, HWND owner);

} // namespace device::shell
