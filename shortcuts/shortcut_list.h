// The user's list of application shortcuts, its storage under the main key (NoOfApp, App<n> and
// the change mark appchg), its default content and the user-interface language probe.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// A shortcut entry holds at most this many characters; a stored text that does not fit a buffer
// of SHORTCUT_ENTRY_UNITS with its terminator is not loaded.
#define SHORTCUT_ENTRY_UNITS 260
#define SHORTCUT_LIST_CAPACITY 256
// The user-interface language whose default names, games folder and list font differ.
#define LANGUAGE_CHINESE_TAIWAN 1028
#define LANGUAGE_ENGLISH_US 1033

// The list in memory: positions inside count may be empty (null), and every user skips them.
// Each text is allocated at its exact length and owned by the list.
struct ShortcutList {
    WCHAR* entries[SHORTCUT_LIST_CAPACITY];
    std::int32_t count;
};

// One row of the fixed table of built-in shortcut targets.
struct BuiltInShortcut {
    const WCHAR* target;
    const WCHAR* displayName;
};
#define BUILT_IN_SHORTCUT_COUNT 11
extern const BuiltInShortcut BuiltInShortcuts[BUILT_IN_SHORTCUT_COUNT];

// The localized default link names, by the string each deliverable keeps them under.
enum LocalizedLinkName { LINK_NAME_FILE_EXPLORER, LINK_NAME_CALCULATOR };
// Defined by each deliverable: the module whose string table holds the localized names, and the
// string id of each.
HINSTANCE shortcutResourceInstance();
UINT localizedLinkNameString(LocalizedLinkName name);

// The device path of a special folder (CSIDL_STARTMENU, CSIDL_PROGRAMS) with a trailing
// backslash, into path (MAX_PATH + 1 units).
void specialFolderPath(int folder, WCHAR* path);

// Fills list from the registry, or with the default list when nothing is stored. The texts of the
// previous content must have been freed.
void loadShortcutList(ShortcutList* list);
// Writes the whole list under the main key; failures are ignored.
void saveShortcutList(const ShortcutList* list);
// Frees every text of the list and sets its count to 0.
void freeShortcutList(ShortcutList* list);
// True when a non-empty position holds text, ignoring letter case.
bool shortcutListContains(const ShortcutList* list, const WCHAR* text);
// Sets appchg to 1, telling the Today item that the list was rewritten.
void markShortcutListChanged();
// True when appchg was 1; it is then set back to 0.
bool takeShortcutListChanged();
// The user-interface language: HKCU\MUI "CurLang", 1033 when it cannot be read.
DWORD currentUiLanguage();
