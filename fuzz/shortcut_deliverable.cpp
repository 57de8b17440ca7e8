// What each deliverable defines for the shortcut code, for the fuzz targets that build it in: a
// deliverable with no icons or strings of its own.
#include "platform/platform.h"
#include "shortcuts/shortcut_list.h"
#include "shortcuts/shortcut_resolution.h"

HICON loadShellSubstituteIcon(bool) {
    return nullptr;
}
HICON loadShortcutIcon(int, bool) {
    return nullptr;
}
HICON getEntryIcon(const WCHAR*, bool) {
    return nullptr;
}
HINSTANCE shortcutResourceInstance() {
    return nullptr;
}
UINT localizedLinkNameString(LocalizedLinkName) {
    return 0;
}
