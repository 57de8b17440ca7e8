// The resident program's icons for its shortcut lists, always small: its own icons at their
// default size, other files' icons at 16 x 16.
#include "shortcut_list.h"
#include "shortcut_resolution.h"

namespace {

const int ICON_DEFAULT = 103;
const int ICON_CARD_EXCHANGE = 124;
const int ICON_SHELL_SUBSTITUTE = 153;

// The icon of each row of BuiltInShortcuts: a resource, or 0 for the program's own first icon,
// or -1 for the Bluetooth program's.
const int BUILT_IN_ICONS[BUILT_IN_SHORTCUT_COUNT] = {143, 150, 0, 151, 144, 142, 141, 147, -1, 0, 148};

} // namespace

HICON loadShortcutIcon(int id, bool) {
    return LoadIcon(shortcutResourceInstance(), MAKEINTRESOURCE(id));
}

HICON loadShellSubstituteIcon(bool large) {
    return loadShortcutIcon(ICON_SHELL_SUBSTITUTE, large);
}

HICON getBuiltInShortcutIcon(int row) {
    if (row < 0 || row >= BUILT_IN_SHORTCUT_COUNT)
        return nullptr;
    if (BUILT_IN_ICONS[row] > 0)
        return loadShortcutIcon(BUILT_IN_ICONS[row], false);
    if (BUILT_IN_ICONS[row] == 0)
        return extractFileIcon(BuiltInShortcuts[row].target, 0, false);
    return extractFileIcon(bluetoothProgram(), 0, false);
}

HICON getEntryIcon(const WCHAR* entry, bool) {
    HICON icon = nullptr;
    bool builtIn = false;
    for (int row = 0; row < BUILT_IN_SHORTCUT_COUNT; ++row) {
        if (lstrcmpi(entry, BuiltInShortcuts[row].target) != 0)
            continue;
        builtIn = true;
        icon = getBuiltInShortcutIcon(row);
        break;
    }
    if (!builtIn) {
        if (lstrcmpi(entry, u"*.*") == 0) {
            icon = loadShortcutIcon(ICON_CARD_EXCHANGE, false);
        } else if (const WCHAR* extension = wcsrchr(entry, u'.')) {
            if (lstrcmpi(extension, u".exe") == 0)
                icon = extractFileIcon(entry, 0, false);
            else if (lstrcmpi(extension, u".lnk") == 0)
                icon = getLinkIcon(entry, false);
            else
                icon = getFileTypeIcon(extension, false);
        }
    }
    if (icon == nullptr)
        icon = loadShortcutIcon(ICON_DEFAULT, false);
    return icon;
}
