// Reading and writing single registry values, and opening the main key
// HKEY_CURRENT_USER\Software\Norv\NorvPlus for writing, shared by the stores that keep their
// values there and by the sound settings.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The keys opened on the way to the main key, and the subkey below it when one was asked for.
struct MainKeyPath {
    HKEY softwareKey;
    HKEY norvKey;
    HKEY mainKey;
    HKEY subkey;
};

// Sets the first count units of a text buffer to zero.
void clearText(WCHAR* text, int count);
// Reads a text value of whatever type into text, which holds units + 1 units. The buffer is
// cleared first and at most units units are read, so the cleared last unit always terminates the
// text even when the stored value carries no terminator of its own. A value that does not fit
// counts as absent.
bool readTextValue(HKEY key, const WCHAR* name, WCHAR* text, int units);
// Reads a 32-bit value of whatever type; anything but exactly four bytes counts as absent, and
// value is left as it was.
bool readDwordValue(HKEY key, const WCHAR* name, std::int32_t* value);
// Reads a value of whatever type into a four-byte buffer cleared first: a stored value of up to
// four bytes fits and fills the buffer's first bytes; a longer one counts as absent, and value is
// left as it was.
bool readFourByteValue(HKEY key, const WCHAR* name, std::int32_t* value);
// Writes text as REG_SZ, its terminator included.
void writeTextValue(HKEY key, const WCHAR* name, const WCHAR* text);
// Writes value as REG_DWORD and returns what the registry answered.
LONG writeDwordValue(HKEY key, const WCHAR* name, DWORD value);
// Creates or opens the subkey name of parent with full access.
LONG createSubkey(HKEY parent, const WCHAR* name, HKEY* key);

// Opens HKEY_CURRENT_USER\Software and creates or opens "Norv", "NorvPlus" and, when subkeyName
// is not null, that subkey under it, one level at a time, all with full access. On failure
// everything opened is closed again and false is returned.
bool openMainKeyPath(MainKeyPath* path, const WCHAR* subkeyName);
// Closes what openMainKeyPath opened, innermost first.
void closeMainKeyPath(MainKeyPath* path);
