/*
 * Moves the shortcut list between the registry and memory and supplies its default content.
 * Loading fills a ShortcutList with texts from LocalAlloc, one per stored App value, or builds
 * five defaults when the count comes out as zero. Freeing returns those texts through LocalFree,
 * so a list goes through load, use and free in that order. A separate number under the same key
 * carries a one-time change signal: one function sets it, another reads and clears it.
 */
#include "shortcut_list.h"

#include "../service/registry_values.h"

// The row order matters: the tree in the add dialog keeps a row number in its item data and checks
// row 9, WLanMgr.exe, for existence.
const BuiltInShortcut BuiltInShortcuts[BUILT_IN_SHORTCUT_COUNT] = {
    {u"*.1", u"Today"},
    {u"\\Windows\\AddRingTone.exe", u"Add Ringtone"},
    {u"\\Windows\\BackLight.exe", u"Backlight"},
    {u"\\Windows\\ButtonLock.exe", u"Button Lock"},
    {u"*.2", u"Regional Settings"},
    {u"*.3", u"Remove Programs"},
    {u"*.4", u"Screen"},
    {u"*.5", u"Beam"},
    {u"*.bt", u"Bluetooth"},
    {u"\\Windows\\WLanMgr.exe", u"WLAN"},
    {u"*.6", u"Connections"},
};

namespace {

const WCHAR* const MAIN_KEY_PATH = u"Software\\Norv\\NorvPlus";
const WCHAR* const COUNT_VALUE = u"NoOfApp";
const WCHAR* const CHANGED_VALUE = u"appchg";
const WCHAR* const ENTRY_VALUE_FORMAT = u"App%d";
// The highest index is 255, so the longest name is "App255", 6 characters plus a terminator;
// wsprintf does not check this size itself.
const int VALUE_NAME_UNITS = 16;
const int DEFAULT_LIST_COUNT = 5;

// Returns null when memory runs out, which the list's users treat as an empty position. LocalAlloc
// is required here because freeShortcutList releases with LocalFree.
WCHAR* copyText(const WCHAR* text) {
    int units = lstrlen(text) + 1;
    WCHAR* copy =
        static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, static_cast<std::size_t>(units) * sizeof(WCHAR)));
    if (copy != nullptr)
        lstrcpy(copy, text);
    return copy;
}

void defaultLinkName(LocalizedLinkName name, const WCHAR* englishName, WCHAR* text) {
    if (currentUiLanguage() == LANGUAGE_CHINESE_TAIWAN) {
        text[0] = 0;
        LoadString(shortcutResourceInstance(), localizedLinkNameString(name), text, SHORTCUT_ENTRY_UNITS);
        return;
    }
    lstrcpy(text, englishName);
}

void putDefaultLink(ShortcutList* list, int position, const WCHAR* programsRelative, LocalizedLinkName name,
                    const WCHAR* englishName) {
    WCHAR fileName[SHORTCUT_ENTRY_UNITS] = {};
    defaultLinkName(name, englishName, fileName);
    // Twice the entry size, because each part can be 259 characters long: 518 plus a terminator
    // fits into 520. The joined text is then cut to 259 characters.
    WCHAR entry[2 * SHORTCUT_ENTRY_UNITS] = {};
    lstrcpyn(entry, programsRelative, SHORTCUT_ENTRY_UNITS);
    lstrcat(entry, fileName);
    entry[SHORTCUT_ENTRY_UNITS - 1] = 0;
    list->entries[position] = copyText(entry);
}

void buildDefaultList(ShortcutList* list) {
    WCHAR startMenu[MAX_PATH + 1] = {};
    WCHAR programs[MAX_PATH + 1] = {};
    specialFolderPath(CSIDL_STARTMENU, startMenu);
    specialFolderPath(CSIDL_PROGRAMS, programs);
    // The Programs folder as a path below the Start Menu folder.
    int startMenuLength = lstrlen(startMenu);
    // With Start Menu at "\Windows\Start Menu\" (20 characters) and Programs at "\Windows\Start
    // Menu\Programs\", this points at "Programs\", so entry 1 becomes "Programs\File
    // Explorer.lnk". The length test keeps the pointer inside the buffer.
    const WCHAR* programsRelative = lstrlen(programs) >= startMenuLength ? programs + startMenuLength : u"";

    list->count = DEFAULT_LIST_COUNT;
    list->entries[0] = copyText(u"*.*");
    putDefaultLink(list, 1, programsRelative, LINK_NAME_FILE_EXPLORER, u"File Explorer.lnk");
    putDefaultLink(list, 2, programsRelative, LINK_NAME_CALCULATOR, u"Calculator.lnk");
    list->entries[3] = copyText(u"*.5");
    list->entries[4] = copyText(u"\\Windows\\BackLight.exe");
}

} // namespace

void specialFolderPath(int folder, WCHAR* path) {
    path[0] = 0;
    LPITEMIDLIST itemList = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, folder, &itemList) == S_OK)
        SHGetPathFromIDList(itemList, path);
    // After a failed lookup the path is still empty and becomes a single backslash.
    int length = lstrlen(path);
    if (length == 0 || path[length - 1] != u'\\') {
        if (length < MAX_PATH - 1) {
            path[length] = u'\\';
            path[length + 1] = 0;
        }
    }
}

// Old pointers are overwritten, not freed. A position whose value is missing or too long stays
// null, and later entries keep their numbers.
void loadShortcutList(ShortcutList* list) {
    list->count = 0;
    for (WCHAR*& entry : list->entries)
        entry = nullptr;
    HKEY key = nullptr;
    bool opened = RegOpenKeyEx(HKEY_CURRENT_USER, MAIN_KEY_PATH, 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (opened) {
        std::int32_t count = 0;
        DWORD size = sizeof(count);
        if (RegQueryValueEx(key, COUNT_VALUE, nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size) ==
            ERROR_SUCCESS) {
            // The list holds SHORTCUT_LIST_CAPACITY positions; a longer stored list is cut there.
            list->count = count > SHORTCUT_LIST_CAPACITY ? SHORTCUT_LIST_CAPACITY : count;
        }
        for (std::int32_t i = 0; i < list->count; ++i) {
            WCHAR name[VALUE_NAME_UNITS] = {};
            wsprintf(name, ENTRY_VALUE_FORMAT, i);
            // Zero filling terminates a stored text that lacks its own terminator, and makes the
            // last unit a reliable sign of a full buffer.
            WCHAR text[SHORTCUT_ENTRY_UNITS] = {};
            DWORD textSize = sizeof(text);
            if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &textSize) !=
                ERROR_SUCCESS)
                continue;
            // A text that fills the whole buffer has no room left for its terminator: it does not fit.
            if (text[SHORTCUT_ENTRY_UNITS - 1] != 0)
                continue;
            list->entries[i] = copyText(text);
        }
    }
    // Zero stands for a missing key, a missing NoOfApp and a stored 0 alike.
    if (list->count == 0)
        buildDefaultList(list);
    if (opened)
        RegCloseKey(key);
}

// Values numbered past the count are not deleted here; loading stops at the count and so ignores
// them.
void saveShortcutList(const ShortcutList* list) {
    MainKeyPath path;
    if (!openMainKeyPath(&path, nullptr))
        return;
    writeDwordValue(path.mainKey, COUNT_VALUE, static_cast<DWORD>(list->count));
    for (std::int32_t i = 0; i < list->count && i < SHORTCUT_LIST_CAPACITY; ++i) {
        if (list->entries[i] == nullptr)
            continue;
        WCHAR name[VALUE_NAME_UNITS] = {};
        wsprintf(name, ENTRY_VALUE_FORMAT, i);
        writeTextValue(path.mainKey, name, list->entries[i]);
    }
    closeMainKeyPath(&path);
}

// Walks the whole array instead of stopping at count, and nulls each slot, so a second call finds
// nothing to free.
void freeShortcutList(ShortcutList* list) {
    for (WCHAR*& entry : list->entries) {
        if (entry != nullptr)
            LocalFree(entry);
        entry = nullptr;
    }
    list->count = 0;
}

bool shortcutListContains(const ShortcutList* list, const WCHAR* text) {
    for (std::int32_t i = 0; i < list->count && i < SHORTCUT_LIST_CAPACITY; ++i) {
        if (list->entries[i] != nullptr && lstrcmpi(list->entries[i], text) == 0)
            return true;
    }
    return false;
}

void markShortcutListChanged() {
    MainKeyPath path;
    if (!openMainKeyPath(&path, nullptr))
        return;
    writeDwordValue(path.mainKey, CHANGED_VALUE, 1);
    closeMainKeyPath(&path);
}

// The read-only look comes first, so a poll that finds no mark writes nothing. If the key cannot
// be opened for the reset, the result is still true and the mark stays for the next call.
bool takeShortcutListChanged() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, MAIN_KEY_PATH, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD changed = 0;
    DWORD size = sizeof(changed);
    bool read = RegQueryValueEx(key, CHANGED_VALUE, nullptr, nullptr, reinterpret_cast<BYTE*>(&changed),
                                &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!read || changed != 1)
        return false;
    MainKeyPath path;
    if (openMainKeyPath(&path, nullptr)) {
        writeDwordValue(path.mainKey, CHANGED_VALUE, 0);
        closeMainKeyPath(&path);
    }
    return true;
}

DWORD currentUiLanguage() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"MUI", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return LANGUAGE_ENGLISH_US;
    DWORD language = LANGUAGE_ENGLISH_US;
    DWORD size = sizeof(language);
    // The default is set again because a failed read may leave the buffer undefined.
    if (RegQueryValueEx(key, u"CurLang", nullptr, nullptr, reinterpret_cast<BYTE*>(&language), &size) !=
        ERROR_SUCCESS)
        language = LANGUAGE_ENGLISH_US;
    RegCloseKey(key);
    return language;
}
