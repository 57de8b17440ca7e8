// What the item shows: the registry read of every refresh query, the item's own battery and memory
// measurement, the comparison with what is on screen, and the icons of the visible shortcut row.
#include "../service/power_probes.h"
#include "../service/registry_values.h"
#include "../shortcuts/shortcut_resolution.h"
#include "today_item.h"

// Each refresh query reads the registry into todayScratch, compares that with todayCache, which
// holds what was last taken over for the screen, and answers whether the item must repaint. Some
// values, such as the free bytes and the divert progress, go straight into the cache. A changed
// shortcut list is reloaded in the same query, and the icons of its visible part follow through a
// posted message. The two pages share this state, so changes are stored on either page even when
// only the main page needs a repaint for them.
TodayCache todayCache = {
    {}, {}, {}, false, false, false, false, 100, 100, 134217728, -1, -1, false, true, false, {}, 0, true,
};
TodayScratch todayScratch = {};
ShortcutList todayShortcutList = {};
bool todayLargeIcons = true;
// List position of the shortcut in the first slot; slot n of the row shows entry
// firstVisibleShortcut + n.
std::int32_t firstVisibleShortcut = 0;
// Owns its icon handles. The first rowIconCount places are in use, and a null among them is a slot
// without a picture.
HICON rowIcons[ROW_ICON_CAPACITY] = {};
std::int32_t rowIconCount = 0;
bool showingApplications = false;

namespace {

const WCHAR* const MAIN_KEY_PATH = u"Software\\Norv\\NorvPlus";
const WCHAR* const PHONE_PROFILE_KEY_FORMAT = u"Software\\Norv\\NorvPlus\\P%d";
const WCHAR* const DIVERT_PROFILE_KEY_FORMAT = u"Software\\Norv\\NorvPlus\\C%d";
const WCHAR* const NO_PHONE_PROFILE_NAME = u"*****";
const int PROBE_PERIOD = 8;
const int KEY_PATH_UNITS = 64;
const int ROW_BUDGET_MARGIN = 20;
const int LARGE_ICON_STEP = 34;

// Reads a text value into a cleared buffer of TODAY_TEXT_UNITS units (512 bytes, the last unit
// kept as terminator). The scratch text is replaced only when the read succeeds.
bool readTodayText(HKEY key, const WCHAR* name, WCHAR* text) {
    WCHAR buffer[TODAY_TEXT_UNITS] = {};
    if (!readTextValue(key, name, buffer, TODAY_TEXT_UNITS - 1))
        return false;
    // The copy has no length check, so every destination must hold TODAY_TEXT_UNITS units.
    lstrcpy(text, buffer);
    return true;
}

// On success the key stays open in openedKey and the caller must close it. If the key cannot be
// opened, the name is emptied so that the name of the profile before does not stay. A key without
// a Name value leaves the name as it was.
void readProfileName(const WCHAR* format, std::int32_t index, WCHAR* name, HKEY* openedKey) {
    WCHAR keyPath[KEY_PATH_UNITS] = {};
    wsprintf(keyPath, format, index);
    *openedKey = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, openedKey) != ERROR_SUCCESS) {
        *openedKey = nullptr;
        name[0] = 0;
        return;
    }
    readTodayText(*openedKey, u"Name", name);
}

void readPhoneProfileName(std::int32_t index) {
    if (index == -1) {
        lstrcpy(todayScratch.phoneProfileName, NO_PHONE_PROFILE_NAME);
        return;
    }
    HKEY key = nullptr;
    readProfileName(PHONE_PROFILE_KEY_FORMAT, index, todayScratch.phoneProfileName, &key);
    if (key != nullptr)
        RegCloseKey(key);
}

void readDivertProfileName(std::int32_t index) {
    // Written straight to the cache and true by default: no profile, a given-up one or a missing
    // key all count as without conditions. Only a non-empty NA, NOANS or BUSY number turns it
    // false, and the first one found settles it.
    todayCache.divertWithoutConditions = true;
    if (index == -1 || index == DIVERT_PROFILE_GIVEN_UP) {
        todayScratch.divertProfileName[0] = 0;
        return;
    }
    HKEY key = nullptr;
    readProfileName(DIVERT_PROFILE_KEY_FORMAT, index, todayScratch.divertProfileName, &key);
    if (key == nullptr)
        return;
    // Any conditional number makes a profile with conditions.
    const WCHAR* const conditions[] = {u"NA", u"NOANS", u"BUSY"};
    for (const WCHAR* condition : conditions) {
        WCHAR number[TODAY_TEXT_UNITS] = {};
        if (readTodayText(key, condition, number) && number[0] != 0) {
            todayCache.divertWithoutConditions = false;
            break;
        }
    }
    RegCloseKey(key);
}

// Compares and stores in one step, so a change is reported once and a second call with the same
// value returns false. Callers must therefore make the call even when they already know that they
// will repaint.
bool differsFrom(bool& field, bool scratch) {
    if (field == scratch)
        return false;
    field = scratch;
    return true;
}

bool differsFrom(std::int32_t& field, std::int32_t scratch) {
    if (field == scratch)
        return false;
    field = scratch;
    return true;
}

bool textDiffers(WCHAR* field, const WCHAR* scratch) {
    // The comparison ignores case: "Home" and "HOME" count as equal, and the field keeps its
    // spelling.
    if (lstrcmpi(field, scratch) == 0)
        return false;
    lstrcpy(field, scratch);
    return true;
}

} // namespace

// Empties both sides, so the first non-empty name read afterwards counts as a change.
void resetTodayTexts() {
    todayCache.operatorName[0] = 0;
    todayCache.phoneProfileName[0] = 0;
    todayCache.divertProfileName[0] = 0;
    todayScratch.operatorName[0] = 0;
    todayScratch.phoneProfileName[0] = 0;
    todayScratch.divertProfileName[0] = 0;
}

void rememberToday() {
    GetLocalTime(&todayCache.lastDate);
}

void readIconSizeOption() {
    todayLargeIcons = true;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, MAIN_KEY_PATH, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    WCHAR option[TODAY_TEXT_UNITS] = {};
    if (readTodayText(key, u"OPTION", option)) {
        // Only the first letter counts. A missing key, a missing value or another letter leaves
        // the large icons set above.
        if (option[0] == u'S')
            todayLargeIcons = false;
        else if (option[0] == u'B')
            todayLargeIcons = true;
    }
    RegCloseKey(key);
}

void readTodayStatus() {
    // Defaults for when the key or a value is missing. divertActive and the operator name are not
    // among them and keep their last reading.
    todayScratch.alarmSet = false;
    todayScratch.charging = false;
    todayScratch.batteryPercent = 100;
    todayScratch.memoryFreePercent = 100;
    todayScratch.showDate = false;
    std::int32_t phoneProfileIndex = -1;
    std::int32_t divertProfileIndex = -1;

    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, MAIN_KEY_PATH, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        WCHAR flags[TODAY_TEXT_UNITS] = {};
        if (readTextValue(key, u"Flags", flags, TODAY_TEXT_UNITS - 1)) {
            // Each flag has a fixed position: "1000" means divert active, no alarm and not
            // charging. The buffer starts zeroed, so flags beyond the end of a short text read as
            // off.
            todayScratch.divertActive = flags[0] == u'1';
            todayScratch.alarmSet = flags[1] == u'1';
            todayScratch.charging = flags[3] == u'1';
        }
        WCHAR settings[TODAY_TEXT_UNITS] = {};
        if (!readTextValue(key, u"Settings", settings, TODAY_TEXT_UNITS - 1))
            settings[0] = 0;
        // The fourteenth character is the switch. "0000000000000100" has 16 characters with a 1 at
        // index 13 and enables the profiles; a text of 13 characters or fewer leaves them off.
        todayCache.divertProfilesEnabled = lstrlen(settings) > 13 && settings[13] == u'1';

        // The counter runs from 0 to 7, so one read in eight measures battery and memory here and
        // the other seven take the stored numbers.
        if (todayCache.probeCounter == 0) {
            bool externalPower = false;
            todayScratch.batteryPercent = probeBattery(externalPower);
            todayScratch.memoryFreePercent = probeMemory(&todayCache.freeBytes);
        } else {
            readDwordValue(key, u"BTRY", &todayScratch.batteryPercent);
            readDwordValue(key, u"MEM", &todayScratch.memoryFreePercent);
        }
        todayCache.probeCounter = (todayCache.probeCounter + 1) % PROBE_PERIOD;

        // Read after the probe, so a stored AVAIL takes the place of the byte count just measured.
        readDwordValue(key, u"AVAIL", &todayCache.freeBytes);
        readTodayText(key, u"Opr", todayScratch.operatorName);
        if (!readDwordValue(key, u"phnProfile", &phoneProfileIndex))
            phoneProfileIndex = -1;
        // Without a stored number the cached profile stays, while the local index becomes -1 and
        // so empties the profile name below.
        if (readDwordValue(key, u"fwdProfile", &divertProfileIndex))
            todayCache.divertProfile = divertProfileIndex;
        else
            divertProfileIndex = -1;
        std::int32_t inProgress = 0;
        if (readDwordValue(key, u"fwdinprogress", &inProgress))
            todayCache.divertInProgress = inProgress == 1;
        WCHAR showDate[TODAY_TEXT_UNITS] = {};
        if (readTextValue(key, u"ShowDate", showDate, TODAY_TEXT_UNITS - 1))
            todayScratch.showDate = showDate[0] == u'Y';
        RegCloseKey(key);
    }

    // Outside the key's block on purpose of order: with the main key missing both indexes are
    // still -1, which gives the "*****" name and an empty divert name.
    readPhoneProfileName(phoneProfileIndex);
    readDivertProfileName(divertProfileIndex);
}

// Answers 1 when the item must be drawn again, otherwise 0. The first query always answers 1,
// because firstRefreshPending is still set.
LRESULT queryRefresh(TODAYLISTITEM* item) {
    bool repaint = firstRefreshPending;
    bool mainPageShown = !showingApplications;
    readTodayStatus();

    if (item != nullptr) {
        if (item->cyp != ITEM_HEIGHT)
            repaint = true;
        item->cyp = ITEM_HEIGHT;
    }
    firstRefreshPending = false;

    // The comparison stands before the page test because it also stores the new text. With the
    // order turned round, && would skip the storing while the Applications page is shown.
    if (textDiffers(todayCache.operatorName, todayScratch.operatorName) && mainPageShown)
        repaint = true;
    if (textDiffers(todayCache.phoneProfileName, todayScratch.phoneProfileName) && mainPageShown)
        repaint = true;
    if (textDiffers(todayCache.divertProfileName, todayScratch.divertProfileName) && mainPageShown)
        repaint = true;
    if (differsFrom(todayCache.showDate, todayScratch.showDate))
        repaint = true;

    // While a divert is in progress the item counts as not diverted. The profile comparison is
    // skipped too, so shownDivertProfile keeps its old value and a new profile is still noticed by
    // the first query after the progress ends.
    if (todayCache.divertInProgress) {
        todayScratch.divertActive = false;
        todayCache.divertWithoutConditions = true;
    } else if (differsFrom(todayCache.shownDivertProfile, todayCache.divertProfile) && mainPageShown) {
        repaint = true;
    }

    bool changed = differsFrom(todayCache.divertActive, todayScratch.divertActive);
    // The call comes before "|| changed" so that it runs even when a change is already known.
    // Otherwise a new divert state would keep a new alarm state out of the cache until a later
    // query.
    changed = differsFrom(todayCache.alarmSet, todayScratch.alarmSet) || changed;
    changed = differsFrom(todayCache.batteryPercent, todayScratch.batteryPercent) || changed;
    changed = differsFrom(todayCache.charging, todayScratch.charging) || changed;
    changed = differsFrom(todayCache.memoryFreePercent, todayScratch.memoryFreePercent) || changed;
    if (changed && mainPageShown)
        repaint = true;

    SYSTEMTIME now = {};
    GetLocalTime(&now);
    // All three parts are needed: 5 March and 5 April share the day number. A new date asks for a
    // repaint on either page.
    if (now.wDay != todayCache.lastDate.wDay || now.wMonth != todayCache.lastDate.wMonth ||
        now.wYear != todayCache.lastDate.wYear) {
        todayCache.lastDate = now;
        repaint = true;
    }

    // The old list is freed before the new one is loaded, and scrolling returns to the start
    // because the old position may lie past the new end. The icon message is posted, so the
    // loading happens after this query has returned its answer.
    if (takeShortcutListChanged()) {
        freeShortcutList(&todayShortcutList);
        readIconSizeOption();
        loadShortcutList(&todayShortcutList);
        firstVisibleShortcut = 0;
        PostMessage(itemWindow, MSG_LOAD_ROW_ICONS, 0, 0);
        if (showingApplications)
            repaint = true;
    }
    return repaint ? 1 : 0;
}

// Whole columns after the margin: 240 pixels give (240 - 20) / 20 = 11, and 320 give 15.
// loadRowIcons doubles this for the two lines of small icons.
int smallIconColumns(int widthPx) {
    return (widthPx - ROW_BUDGET_MARGIN) / 20;
}

// 240 pixels give 220 / 34 = 6 icons, and 320 give 300 / 34 = 8.
int largeIconColumns(int widthPx) {
    return (widthPx - ROW_BUDGET_MARGIN) / LARGE_ICON_STEP;
}

// May be called repeatedly: handles are cleared and the count returns to 0, so no icon is
// destroyed twice.
void destroyRowIcons() {
    for (std::int32_t i = 0; i < rowIconCount; ++i) {
        if (rowIcons[i] != nullptr)
            DestroyIcon(rowIcons[i]);
        rowIcons[i] = nullptr;
    }
    rowIconCount = 0;
}

void loadRowIcons(HWND window) {
    destroyRowIcons();
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int slots = todayLargeIcons ? largeIconColumns(screenWidth) : 2 * smallIconColumns(screenWidth);
    for (std::int32_t position = firstVisibleShortcut;
         position >= 0 && position < todayShortcutList.count && rowIconCount < slots &&
         rowIconCount < ROW_ICON_CAPACITY;
         ++position) {
        const WCHAR* entry = todayShortcutList.entries[position];
        // A null is stored and counted as well, which keeps slots and list positions in step. With
        // "*.9" at entry 6 and the calculator at entry 7, a row starting at 6 has an empty slot 0
        // and the calculator in slot 1.
        rowIcons[rowIconCount++] = entry != nullptr ? getEntryIcon(entry, todayLargeIcons) : nullptr;
    }
    InvalidateRect(window, nullptr, TRUE);
}
