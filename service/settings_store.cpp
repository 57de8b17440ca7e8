// Load, save and publish: the only code that writes the main key's own values.
#include "settings_store.h"

#include "registry_values.h"
#include "tray_icons.h"

AppSettings appSettings;
StatusRecord statusRecord;

namespace {

const WCHAR* const MAIN_KEY_PATH = u"Software\\Norv\\NorvPlus";
// Sizes both the table below and the stored text; a new option belongs at the end, since moving an
// entry would change the meaning of texts already saved.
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

} // namespace

void loadSettings() {
    // Set before the key is opened, so large icons also apply when the key is missing.
    appSettings.largeIcons = true;

    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, MAIN_KEY_PATH, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;

    // One unit more than is passed to readTextValue, which clears units + 1.
    WCHAR text[TEXT_BUFFER_UNITS + 1];
    if (readTextValue(key, u"Settings", text, TEXT_BUFFER_UNITS)) {
        int length = lstrlen(text);
        // A text of a single character is taken for damage and changes nothing.
        if (length >= 2) {
            // Characters beyond the end of a shorter text count as off: "101" turns on showAlarm
            // and showForward and clears the other fourteen options.
            for (int i = 0; i < SETTINGS_CHAR_COUNT; ++i)
                appSettings.*settingsCharOrder[i] = i < length && text[i] == u'1';
        }
    }
    // Any first letter other than B or S leaves the large icons set above.
    if (readTextValue(key, u"OPTION", text, TEXT_BUFFER_UNITS) && lstrlen(text) >= 1) {
        if (text[0] == u'B')
            appSettings.largeIcons = true;
        else if (text[0] == u'S')
            appSettings.largeIcons = false;
    }
    // An empty text keeps the default, while any first character but Y turns the date off.
    if (readTextValue(key, u"ShowDate", text, TEXT_BUFFER_UNITS) && lstrlen(text) >= 1)
        appSettings.showDate = text[0] == u'Y';

    // Goes through a plain integer because divertProfile is atomic and readDwordValue needs an
    // ordinary pointer; a failed read leaves the field untouched.
    std::int32_t value = 0;
    if (readDwordValue(key, u"fwdProfile", &value))
        appSettings.divertProfile = value;
    if (readDwordValue(key, u"phnProfile", &value))
        appSettings.phoneProfile = value;

    RegCloseKey(key);
}

void saveSettings() {
    MainKeyPath path;
    if (!openMainKeyPath(&path, nullptr))
        return;

    // Built from the same table that loadSettings reads with, so both agree on each position.
    WCHAR settingsText[SETTINGS_CHAR_COUNT + 1];
    for (int i = 0; i < SETTINGS_CHAR_COUNT; ++i)
        settingsText[i] = appSettings.*settingsCharOrder[i] ? u'1' : u'0';
    settingsText[SETTINGS_CHAR_COUNT] = 0;
    writeTextValue(path.mainKey, u"Settings", settingsText);
    writeTextValue(path.mainKey, u"OPTION", appSettings.largeIcons ? u"B" : u"S");
    writeTextValue(path.mainKey, u"ShowDate", appSettings.showDate ? u"Y" : u"N");
    writeDwordValue(path.mainKey, u"phnProfile", appSettings.phoneProfile);
    writeDwordValue(path.mainKey, u"fwdProfile", appSettings.divertProfile);
    // Written for readers of the key only: loadSettings does not restore it, so each start begins
    // with false.
    writeDwordValue(path.mainKey, u"fwdinprogress", appSettings.divertInProgress ? 1 : 0);

    // Requested after the last write, so that anything reading the key while it repaints finds the
    // complete new set.
    repaintTodayScreen();
    closeMainKeyPath(&path);
}

// When the key path cannot be opened, the early return also skips the indicators and the repaint.
void publishStatus() {
    MainKeyPath path;
    if (!openMainKeyPath(&path, nullptr))
        return;

    // Position carries the meaning: an active divert while charging, with no alarm and no data
    // connection, gives "1001".
    WCHAR flagsText[5];
    flagsText[0] = statusRecord.divertActive ? u'1' : u'0';
    flagsText[1] = statusRecord.alarmSet ? u'1' : u'0';
    flagsText[2] = statusRecord.gprsConnected ? u'1' : u'0';
    flagsText[3] = statusRecord.charging ? u'1' : u'0';
    flagsText[4] = 0;
    writeTextValue(path.mainKey, u"Opr", statusRecord.operatorName);
    writeTextValue(path.mainKey, u"Flags", flagsText);
    writeDwordValue(path.mainKey, u"BTRY", statusRecord.batteryPercent);
    writeDwordValue(path.mainKey, u"MEM", statusRecord.memoryFreePercent);
    writeDwordValue(path.mainKey, u"AVAIL", statusRecord.freeBytes);

    updateIndicators();
    repaintTodayScreen();
    closeMainKeyPath(&path);
}

// Finds the window by class alone, whatever its title, and only marks it for painting, so the call
// returns without waiting for the new picture.
void repaintTodayScreen() {
    HWND todayScreen = FindWindow(u"DesktopExplorerWindow", nullptr);
    if (todayScreen != nullptr)
        InvalidateRect(todayScreen, nullptr, TRUE);
}
