/*
 * Reads the Today items from the registry into a sorted list, and runs one item's options dialog
 * out of that item's own library. The two meet only in TodayItemEntry: the reader fills in
 * libraryPath, and the dialog runner loads whatever library that path names. A broken item costs
 * only itself, because a subkey that cannot be read is passed over and a missing value takes a
 * default.
 */
#include "device/shell/today_items.h"

#include <algorithm>

#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/user.h"

namespace device::shell {

namespace {

constexpr DWORD kNameUnits = 64;

std::u16string readText(HKEY key, const char16_t* name) {
    WCHAR text[MAX_PATH + 1] = {};
    // One unit less than the buffer holds, so the last unit stays zero and the text ends even when
    // the stored value lacks its terminator. A longer value makes the query fail and reads as
    // empty.
    DWORD size = MAX_PATH * sizeof(WCHAR);
    DWORD type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    return std::u16string(text);
}

DWORD readNumber(HKEY key, const char16_t* name, DWORD fallback) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        size != sizeof(value)) {
        return fallback;
    }
    return value;
}

} // namespace

std::vector<TodayItemEntry> readTodayItems() {
    std::vector<TodayItemEntry> items;
    HKEY itemsKey = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTodayItemsKey, 0, KEY_READ, &itemsKey) != ERROR_SUCCESS) {
        return items;
    }
    for (DWORD index = 0;; ++index) {
        WCHAR name[kNameUnits] = {};
        DWORD nameUnits = kNameUnits;
        LONG result = RegEnumKeyEx(itemsKey, index, name, &nameUnits, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (result != ERROR_SUCCESS) {
            continue;
        }
        HKEY itemKey = nullptr;
        if (RegOpenKeyEx(itemsKey, name, 0, KEY_READ, &itemKey) != ERROR_SUCCESS) {
            continue;
        }
        TodayItemEntry item;
        item.name = name;
        item.libraryPath = readText(itemKey, u"DLL");
        item.order = readNumber(itemKey, u"Order", 0);
        // An item without a Type counts as custom, so a library path alone is enough to be listed.
        item.type = readNumber(itemKey, u"Type", tlitCustom);
        item.enabled = readNumber(itemKey, u"Enabled", 0) != 0;
        item.hasOptions = readNumber(itemKey, u"Options", 0) != 0;
        RegCloseKey(itemKey);
        if (item.type == tlitCustom && !item.libraryPath.empty()) {
            items.push_back(std::move(item));
        }
    }
    RegCloseKey(itemsKey);
    // Orders 2 "B", 1 "C" and 2 "A" come out as C, A, B.
    std::stable_sort(items.begin(), items.end(), [](const TodayItemEntry& a, const TodayItemEntry& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return items;
}

bool runTodayItemOptions(const TodayItemEntry& item, HWND owner) {
    HMODULE library = LoadLibrary(item.libraryPath.c_str());
    if (!library) {
        return false;
    }
    auto procedure =
        reinterpret_cast<DLGPROC>(GetProcAddress(library, MAKEINTRESOURCE(ORDINAL_OPTIONSDIALOGPROC)));
    // DialogBoxParam reports failure as -1, so starting there lets a missing procedure give the
    // same answer.
    INT_PTR result = -1;
    if (procedure) {
        result = DialogBoxParam(library, MAKEINTRESOURCE(IDD_TODAY_CUSTOM), owner, procedure, 0);
    }
    // The dialog is modal and has ended by now, so its procedure is no longer needed.
    FreeLibrary(library);
    return result != -1;
}

} // namespace device::shell
