// What the Today item gives the shortcut code built into these tests: its library's strings.
#include "shortcut_driver.h"

HINSTANCE shortcutResourceInstance() {
    return testing_support::shortcutDriverLibrary;
}

UINT localizedLinkNameString(LocalizedLinkName name) {
    return name == LINK_NAME_FILE_EXPLORER ? 1 : 2;
}
