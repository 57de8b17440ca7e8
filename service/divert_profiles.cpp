// The divert profile store: one subkey per profile with five text values.
#include "divert_profiles.h"

#include "registry_values.h"

DivertProfile divertRecord = {};

namespace {

// Texts of a profile's key are read into a buffer of this many units, 512 bytes.
const int PROFILE_TEXT_UNITS = 256;

void clearDivertRecord() {
    clearText(divertRecord.name, DIVERT_FIELD_UNITS);
    clearText(divertRecord.allCalls, DIVERT_FIELD_UNITS);
    clearText(divertRecord.unavailable, DIVERT_FIELD_UNITS);
    clearText(divertRecord.busy, DIVERT_FIELD_UNITS);
    clearText(divertRecord.noAnswer, DIVERT_FIELD_UNITS);
}

void formatProfileKeyName(WCHAR* name, std::size_t count, int index) {
    _snwprintf(name, count, u"C%d", index);
}

// Reads a text value of whatever type into field; a text longer than the buffer does not read and
// leaves the field as it was.
void readField(HKEY key, const WCHAR* valueName, WCHAR* field) {
    WCHAR text[PROFILE_TEXT_UNITS + 1];
    if (readTextValue(key, valueName, text, PROFILE_TEXT_UNITS))
        copyFieldText(field, DIVERT_FIELD_UNITS, text);
}

// A given number that is set needs the profile's number to be set and to match it; a given
// number that is not set needs the profile's to be empty too.
bool conditionalNumberMatches(const WCHAR* given, const WCHAR* stored) {
    if (given[0] == 0)
        return stored[0] == 0;
    return stored[0] != 0 && numbersMatch(given, stored) == 1;
}

bool divertRecordMatches(const ForwardNumbers& numbers) {
    if (numbers.allCalls[0] != 0)
        return divertRecord.allCalls[0] != 0 && numbersMatch(numbers.allCalls, divertRecord.allCalls) == 1;
    return divertRecord.allCalls[0] == 0 &&
           conditionalNumberMatches(numbers.unavailable, divertRecord.unavailable) &&
           conditionalNumberMatches(numbers.busy, divertRecord.busy) &&
           conditionalNumberMatches(numbers.noAnswer, divertRecord.noAnswer);
}

} // namespace

void copyFieldText(WCHAR* field, int count, const WCHAR* text) {
    int length = 0;
    while (length < count - 1 && text[length] != 0)
        ++length;
    // Cutting between the two halves of a surrogate pair would leave half a character behind.
    if (length > 0 && length == count - 1 && text[length] != 0 && text[length - 1] >= 0xD800 &&
        text[length - 1] <= 0xDBFF)
        --length;
    for (int i = 0; i < length; ++i)
        field[i] = text[i];
    field[length] = 0;
}

void loadDivertProfile(int index) {
    clearDivertRecord();
    if (index == -1)
        return;

    WCHAR path[64] = {};
    _snwprintf(path, 64, u"Software\\Norv\\NorvPlus\\C%d", index);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    readField(key, u"Name", divertRecord.name);
    readField(key, u"ALL", divertRecord.allCalls);
    readField(key, u"NA", divertRecord.unavailable);
    readField(key, u"NOANS", divertRecord.noAnswer);
    readField(key, u"BUSY", divertRecord.busy);
    RegCloseKey(key);
}

void saveDivertProfile(int index) {
    WCHAR name[16] = {};
    formatProfileKeyName(name, 16, index);
    MainKeyPath path;
    if (!openMainKeyPath(&path, name))
        return;
    writeTextValue(path.subkey, u"Name", divertRecord.name);
    writeTextValue(path.subkey, u"ALL", divertRecord.allCalls);
    writeTextValue(path.subkey, u"NA", divertRecord.unavailable);
    writeTextValue(path.subkey, u"NOANS", divertRecord.noAnswer);
    writeTextValue(path.subkey, u"BUSY", divertRecord.busy);
    closeMainKeyPath(&path);
}

int numbersMatch(const WCHAR* lineNumber, const WCHAR* profileNumber) {
    int lineLength = lstrlen(lineNumber);
    int profileLength = lstrlen(profileNumber);
    int common = lineLength < profileLength ? lineLength : profileLength;
    const WCHAR* lineTail = lineNumber + (lineLength - common);
    const WCHAR* profileTail = profileNumber + (profileLength - common);
    return _wcsnicmp(lineTail, profileTail, static_cast<std::size_t>(common)) == 0 ? 1 : 0;
}

int matchDivertProfile(const ForwardNumbers& numbers) {
    if (numbers.allCalls[0] == 0 && numbers.unavailable[0] == 0 && numbers.busy[0] == 0 &&
        numbers.noAnswer[0] == 0)
        return -1;
    for (int index = 0; index < DIVERT_PROFILE_COUNT; ++index) {
        loadDivertProfile(index);
        if (divertRecordMatches(numbers))
            return index;
    }
    return -1;
}
