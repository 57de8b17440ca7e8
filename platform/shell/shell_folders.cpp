// The shell's special folders: their item lists and their device paths. The folders are fixed by
// the device's layout; the item list of each is one record of the table below, so a list handed
// out never needs freeing and a list from anywhere else is recognised as unknown.
#include <array>

#include "platform/errors.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/strings.h"

struct ITEMIDLIST {
    int folder;
    const char16_t* path;
};

namespace {

constexpr std::array<ITEMIDLIST, 4> kSpecialFolders{{
    {CSIDL_STARTMENU, u"\\Windows\\Start Menu"},
    {CSIDL_PROGRAMS, u"\\Windows\\Start Menu\\Programs"},
    {CSIDL_PERSONAL, u"\\My Documents"},
    {CSIDL_STARTUP, u"\\Windows\\StartUp"},
}};

} // namespace

HRESULT SHGetSpecialFolderLocation(HWND, int folder, LPITEMIDLIST* list) {
    if (!list) {
        return E_INVALIDARG;
    }
    *list = nullptr;
    for (const ITEMIDLIST& entry : kSpecialFolders) {
        if (entry.folder == folder) {
            *list = const_cast<LPITEMIDLIST>(&entry);
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPWSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    path[0] = 0;
    for (const ITEMIDLIST& entry : kSpecialFolders) {
        if (&entry == list) {
            lstrcpyn(path, entry.path, MAX_PATH);
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
