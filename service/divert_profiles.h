// The eight divert profiles, kept in the subkeys C0 to C7 of the main key, and the matching of the
// line's forwarding numbers to the profile they equal.
#pragma once

#include "platform/platform.h"

#define DIVERT_PROFILE_COUNT 8
// Each field of a divert profile holds at most 79 characters and its terminator.
#define DIVERT_FIELD_UNITS 80
// Each number read from the line or the forwarding page holds at most 255 characters.
#define FORWARD_NUMBER_UNITS 256

struct DivertProfile {
    WCHAR name[DIVERT_FIELD_UNITS];
    WCHAR allCalls[DIVERT_FIELD_UNITS];
    WCHAR unavailable[DIVERT_FIELD_UNITS];
    WCHAR busy[DIVERT_FIELD_UNITS];
    WCHAR noAnswer[DIVERT_FIELD_UNITS];
};

// The four forwarding numbers as found on the line or in the platform's forwarding page; an empty
// text means that kind of forwarding is off.
struct ForwardNumbers {
    WCHAR allCalls[FORWARD_NUMBER_UNITS];
    WCHAR unavailable[FORWARD_NUMBER_UNITS];
    WCHAR busy[FORWARD_NUMBER_UNITS];
    WCHAR noAnswer[FORWARD_NUMBER_UNITS];
};

// The program's one working copy of a divert profile.
extern DivertProfile divertRecord;

// Fills the working copy from subkey C<index>; index 0 to 7, or -1, which leaves it empty.
void loadDivertProfile(int index);
// Writes the working copy to subkey C<index>, creating the key path.
void saveDivertProfile(int index);
// Index of the first stored profile whose numbers equal the given ones, or -1. The working copy
// then holds the matched profile, or the last one examined; it is untouched when all four given
// numbers are empty.
int matchDivertProfile(const ForwardNumbers& numbers);
// 1 when the two non-empty numbers are equal, without regard to case, over the length of the
// shorter one counted from their ends; else 0.
int numbersMatch(const WCHAR* lineNumber, const WCHAR* profileNumber);
// Copies text into a field of count units, cutting it to fit without splitting a surrogate pair.
void copyFieldText(WCHAR* field, int count, const WCHAR* text);
