// Phone profile application: the wave-out volume, the platform's sound settings under
// HKEY_CURRENT_USER\ControlPanel, and the taskbar's volume popup for the vibrate and silent cases.
#include "phone_profile_apply.h"

#include "phone_profiles.h"
#include "program.h"
#include "registry_values.h"
#include "resource.h"
#include "settings_store.h"

// Empty until loadRingToneDirectory fills it with the default or with the registry's directory.
WCHAR ringToneDirectory[RING_TONE_DIRECTORY_UNITS] = {};

namespace {

const WCHAR* const DEFAULT_RING_TONE_DIRECTORY = u"\\Windows\\Rings";
const WCHAR* const RING_CATEGORY_PATH = u"ControlPanel\\SoundCategories\\Ring";
const WCHAR* const RING_TONE_PATH = u"ControlPanel\\Sounds\\RingTone0";
// Both markers take the place of a sound name in the Sound value of RingTone0. applyPhoneProfile
// writes them when the volume popup cannot be used, and checkPhoneProfile recognises them in any
// letter case.
const WCHAR* const VIBRATE_MARKER = u"*vibrate*";
const WCHAR* const NONE_MARKER = u"*none*";

// The system volume runs from 0 to 10 and the ringer volume from 0 to 5. readDeviceVolumes reads
// the wave volume back on the ringer's scale, which is why checkPhoneProfile halves the system
// volume before comparing.
const int SYSTEM_VOLUME_LEVELS = 10;
const int RINGER_VOLUME_LEVELS = 5;
const DWORD FULL_VOLUME = 65535;

// A ring script is read into a buffer of this many units, 512 bytes; the ring tone's sound and
// directory into one of RING_TONE_DIRECTORY_UNITS units, 520 bytes.
const int SCRIPT_UNITS = 256;

// The volume popup of the taskbar: where its icon is tapped, measured from the right edge, and
// the commands of its inner dialog.
const int VOLUME_ICON_RIGHT_OFFSET = 72;
const int VOLUME_ICON_Y = 10;
// Each number serves both as the command sent to the inner dialog and as the ID by which the
// control itself is looked up there.
const int POPUP_COMMAND_VIBRATE = 522;
const int POPUP_COMMAND_OFF = 523;

const UINT VIBRATOR_LED = 1;
const DWORD VIBRATE_PULSE_MS = 1500;

bool hasClassName(HWND window, const WCHAR* className, bool ignoreCase) {
    // The buffer starts out empty, so if the class name cannot be read, the comparison fails for
    // the names passed here.
    WCHAR text[TEXT_BUFFER_UNITS] = {};
    GetClassName(window, text, TEXT_BUFFER_UNITS);
    return (ignoreCase ? lstrcmpi(text, className) : lstrcmp(text, className)) == 0;
}

// A level of 0 to levels scaled to 16 bits and put in both channels. A level out of its range,
// which only a hand-edited profile holds, is taken as the nearest end, so that it cannot spill
// into the other channel's half.
DWORD volumeWord(std::int32_t level, std::int32_t levels) {
    if (level < 0)
        level = 0;
    if (level > levels)
        level = levels;
    // The product is formed before the division to keep the precision; the largest, 10 * 65535,
    // fits in 32 bits. Level 3 of 5 gives 39321, or 0x9999, and so the word 0x99999999.
    DWORD half = static_cast<DWORD>(level) * FULL_VOLUME / static_cast<DWORD>(levels);
    return half | (half << 16);
}

// The script of a ring type, empty for a ring type outside the table.
void loadRingScript(std::int32_t ringType, WCHAR* script, int count) {
    clearText(script, count);
    // The string IDs of the scripts must run on from IDS_RING_SCRIPT in the order of the ring
    // types, as the type is simply added to the first ID.
    if (ringType >= 0 && ringType < RING_TYPE_COUNT)
        LoadString(programInstance, IDS_RING_SCRIPT + static_cast<UINT>(ringType), script, count);
}

void invalidateWindowOfClass(const WCHAR* className) {
    HWND window = FindWindow(className, nullptr);
    if (window != nullptr)
        InvalidateRect(window, nullptr, TRUE);
}

// The state goes into OffOnBlink, where 0 is off and 1 is on. The vibrator is driven as a
// notification LED and keeps its state until the next call.
void setVibrator(int state) {
    NLED_SETTINGS_INFO settings = {};
    settings.LedNum = VIBRATOR_LED;
    settings.OffOnBlink = state;
    NLedSetDevice(NLED_SETTINGS_INFO_ID, &settings);
}

} // namespace

void loadRingToneDirectory() {
    // The default goes in first, so that a missing key or an unreadable value still leaves a
    // directory to use.
    lstrcpy(ringToneDirectory, DEFAULT_RING_TONE_DIRECTORY);

    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, RING_CATEGORY_PATH, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    WCHAR text[RING_TONE_DIRECTORY_UNITS + 1];
    if (readTextValue(key, u"Directory", text, RING_TONE_DIRECTORY_UNITS))
        lstrcpyn(ringToneDirectory, text, RING_TONE_DIRECTORY_UNITS);
    RegCloseKey(key);
}

// Sets the wave volume at once, then stores the settings in the registry. If the ControlPanel key
// cannot be opened, the wave volume has changed all the same.
void setDeviceVolumes(std::int32_t systemVolume, std::int32_t ringerVolume) {
    DWORD waveVolume = volumeWord(systemVolume, SYSTEM_VOLUME_LEVELS);
    DWORD ringerWord = volumeWord(ringerVolume, RINGER_VOLUME_LEVELS);
    waveOutSetVolume(nullptr, waveVolume);

    HKEY controlPanelKey = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel", 0, KEY_ALL_ACCESS, &controlPanelKey) !=
        ERROR_SUCCESS)
        return;
    bool ringWritten = false;
    HKEY categoriesKey = nullptr;
    if (createSubkey(controlPanelKey, u"SoundCategories", &categoriesKey) == ERROR_SUCCESS) {
        HKEY ringKey = nullptr;
        if (createSubkey(categoriesKey, u"Ring", &ringKey) == ERROR_SUCCESS) {
            // InitVol takes the plain level, not the 16-bit scaled word, because readDeviceVolumes
            // returns it unscaled for comparison with the profile.
            ringWritten =
                writeDwordValue(ringKey, u"InitVol", static_cast<DWORD>(ringerVolume)) == ERROR_SUCCESS;
            RegCloseKey(ringKey);
        }
        RegCloseKey(categoriesKey);
    }
    // The volume words follow the ringer's own setting only when that one was stored.
    if (ringWritten) {
        HKEY volumeKey = nullptr;
        if (createSubkey(controlPanelKey, u"Volume", &volumeKey) == ERROR_SUCCESS) {
            writeDwordValue(volumeKey, u"Volume", waveVolume);
            writeDwordValue(volumeKey, u"Ringer", ringerWord);
            RegCloseKey(volumeKey);
        }
    }
    RegCloseKey(controlPanelKey);
}

// Stores the sound and the script that belongs to the ring type. A ringType of -1 leaves the
// stored script alone, as the marker calls need; another type outside the table stores an empty
// script.
void setRingTone(const WCHAR* sound, std::int32_t ringType) {
    HKEY controlPanelKey = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel", 0, KEY_ALL_ACCESS, &controlPanelKey) !=
        ERROR_SUCCESS)
        return;
    HKEY soundsKey = nullptr;
    if (createSubkey(controlPanelKey, u"Sounds", &soundsKey) == ERROR_SUCCESS) {
        HKEY ringToneKey = nullptr;
        if (createSubkey(soundsKey, u"RingTone0", &ringToneKey) == ERROR_SUCCESS) {
            writeTextValue(ringToneKey, u"Sound", sound);
            if (ringType != -1) {
                WCHAR script[SCRIPT_UNITS] = {};
                loadRingScript(ringType, script, SCRIPT_UNITS);
                writeTextValue(ringToneKey, u"Script", script);
            }
            RegCloseKey(ringToneKey);
        }
        RegCloseKey(soundsKey);
    }
    RegCloseKey(controlPanelKey);
}

// Works the taskbar's own popup by window messages: open it, hide it, find its inner dialog and
// send the command. True means that the command was sent, not that its effect was checked; on
// false the caller falls back to a marker in the registry.
bool switchVolumePopup(bool vibrate) {
    HWND taskbar = FindWindow(u"HHTaskBar", nullptr);
    if (taskbar == nullptr)
        return false;

    // A tap on the taskbar's volume icon opens the popup.
    LPARAM point = MAKELPARAM(GetSystemMetrics(SM_CXSCREEN) - VOLUME_ICON_RIGHT_OFFSET, VOLUME_ICON_Y);
    // SendMessage returns only after the taskbar has handled each message, so the search for the
    // popup comes after the tap has been processed.
    SendMessage(taskbar, WM_LBUTTONDOWN, 0, point);
    SendMessage(taskbar, WM_LBUTTONUP, 0, point);

    HWND todayScreen = FindWindow(u"DesktopExplorerWindow", nullptr);
    HWND popup = FindWindow(u"Dialog", nullptr);
    if (popup == nullptr) {
        // From here on, each way out brings the Today screen forward, because the tap may already
        // have changed what is in front.
        bringToForeground(todayScreen);
        return false;
    }
    // A hidden window still handles messages, so the popup can leave the screen before its command
    // is sent.
    ShowWindow(popup, SW_HIDE);

    HWND worker = GetWindow(popup, GW_CHILD);
    if (worker == nullptr || !hasClassName(worker, u"Worker", true)) {
        bringToForeground(todayScreen);
        return false;
    }
    HWND inner = GetWindow(worker, GW_CHILD);
    // The worker may have several children; the first whose class matches exactly, case included,
    // is taken.
    while (inner != nullptr && !hasClassName(inner, u"Dialog", false))
        inner = GetWindow(inner, GW_HWNDNEXT);
    if (inner == nullptr) {
        bringToForeground(todayScreen);
        return false;
    }

    int command = vibrate ? POPUP_COMMAND_VIBRATE : POPUP_COMMAND_OFF;
    // With a zero high word in wParam and the control's handle in lParam, the message looks like a
    // click on that button.
    SendMessage(inner, WM_COMMAND, static_cast<WPARAM>(command),
                reinterpret_cast<LPARAM>(GetDlgItem(inner, command)));
    bringToForeground(todayScreen);
    return true;
}

// Vibrate is tested first and wins over whatever volumes the profile holds. Silent needs both
// volumes at 0 and RING_TYPE_NONE; with any other ring type, zero volumes are written as ordinary
// settings. The broadcast must stay after the writes, or its receivers would reread the old
// values.
void applyPhoneProfile() {
    if (profileRecord.vibrate != 0) {
        if (!switchVolumePopup(true))
            setRingTone(VIBRATE_MARKER, -1);
    } else if (profileRecord.systemVolume == 0 && profileRecord.ringerVolume == 0 &&
               profileRecord.ringType == RING_TYPE_NONE) {
        if (!switchVolumePopup(false))
            setRingTone(NONE_MARKER, -1);
    } else {
        setDeviceVolumes(profileRecord.systemVolume, profileRecord.ringerVolume);
        setRingTone(profileRecord.sound, profileRecord.ringType);
    }

    // Everything that shows the sound settings rereads them.
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, 0);
    invalidateWindowOfClass(u"HHTaskBar");
    invalidateWindowOfClass(u"DesktopExplorerWindow");
}

void readDeviceVolumes(std::int32_t* level, std::int32_t* ringVolume) {
    *level = 0;
    *ringVolume = 0;

    DWORD volume = 0;
    // The low word, one channel, is enough, since volumeWord puts the same value in both. System
    // volume 7 is set as 45874 and reads back as 45874 * 5 / 65535 = 3, which equals 7 / 2 in
    // whole numbers.
    if (waveOutGetVolume(nullptr, &volume) == MMSYSERR_NOERROR)
        *level = static_cast<std::int32_t>((volume & 0xFFFF) * RINGER_VOLUME_LEVELS / FULL_VOLUME);

    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, RING_CATEGORY_PATH, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    readDwordValue(key, u"InitVol", ringVolume);
    RegCloseKey(key);
}

// sound must have room for RING_TONE_DIRECTORY_UNITS units. The ring type is not stored as a
// number, so it is found by comparing the stored script with each known one; without a match it
// stays 0.
void readRingTone(WCHAR* sound, std::int32_t* ringType) {
    clearText(sound, RING_TONE_DIRECTORY_UNITS);
    *ringType = 0;

    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, RING_TONE_PATH, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;

    WCHAR text[RING_TONE_DIRECTORY_UNITS + 1];
    if (readTextValue(key, u"Sound", text, RING_TONE_DIRECTORY_UNITS))
        lstrcpyn(sound, text, RING_TONE_DIRECTORY_UNITS);

    WCHAR script[SCRIPT_UNITS + 1];
    if (readTextValue(key, u"Script", script, SCRIPT_UNITS)) {
        for (std::int32_t candidate = 0; candidate < RING_TYPE_COUNT; ++candidate) {
            WCHAR known[SCRIPT_UNITS] = {};
            loadRingScript(candidate, known, SCRIPT_UNITS);
            if (lstrcmp(script, known) == 0) {
                *ringType = candidate;
                break;
            }
        }
    }
    RegCloseKey(key);
}

// Compares the device's present settings with profileRecord and deselects the current profile once
// they differ, for instance after a change made elsewhere. It never selects another profile that
// would fit.
void checkPhoneProfile() {
    std::int32_t level = 0;
    std::int32_t ringVolume = 0;
    readDeviceVolumes(&level, &ringVolume);
    WCHAR sound[RING_TONE_DIRECTORY_UNITS];
    std::int32_t ringType = 0;
    readRingTone(sound, &ringType);

    bool matches = false;
    // For either marker the volumes read from the device are left out of the comparison; the
    // profile only has to be of the silent or the vibrate kind.
    if (lstrcmpi(sound, NONE_MARKER) == 0) {
        matches = profileRecord.systemVolume == 0 && profileRecord.ringerVolume == 0 &&
                  profileRecord.ringType == RING_TYPE_NONE;
    } else if (lstrcmpi(sound, VIBRATE_MARKER) == 0) {
        matches = profileRecord.vibrate != 0;
    } else {
        // Two neighbouring system volumes read back as the same level.
        matches = level == profileRecord.systemVolume / 2 && profileRecord.ringerVolume == ringVolume &&
                  lstrcmpi(profileRecord.sound, sound) == 0 && profileRecord.ringType == ringType;
    }
    if (!matches)
        appSettings.phoneProfile = -1;
}

void vibratePulse() {
    setVibrator(1);
    // The calling thread is blocked for the whole pulse, 1.5 seconds, and handles no posted
    // messages meanwhile.
    Sleep(VIBRATE_PULSE_MS);
    setVibrator(0);
}
