// Putting a phone profile into effect on the handset's sound settings, checking that the handset
// still matches it, and the vibrator pulse on a call response.
#pragma once

#include <cstdint>

#include "platform/platform.h"

#define RING_TYPE_COUNT 7
#define RING_TYPE_NONE 6
#define RING_TONE_DIRECTORY_UNITS 260

// The folder of the user's ring tones, besides "\Windows\".
extern WCHAR ringToneDirectory[RING_TONE_DIRECTORY_UNITS];

// Finds the folder of the ring tones; called once at start-up.
void loadRingToneDirectory();
// Puts the working copy of the phone profile into effect.
void applyPhoneProfile();
// Sets the current phone profile to -1 when the handset's sound state no longer matches it.
void checkPhoneProfile();
// One 1.5-second pulse of the vibrator.
void vibratePulse();

// Sets the wave-out volume (level 0 to 10) and the ringer volume (0 to 5), in the device and in
// the sound settings.
void setDeviceVolumes(std::int32_t systemVolume, std::int32_t ringerVolume);
// Writes the ring tone and, unless ringType is -1, the ring type's script.
void setRingTone(const WCHAR* sound, std::int32_t ringType);
// Switches the ringer to vibrate or off through the taskbar's volume popup; false when the popup
// could not be operated.
bool switchVolumePopup(bool vibrate);
// The wave-out volume as a level 0 to 5, and the ringer volume 0 to 5.
void readDeviceVolumes(std::int32_t* level, std::int32_t* ringVolume);
// The ring tone (sound holds RING_TONE_DIRECTORY_UNITS units) and the ring type its script gives.
void readRingTone(WCHAR* sound, std::int32_t* ringType);
