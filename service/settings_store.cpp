// Load, save and publish: the only code that writes the main key's own values.
#include "settings_store.h"

#include "tray_icons.h"

AppSettings appSettings;
StatusRecord statusRecord;

namespace {

const WCHAR* const MAIN_KEY_PATH = u"Software\\Norv\\NorvPlus";
const int SETTINGS_CHAR_COUNT = 16;

// The options in the order of their characters in "Settings".
bool AppSettings::*const settingsCharOrder[SETTINGS_CHAR_COUNT] = {
    &AppSettings::showAlarm,
    &AppSettings::showGprs,
    &AppSettings::showForward,
    &AppSettings::shortcutDivertProfile,
    &AppSettings::shortcutPhoneProfile,
    &AppSettings::showBattery,
    &AppSettings::showMemory,
    &AppSettings::shortcutExplorer,
    &AppSettings::shortcutCardExchange,
    &AppSettings::vibrateOnAnswer,
    &AppSettings::shortcutCalculator,
    &AppSettings::saveSmsSender,
    &AppSettings::messengerAfterCall,
    &AppSettings::divertProfilesEnabled,
    &AppSettings::showMessenger,
    &AppSettings::messengerOnGprs,
};

// Reads a text value into text, which holds TEXT_BUFFER_UNITS + 1 units. At most
// TEXT_BUFFER_UNITS units are read, so the cleared last unit always terminates the text even when
// the stored value carries no terminator of its own. A value that does not fit counts as absent.
bool readTextValue(HKEY key, const WCHAR* name, WCHAR* text) {
    for (int i = 0; i <= TEXT_BUFFER_UNITS; ++i)
        text[i] = 0;
    DWORD size = TEXT_BUFFER_UNITS * sizeof(WCHAR);
    DWORD type = 0;
    return RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS;
}

// Reads a 32-bit value; anything but exactly four bytes counts as absent.
bool readDwordValue(HKEY key, const WCHAR* name, std::int32_t* value) {
    DWORD data = 0;
    DWORD size = sizeof(data);
    DWORD type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS)
        return false;
    if (size != sizeof(data))
        return false;
    *value = static_cast<std::int32_t>(data);
    return true;
}

void writeTextValue(HKEY key, const WCHAR* name, const WCHAR* text) {
    DWORD size = static_cast<DWORD>((lstrlen(text) + 1) * sizeof(WCHAR));
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
}

void writeDwordValue(HKEY key, const WCHAR* name, std::int32_t value) {
    DWORD data = static_cast<DWORD>(value);
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
}

// Opens HKEY_CURRENT_USER\Software and creates or opens "Norv" and "NorvPlus" under it, one level
// at a time. On failure everything opened is closed again and false is returned.
bool openMainKeyPath(HKEY* softwareKey, HKEY* norvKey, HKEY* mainKey) {
    DWORD disposition = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_ALL_ACCESS, softwareKey) != ERROR_SUCCESS)
        return false;
    if (RegCreateKeyEx(*softwareKey, u"Norv", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       norvKey, &disposition) != ERROR_SUCCESS) {
        RegCloseKey(*softwareKey);
        return false;
    }
    if (RegCreateKeyEx(*norvKey, u"NorvPlus", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       mainKey, &disposition) != ERROR_SUCCESS) {
        RegCloseKey(*norvKey);
        RegCloseKey(*softwareKey);
        return false;
    }
    return true;
}

void closeMainKeyPath(HKEY softwareKey, HKEY norvKey, HKEY mainKey) {
    RegCloseKey(mainKey);
    RegCloseKey(norvKey);
    RegCloseKey(softwareKey);
}

} // namespace

void loadSettings() {
    appSettings.largeIcons = true;

    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, MAIN_KEY_PATH, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;

    WCHAR text[TEXT_BUFFER_UNITS + 1];
    if (readTextValue(key, u"Settings", text)) {
        int length = lstrlen(text);
        // A text of a single character is taken for damage and changes nothing.
        if (length >= 2) {
            for (int i = 0; i < SETTINGS_CHAR_COUNT; ++i)
                appSettings.*settingsCharOrder[i] = i < length && text[i] == u'1';
        }
    }
    if (readTextValue(key, u"OPTION", text) && lstrlen(text) >= 1) {
        if (text[0] == u'B')
            appSettings.largeIcons = true;
        else if (text[0] == u'S')
            appSettings.largeIcons = false;
    }
    if (readTextValue(key, u"ShowDate", text) && lstrlen(text) >= 1)
        appSettings.showDate = text[0] == u'Y';

    std::int32_t value = 0;
    if (readDwordValue(key, u"fwdProfile", &value))
        appSettings.divertProfile = value;
    if (readDwordValue(key, u"phnProfile", &value))
        appSettings.phoneProfile = value;

    RegCloseKey(key);
}

void saveSettings() {
    HKEY softwareKey = nullptr;
    HKEY norvKey = nullptr;
    HKEY mainKey = nullptr;
    if (!openMainKeyPath(&softwareKey, &norvKey, &mainKey))
        return;

    WCHAR settingsText[SETTINGS_CHAR_COUNT + 1];
    for (int i = 0; i < SETTINGS_CHAR_COUNT; ++i)
        settingsText[i] = appSettings.*settingsCharOrder[i] ? u'1' : u'0';
    settingsText[SETTINGS_CHAR_COUNT] = 0;
    writeTextValue(mainKey, u"Settings", settingsText);
    writeTextValue(mainKey, u"OPTION", appSettings.largeIcons ? u"B" : u"S");
    writeTextValue(mainKey, u"ShowDate", appSettings.showDate ? u"Y" : u"N");
    writeDwordValue(mainKey, u"phnProfile", appSettings.phoneProfile);
    writeDwordValue(mainKey, u"fwdProfile", appSettings.divertProfile);
    writeDwordValue(mainKey, u"fwdinprogress", appSettings.divertInProgress ? 1 : 0);

    repaintTodayScreen();
    closeMainKeyPath(softwareKey, norvKey, mainKey);
}

void publishStatus() {
    HKEY softwareKey = nullptr;
    HKEY norvKey = nullptr;
    HKEY mainKey = nullptr;
    if (!openMainKeyPath(&softwareKey, &norvKey, &mainKey))
        return;

    WCHAR flagsText[5];
    flagsText[0] = statusRecord.divertActive ? u'1' : u'0';
    flagsText[1] = statusRecord.alarmSet ? u'1' : u'0';
    flagsText[2] = statusRecord.gprsConnected ? u'1' : u'0';
    flagsText[3] = statusRecord.charging ? u'1' : u'0';
    flagsText[4] = 0;
    writeTextValue(mainKey, u"Opr", statusRecord.operatorName);
    writeTextValue(mainKey, u"Flags", flagsText);
    writeDwordValue(mainKey, u"BTRY", statusRecord.batteryPercent);
    writeDwordValue(mainKey, u"MEM", statusRecord.memoryFreePercent);
    writeDwordValue(mainKey, u"AVAIL", statusRecord.freeBytes);

    updateIndicators();
    repaintTodayScreen();
    closeMainKeyPath(softwareKey, norvKey, mainKey);
}

void repaintTodayScreen() {
    HWND todayScreen = FindWindow(u"DesktopExplorerWindow", nullptr);
    if (todayScreen != nullptr)
        InvalidateRect(todayScreen, nullptr, TRUE);
}
