// The phone profile store: one subkey per profile with two texts and four numbers, and the
// defaults written on the first start.
#include "phone_profiles.h"

#include "divert_profiles.h"
#include "program.h"
#include "registry_values.h"
#include "resource.h"

PhoneProfile profileRecord = {};

namespace {

// Texts of a profile's key are read into a buffer of this many units, 512 bytes.
const int PROFILE_TEXT_UNITS = 256;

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

// Reads a text value of whatever type into a field of count units; a text longer than the buffer
// does not read and leaves the field as it was.
void readTextField(HKEY key, const WCHAR* valueName, WCHAR* field, int count) {
    WCHAR text[PROFILE_TEXT_UNITS + 1];
    if (readTextValue(key, valueName, text, PROFILE_TEXT_UNITS))
        copyFieldText(field, count, text);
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
    readFourByteValue(key, u"SYSVOL", &profileRecord.systemVolume);
    readFourByteValue(key, u"PHNVOL", &profileRecord.ringerVolume);
    readFourByteValue(key, u"RINGTYPE", &profileRecord.ringType);
    std::int32_t vibrate = 0;
    if (readFourByteValue(key, u"VIBRATE", &vibrate))
        profileRecord.vibrate = vibrate != 0 ? 1 : 0;
    RegCloseKey(key);
}

void savePhoneProfile(int index) {
    WCHAR name[16] = {};
    _snwprintf(name, 16, u"P%d", index);
    MainKeyPath path;
    if (!openMainKeyPath(&path, name))
        return;
    writeTextValue(path.subkey, u"Name", profileRecord.name);
    writeTextValue(path.subkey, u"Sound", profileRecord.sound);
    writeDwordValue(path.subkey, u"SYSVOL", profileRecord.systemVolume);
    writeDwordValue(path.subkey, u"PHNVOL", profileRecord.ringerVolume);
    writeDwordValue(path.subkey, u"RINGTYPE", profileRecord.ringType);
    writeDwordValue(path.subkey, u"VIBRATE", profileRecord.vibrate != 0 ? 1 : 0);
    closeMainKeyPath(&path);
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
