// Sound: the wave-out volume and the notification LEDs (LED 1 is the vibrator).
#pragma once

#include "platform/types.h"

using MMRESULT = UINT;
PLATFORM_DECLARE_HANDLE(HWAVEOUT);

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_INVALPARAM 11

/// The volume of a wave-out device (device 0 is passed as a null handle): the low 16 bits are the
/// left channel, the high 16 bits the right.
PLATFORM_API MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume);
PLATFORM_API MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);

#define NLED_COUNT_INFO_ID 0
#define NLED_SUPPORTS_INFO_ID 1
#define NLED_SETTINGS_INFO_ID 2

struct NLED_SETTINGS_INFO {
    UINT LedNum;
    INT OffOnBlink; // 0 off, 1 on, 2 blink
    LONG TotalCycleTime;
    LONG OnTime;
    LONG OffTime;
    INT MetaCycleOn;
    INT MetaCycleOff;
};

struct NLED_COUNT_INFO {
    UINT cLeds;
};

/// What an LED can do (request NLED_SUPPORTS_INFO_ID, LedNum set by the caller).
struct NLED_SUPPORTS_INFO {
    UINT LedNum;
    LONG lCycleAdjust;          // granularity of the cycle times in microseconds, -1 when none
    BOOL fAdjustTotalCycleTime; // the cycle times can be set
    BOOL fAdjustOnTime;
    BOOL fAdjustOffTime;
    BOOL fMetaCycleOn;
    BOOL fMetaCycleOff;
};

/// Sets a notification LED (request NLED_SETTINGS_INFO_ID with an NLED_SETTINGS_INFO).
PLATFORM_API BOOL NLedSetDevice(UINT request, void* input);
/// Reads LED information (NLED_COUNT_INFO_ID, NLED_SUPPORTS_INFO_ID, NLED_SETTINGS_INFO_ID; the
/// last two read the LED whose number the caller put in LedNum).
PLATFORM_API BOOL NLedGetDeviceInfo(UINT request, void* output);

#define SND_SYNC 0x00000000
#define SND_ASYNC 0x00000001
#define SND_NODEFAULT 0x00000002
#define SND_MEMORY 0x00000004
#define SND_LOOP 0x00000008
#define SND_NOSTOP 0x00000010
#define SND_ALIAS 0x00010000
#define SND_FILENAME 0x00020000
#define SND_RESOURCE 0x00040004

/// Plays a sound file on the speaker, stopping the sound that plays (SND_NOSTOP: fails instead
/// while one plays). SND_SYNC returns when the sound has ended or was stopped; SND_ASYNC at once.
/// A null sound stops the sound that the calling process started. Files only: memory, alias,
/// resource and looped sounds fail with ERROR_NOT_SUPPORTED.
PLATFORM_API BOOL PlaySound(LPCWSTR sound, HMODULE module, DWORD flags);
