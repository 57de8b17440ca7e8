#include "tray_icons.h"

#include "main_window.h"
#include "phone_window_hooks.h"
#include "program.h"
#include "settings_store.h"

std::int32_t iconFrame = -1;

namespace {

const UINT MAIN_ICON_ID = 3001;
const int MAIN_ICON_PICTURE = 101;
const int MAIN_ICON_SIZE = 16;
const int ANIMATION_FIRST_PICTURE = 130;
const std::int32_t ANIMATION_LAST_FRAME = 3;

const UINT ALARM_ICON_ID = 0x3100;
const UINT GPRS_ICON_ID = 0x3101;
const UINT FORWARD_ICON_ID = 0x3102;
const UINT DIVERT_PROFILE_ICON_ID = 0x3103;
const UINT PHONE_PROFILE_ICON_ID = 0x3104;
const UINT BATTERY_ICON_ID = 0x3105;
const UINT MEMORY_ICON_ID = 0x3106;
const UINT CARD_ICON_ID = 0x3107;
const UINT EXPLORER_ICON_ID = 0x3108;
const UINT CALCULATOR_ICON_ID = 0x3109;
const UINT MESSENGER_ICON_ID = 0x310A;
const UINT FIRST_INDICATOR_ID = ALARM_ICON_ID;
const UINT LAST_INDICATOR_ID = MESSENGER_ICON_ID;
const int INDICATOR_COUNT = static_cast<int>(LAST_INDICATOR_ID - FIRST_INDICATOR_ID + 1);

const int ALARM_PICTURE = 104;
const int FORWARD_PICTURE = 105;
const int DIVERT_PROFILE_PICTURE = 106;
const int PHONE_PROFILE_PICTURE = 107;
const int GPRS_PICTURE = 108;
const int CARD_PICTURE = 124;

const int BATTERY_CHARGING_PICTURE = 111;
const int BATTERY_FULL_PICTURE = 112;
const int BATTERY_THREE_BARS_PICTURE = 113;
const int BATTERY_TWO_BARS_PICTURE = 114;
const int BATTERY_ONE_BAR_PICTURE = 115;
const int BATTERY_EMPTY_PICTURE = 116;

const int MEMORY_FULL_PICTURE = 117;
const int MEMORY_TWO_BARS_PICTURE = 118;
const int MEMORY_ONE_BAR_PICTURE = 119;
const int MEMORY_EMPTY_PICTURE = 120;
const int MEMORY_THREE_BARS_PICTURE = 122;

// Where a picture comes from: one of the program's own icon resources, or the first icon of
// another program's file.
struct Picture {
    int resource;
    const WCHAR* programFile;
};

// The indicators that show a fixed picture while their condition holds. The battery and memory
// indicators change their picture with the level and are handled on their own.
struct Indicator {
    UINT id;
    UINT callbackMessage; // 0: taps are not reported
    Picture picture;
    bool (*present)();
};

bool alarmShown() {
    return appSettings.showAlarm && statusRecord.alarmSet;
}
bool gprsShown() {
    return appSettings.showGprs && statusRecord.gprsConnected;
}
bool forwardShown() {
    return appSettings.showForward && statusRecord.divertActive;
}
bool divertProfileShown() {
    return appSettings.shortcutDivertProfile && appSettings.divertProfilesEnabled;
}
bool phoneProfileShown() {
    return appSettings.shortcutPhoneProfile;
}
bool cardShown() {
    return appSettings.shortcutCardExchange;
}
bool explorerShown() {
    return appSettings.shortcutExplorer;
}
bool calculatorShown() {
    return appSettings.shortcutCalculator;
}
bool messengerShown() {
    return appSettings.showMessenger && messengerSignedIn;
}

const Indicator FIXED_INDICATORS[] = {
    {ALARM_ICON_ID, MSG_TRAY_ALARM, {ALARM_PICTURE, nullptr}, alarmShown},
    {GPRS_ICON_ID, MSG_TRAY_GPRS, {GPRS_PICTURE, nullptr}, gprsShown},
    {FORWARD_ICON_ID, 0, {FORWARD_PICTURE, nullptr}, forwardShown},
    {DIVERT_PROFILE_ICON_ID, MSG_TRAY_DIVERT_PROFILE, {DIVERT_PROFILE_PICTURE, nullptr}, divertProfileShown},
    {PHONE_PROFILE_ICON_ID, MSG_TRAY_PHONE_PROFILE, {PHONE_PROFILE_PICTURE, nullptr}, phoneProfileShown},
    {CARD_ICON_ID, MSG_TRAY_CARD, {CARD_PICTURE, nullptr}, cardShown},
    {EXPLORER_ICON_ID, MSG_TRAY_EXPLORER, {0, u"\\Windows\\fexplore.exe"}, explorerShown},
    {CALCULATOR_ICON_ID, MSG_TRAY_CALCULATOR, {0, u"\\Windows\\Calc.exe"}, calculatorShown},
    {MESSENGER_ICON_ID, MSG_TRAY_MESSENGER, {0, u"\\Windows\\instmsgr.exe"}, messengerShown},
};

// Indexed by id - FIRST_INDICATOR_ID. The shell holds the icons; these say which ones this program
// has added, so that an icon is added once and deleted once.
bool indicatorPresent[INDICATOR_COUNT] = {};
std::int32_t shownBatteryPercent = -1;
bool shownCharging = false;
std::int32_t shownMemoryPercent = -1;
// The main icon's current picture, kept until the next one has replaced it in the tray.
HICON mainIconPicture = nullptr;
// The window that owns every icon: the main window, known here from its creation on, before
// CreateWindowEx has handed it to anyone else.
HWND iconOwner = nullptr;

bool& presentFlag(UINT id) {
    return indicatorPresent[id - FIRST_INDICATOR_ID];
}

NOTIFYICONDATA iconRecord(UINT id) {
    NOTIFYICONDATA data = {};
    data.cbSize = sizeof(NOTIFYICONDATA);
    data.hWnd = iconOwner;
    data.uID = id;
    return data;
}

HICON loadResourcePicture(int resource) {
    return LoadIcon(programInstance, MAKEINTRESOURCE(resource));
}

HICON loadMainPicture() {
    return static_cast<HICON>(LoadImage(programInstance, MAKEINTRESOURCE(MAIN_ICON_PICTURE), IMAGE_ICON,
                                        MAIN_ICON_SIZE, MAIN_ICON_SIZE, 0));
}

HICON loadPicture(const Picture& picture) {
    if (picture.programFile == nullptr)
        return loadResourcePicture(picture.resource);
    HICON small = nullptr;
    if (ExtractIconEx(picture.programFile, 0, nullptr, &small, 1) == 0)
        return nullptr;
    return small;
}

// The shell keeps its own copy of a picture once it has it, so ours goes at once.
void sendIcon(DWORD operation, NOTIFYICONDATA& data, HICON picture) {
    data.hIcon = picture;
    Shell_NotifyIcon(operation, &data);
    if (picture != nullptr)
        DestroyIcon(picture);
}

void deleteIndicator(UINT id) {
    NOTIFYICONDATA data = iconRecord(id);
    Shell_NotifyIcon(NIM_DELETE, &data);
    presentFlag(id) = false;
    // An icon that comes back gets a picture for the value of its time.
    if (id == BATTERY_ICON_ID) {
        shownBatteryPercent = -1;
        shownCharging = false;
    } else if (id == MEMORY_ICON_ID) {
        shownMemoryPercent = -1;
    }
}

void updateFixedIndicator(const Indicator& indicator) {
    if (!indicator.present()) {
        if (presentFlag(indicator.id))
            deleteIndicator(indicator.id);
        return;
    }
    if (presentFlag(indicator.id))
        return;
    NOTIFYICONDATA data = iconRecord(indicator.id);
    data.uFlags = NIF_ICON;
    if (indicator.callbackMessage != 0) {
        data.uFlags |= NIF_MESSAGE;
        data.uCallbackMessage = indicator.callbackMessage;
    }
    sendIcon(NIM_ADD, data, loadPicture(indicator.picture));
    presentFlag(indicator.id) = true;
}

int batteryPicture(bool charging, std::int32_t percent) {
    if (charging)
        return BATTERY_CHARGING_PICTURE;
    if (percent < 10)
        return BATTERY_EMPTY_PICTURE;
    if (percent <= 25)
        return BATTERY_ONE_BAR_PICTURE;
    if (percent <= 50)
        return BATTERY_TWO_BARS_PICTURE;
    if (percent <= 75)
        return BATTERY_THREE_BARS_PICTURE;
    return BATTERY_FULL_PICTURE;
}

int memoryPicture(std::int32_t percent) {
    if (percent < 10)
        return MEMORY_EMPTY_PICTURE;
    if (percent <= 25)
        return MEMORY_ONE_BAR_PICTURE;
    if (percent <= 50)
        return MEMORY_TWO_BARS_PICTURE;
    if (percent <= 75)
        return MEMORY_THREE_BARS_PICTURE;
    return MEMORY_FULL_PICTURE;
}

// Adds a level indicator with its picture, or gives it a new picture when the level changed since
// it was last shown; an unchanged level sends nothing.
void showLevelIndicator(UINT id, UINT callbackMessage, bool changed, int picture) {
    bool& present = presentFlag(id);
    if (present && !changed)
        return;
    NOTIFYICONDATA data = iconRecord(id);
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    data.uCallbackMessage = callbackMessage;
    sendIcon(present ? NIM_MODIFY : NIM_ADD, data, loadResourcePicture(picture));
    present = true;
}

void updateBatteryIndicator() {
    if (!appSettings.showBattery) {
        if (presentFlag(BATTERY_ICON_ID))
            deleteIndicator(BATTERY_ICON_ID);
        return;
    }
    std::int32_t percent = statusRecord.batteryPercent;
    bool charging = statusRecord.charging;
    bool changed = percent != shownBatteryPercent || charging != shownCharging;
    showLevelIndicator(BATTERY_ICON_ID, MSG_TRAY_BATTERY, changed, batteryPicture(charging, percent));
    shownBatteryPercent = percent;
    shownCharging = charging;
}

void updateMemoryIndicator() {
    if (!appSettings.showMemory) {
        if (presentFlag(MEMORY_ICON_ID))
            deleteIndicator(MEMORY_ICON_ID);
        return;
    }
    std::int32_t percent = statusRecord.memoryFreePercent;
    bool changed = percent != shownMemoryPercent;
    showLevelIndicator(MEMORY_ICON_ID, MSG_TRAY_MEMORY, changed, memoryPicture(percent));
    shownMemoryPercent = percent;
}

// Puts a new picture into the main icon and lets the one it replaces go.
void replaceMainPicture(HICON picture) {
    NOTIFYICONDATA data = iconRecord(MAIN_ICON_ID);
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    data.uCallbackMessage = MSG_TRAY_MENU;
    data.hIcon = picture;
    Shell_NotifyIcon(NIM_MODIFY, &data);
    if (mainIconPicture != nullptr)
        DestroyIcon(mainIconPicture);
    mainIconPicture = picture;
}

} // namespace

void addMainIcon(HWND owner) {
    iconOwner = owner;
    NOTIFYICONDATA data = iconRecord(MAIN_ICON_ID);
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    data.uCallbackMessage = MSG_TRAY_MENU;
    data.hIcon = loadMainPicture();
    Shell_NotifyIcon(NIM_ADD, &data);
    if (mainIconPicture != nullptr)
        DestroyIcon(mainIconPicture);
    mainIconPicture = data.hIcon;
}

void removeAllIcons() {
    for (UINT id = FIRST_INDICATOR_ID; id <= LAST_INDICATOR_ID; ++id)
        deleteIndicator(id);
    NOTIFYICONDATA data = iconRecord(MAIN_ICON_ID);
    Shell_NotifyIcon(NIM_DELETE, &data);
    if (mainIconPicture != nullptr)
        DestroyIcon(mainIconPicture);
    mainIconPicture = nullptr;
    iconFrame = -1;
}

void updateIndicators() {
    // Id order: the fixed indicators below the battery, the two level indicators, the rest.
    for (const Indicator& indicator : FIXED_INDICATORS) {
        if (indicator.id == CARD_ICON_ID) {
            updateBatteryIndicator();
            updateMemoryIndicator();
        }
        updateFixedIndicator(indicator);
    }
}

void animateMainIcon() {
    ++iconFrame;
    if (iconFrame > ANIMATION_LAST_FRAME)
        iconFrame = 0;
    replaceMainPicture(loadResourcePicture(ANIMATION_FIRST_PICTURE + iconFrame));
}

void restoreMainIcon() {
    iconFrame = -1;
    replaceMainPicture(loadMainPicture());
}
