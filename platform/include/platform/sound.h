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

/// Sets a notification LED (request NLED_SETTINGS_INFO_ID with an NLED_SETTINGS_INFO).
PLATFORM_API BOOL NLedSetDevice(UINT request, void* input);
/// Reads LED information (NLED_COUNT_INFO_ID, NLED_SETTINGS_INFO_ID).
PLATFORM_API BOOL NLedGetDeviceInfo(UINT request, void* output);
