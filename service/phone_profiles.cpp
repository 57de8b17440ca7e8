// The phone profile store: one subkey per profile with two texts and four numbers, and the
// defaults written on the first start.
#include "phone_profiles.h"

#include "divert_profiles.h"
#include "program_start.h"
#include "resource.h"

PhoneProfile profileRecord = {};

namespace {

// Texts of a profile's key are read into a buffer of this many bytes.
const DWORD PROFILE_TEXT_BYTES = 512;
const int PROFILE_TEXT_UNITS = PROFILE_TEXT_BYTES / sizeof(WCHAR);

struct DefaultPhoneProfile {
    std::int32_t systemVolume;
    std::int32_t ringerVolume;
    std::int32_t ringType;
    std::int32_t vibrate;
};

// Ring types 4 "Vibrate and ring", 6 "None" and 0 "Ring".
const DefaultPhoneProfile defaultPhoneProfiles[PHONE_PROFILE_COUNT] = {
    {8, 4, 4, 0},  // Normal
    {0, 0, 6, 0},  // Silent
    {10, 5, 4, 0}, // Outdoor
    {0, 0, 6, 1},  // Meeting
    {10, 5, 0, 0}, // Loud
    {5, 2, 0, 0},  // User Define 1
    {5, 2, 0, 0},  // User Define 2
    {5, 2, 0, 0},  // User Define 3
};

const WCHAR* const DEFAULT_RING_TONE = u"Windows Default .wav";

void clearText(WCHAR* text, int count) {
    for (int i = 0; i < count; ++i)
        text[i] = 0;
}

void clearProfileRecord() {
    clearText(profileRecord.name, PROFILE_NAME_UNITS);
    clearText(profileRecord.sound, PROFILE_SOUND_UNITS);
    profileRecord.systemVolume = 0;
    profileRecord.ringerVolume = 0;
    profileRecord.ringType = 0;
    profileRecord.vibrate = 0;
}

void formatProfilePath(WCHAR* path, std::size_t count, int index) {
    _snwprintf(path, count, u"Software\\Norv\\NorvPlus\\P%d", index);
}

// Reads a text value of whatever type into a field of count units. The buffer keeps one cleared
// unit past what is read, so a stored text without a terminator still ends there; a text longer
// than the buffer does not read and leaves the field as it was.
void readTextField(HKEY key, const WCHAR* valueName, WCHAR* field, int count) {
    WCHAR text[PROFILE_TEXT_UNITS + 1];
    clearText(text, PROFILE_TEXT_UNITS + 1);
    DWORD size = PROFILE_TEXT_BYTES;
    DWORD type = 0;
    if (RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
        ERROR_SUCCESS)
        copyFieldText(field, count, text);
}

// Reads a 32-bit value of whatever type; anything but four bytes counts as absent.
bool readNumber(HKEY key, const WCHAR* valueName, std::int32_t* value) {
    DWORD data = 0;
    DWORD size = sizeof(data);
    DWORD type = 0;
    if (RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
        ERROR_SUCCESS)
        return false;
    if (size != sizeof(data))
        return false;
    *value = static_cast<std::int32_t>(data);
    return true;
}

void writeText(HKEY key, const WCHAR* valueName, const WCHAR* text) {
    DWORD size = static_cast<DWORD>((lstrlen(text) + 1) * sizeof(WCHAR));
    RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
}

void writeNumber(HKEY key, const WCHAR* valueName, std::int32_t value) {
    DWORD data = static_cast<DWORD>(value);
    RegSetValueEx(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
}

} // namespace

bool phoneProfilesMissing() {
    WCHAR path[64] = {};
    formatProfilePath(path, 64, 0);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return true;
    RegCloseKey(key);
    return false;
}

void loadPhoneProfile(int index) {
    clearProfileRecord();

    WCHAR path[64] = {};
    formatProfilePath(path, 64, index);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    readTextField(key, u"Name", profileRecord.name, PROFILE_NAME_UNITS);
    readTextField(key, u"Sound", profileRecord.sound, PROFILE_SOUND_UNITS);
    readNumber(key, u"SYSVOL", &profileRecord.systemVolume);
    readNumber(key, u"PHNVOL", &profileRecord.ringerVolume);
    readNumber(key, u"RINGTYPE", &profileRecord.ringType);
    std::int32_t vibrate = 0;
    if (readNumber(key, u"VIBRATE", &vibrate))
        profileRecord.vibrate = vibrate != 0 ? 1 : 0;
    RegCloseKey(key);
}

void savePhoneProfile(int index) {
    HKEY softwareKey = nullptr;
    HKEY norvKey = nullptr;
    HKEY mainKey = nullptr;
    HKEY profileKey = nullptr;
    DWORD disposition = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_ALL_ACCESS, &softwareKey) != ERROR_SUCCESS)
        return;
    if (RegCreateKeyEx(softwareKey, u"Norv", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &norvKey, &disposition) == ERROR_SUCCESS) {
        if (RegCreateKeyEx(norvKey, u"NorvPlus", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           &mainKey, &disposition) == ERROR_SUCCESS) {
            WCHAR name[16] = {};
            _snwprintf(name, 16, u"P%d", index);
            if (RegCreateKeyEx(mainKey, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                               &profileKey, &disposition) == ERROR_SUCCESS) {
                writeText(profileKey, u"Name", profileRecord.name);
                writeText(profileKey, u"Sound", profileRecord.sound);
                writeNumber(profileKey, u"SYSVOL", profileRecord.systemVolume);
                writeNumber(profileKey, u"PHNVOL", profileRecord.ringerVolume);
                writeNumber(profileKey, u"RINGTYPE", profileRecord.ringType);
                writeNumber(profileKey, u"VIBRATE", profileRecord.vibrate != 0 ? 1 : 0);
                RegCloseKey(profileKey);
            }
            RegCloseKey(mainKey);
        }
        RegCloseKey(norvKey);
    }
    RegCloseKey(softwareKey);
}

void createDefaultProfiles() {
    clearProfileRecord();
    for (int i = 0; i < PHONE_PROFILE_COUNT; ++i) {
        LoadString(programInstance, IDS_PHONE_PROFILE_NAME + i, profileRecord.name, PROFILE_NAME_UNITS);
        lstrcpy(profileRecord.sound, DEFAULT_RING_TONE);
        profileRecord.systemVolume = defaultPhoneProfiles[i].systemVolume;
        profileRecord.ringerVolume = defaultPhoneProfiles[i].ringerVolume;
        profileRecord.ringType = defaultPhoneProfiles[i].ringType;
        profileRecord.vibrate = defaultPhoneProfiles[i].vibrate;
        savePhoneProfile(i);
    }

    loadDivertProfile(-1);
    for (int i = 0; i < DIVERT_PROFILE_COUNT; ++i) {
        LoadString(programInstance, IDS_DIVERT_PROFILE_NAME + i, divertRecord.name, DIVERT_FIELD_UNITS);
        saveDivertProfile(i);
    }
}
