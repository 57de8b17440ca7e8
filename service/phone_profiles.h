// The eight phone profiles, kept in the subkeys P0 to P7 of the main key.
#pragma once

#include <cstdint>

#include "platform/platform.h"

#define PHONE_PROFILE_COUNT 8
// The name holds at most 79 characters, the ring tone's file name at most 259, each with its
// terminator.
#define PROFILE_NAME_UNITS 80
#define PROFILE_SOUND_UNITS 260

struct PhoneProfile {
    WCHAR name[PROFILE_NAME_UNITS];
    // The ring tone as a bare file name with its extension.
    WCHAR sound[PROFILE_SOUND_UNITS];
    // 0 to 10.
    std::int32_t systemVolume;
    // 0 to 5.
    std::int32_t ringerVolume;
    // Index into the ring type table, 0 to 6; -1 when none was chosen.
    std::int32_t ringType;
    // 1: vibrate only.
    std::int32_t vibrate;
};

// The program's one working copy of a phone profile; normally the current one.
extern PhoneProfile profileRecord;

// True when the first phone profile's subkey does not exist yet.
bool phoneProfilesMissing();
// Writes the eight default phone profiles and the eight default divert profiles.
void createDefaultProfiles();
// Fills the working copy from subkey P<index>; a missing subkey leaves it cleared.
void loadPhoneProfile(int index);
// Writes the working copy to subkey P<index>, creating the key path.
void savePhoneProfile(int index);
