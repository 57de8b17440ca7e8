// The Today item's icons for its shortcut row, at the size the row asks for.
#include "shortcut_list.h"
#include "shortcut_resolution.h"

namespace {

const int ICON_DEFAULT = 133;
const int ICON_CARD_EXCHANGE = 115;
const int ICON_BUTTON_LOCK = 145;
const int ICON_SHELL_SUBSTITUTE = 147;
// The control panel entries "*.1" to "*.6", by their third character.
const int ICON_APPLETS[] = {143, 140, 141, 142, 138, 139};

} // namespace

// LoadImage is given an explicit side, 32 or 16 pixels, because LoadIcon would load only the
// default size.
HICON loadShortcutIcon(int id, bool large) {
    int side = large ? 32 : 16;
    return static_cast<HICON>(
        LoadImage(shortcutResourceInstance(), MAKEINTRESOURCE(id), IMAGE_ICON, side, side, 0));
}

HICON loadShellSubstituteIcon(bool large) {
    return loadShortcutIcon(ICON_SHELL_SUBSTITUTE, large);
}

// Entries starting with "*." are names of built-in items, not files, so they are settled before
// the extension is looked at. "*.*" and "*.bt" must come before the general "*." test, which would
// otherwise return null for them.
HICON getEntryIcon(const WCHAR* entry, bool large) {
    if (lstrcmpi(entry, u"*.*") == 0)
        return loadShortcutIcon(ICON_CARD_EXCHANGE, large);
    if (lstrcmpi(entry, u"*.bt") == 0)
        return extractFileIcon(bluetoothProgram(), 0, large);
    if (_wcsnicmp(entry, u"*.", 2) == 0) {
        // The two matched characters guarantee that entry[2] exists, if only as the terminator.
        // "*.3" gives index 2, icon 141; "*.7" or a bare "*." gives null, not the default icon.
        WCHAR applet = entry[2];
        if (applet >= u'1' && applet <= u'6')
            return loadShortcutIcon(ICON_APPLETS[applet - u'1'], large);
        return nullptr;
    }

    HICON icon = nullptr;
    const WCHAR* extension = wcschr(entry, u'.');
    if (extension == nullptr)
        return loadShortcutIcon(ICON_DEFAULT, large);
    if (lstrcmpi(extension, u".lnk") == 0)
        icon = getLinkIcon(entry, large);
    else if (lstrcmpi(extension, u".exe") == 0)
        icon = lstrcmpi(entry, u"\\Windows\\ButtonLock.exe") == 0 ? loadShortcutIcon(ICON_BUTTON_LOCK, large)
                                                                  : extractFileIcon(entry, 0, large);
    else
        icon = getFileTypeIcon(extension, large);
    // A file whose own icon cannot be had still gets the default one.
    if (icon == nullptr)
        icon = loadShortcutIcon(ICON_DEFAULT, large);
    return icon;
}
