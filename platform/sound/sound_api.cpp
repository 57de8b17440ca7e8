// The wave-out volume, notification LED and sound playing calls over the sound model.
#include <cstring>

#include "kernel/kernel.h"
#include "kernel/scheduler.h"
#include "platform/errors.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "platform/sound.h"
#include "sound/sound_model.h"

using platform::sound::currentSound;
using platform::sound::kLedCount;
using platform::sound::kVibratorLed;

namespace {

// Device uptime in milliseconds, the clock that playback end times are measured on; 0 when no
// machine is running.
std::uint64_t deviceNow() {
    platform::kernel::Kernel* running = platform::kernel::currentKernel();
    return running ? running->scheduler().nowMs() : 0;
}

// Guards the model's LED array, which is indexed without a check of its own. The number is
// unsigned, so -1 arrives as a huge value and fails too.
bool validLed(UINT number) {
    return number < kLedCount;
}

} // namespace

MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume) {
    if (device != nullptr) {
        return MMSYSERR_BADDEVICEID;
    }
    if (volume == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    *volume = currentSound().volume();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
    if (device != nullptr) {
        return MMSYSERR_BADDEVICEID;
    }
    currentSound().setVolume(volume);
    return MMSYSERR_NOERROR;
}

BOOL NLedSetDevice(UINT request, void* input) {
    if (request != NLED_SETTINGS_INFO_ID || input == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    NLED_SETTINGS_INFO settings;
    // The caller's block is untyped, so it is copied out rather than read in place; the checks and
    // the store then work on the same copy.
    std::memcpy(&settings, input, sizeof(settings));
    if (!validLed(settings.LedNum) || settings.OffOnBlink < 0 || settings.OffOnBlink > 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A blinking LED needs a cycle; the vibrator has none of its own and, asked to blink, runs.
    if (settings.OffOnBlink == 2 && settings.LedNum != kVibratorLed &&
        (settings.TotalCycleTime < 0 || settings.OnTime < 0 || settings.OffTime < 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The whole block replaces the stored one, cycle times included, even if the on, off or blink
    // state stays the same.
    currentSound().setLed(settings);
    return TRUE;
}

BOOL NLedGetDeviceInfo(UINT request, void* output) {
    if (output == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (request) {
    case NLED_COUNT_INFO_ID: {
        NLED_COUNT_INFO count{kLedCount};
        std::memcpy(output, &count, sizeof(count));
        return TRUE;
    }
    case NLED_SUPPORTS_INFO_ID: {
        NLED_SUPPORTS_INFO supports;
        // The block is input as well as output: the caller fills in LedNum to say which LED it
        // asks about.
        std::memcpy(&supports, output, sizeof(supports));
        if (!validLed(supports.LedNum)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Cycle times can be adjusted on the notification LED only; the vibrator reports -1 and
        // FALSE for them.
        bool blinks = supports.LedNum != kVibratorLed;
        supports.lCycleAdjust = blinks ? 1000 : -1;
        supports.fAdjustTotalCycleTime = blinks;
        supports.fAdjustOnTime = blinks;
        supports.fAdjustOffTime = blinks;
        supports.fMetaCycleOn = FALSE;
        supports.fMetaCycleOff = FALSE;
        std::memcpy(output, &supports, sizeof(supports));
        return TRUE;
    }
    case NLED_SETTINGS_INFO_ID: {
        NLED_SETTINGS_INFO settings;
        std::memcpy(&settings, output, sizeof(settings));
        if (!validLed(settings.LedNum)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        settings = currentSound().led(settings.LedNum);
        std::memcpy(output, &settings, sizeof(settings));
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

// Checks the request, measures the file and starts it in the model, then returns at once
// (SND_ASYNC) or waits for the end. The checks and the measuring come before the start, so a
// refused or unreadable sound leaves the one playing alone.
BOOL PlaySound(LPCWSTR sound, HMODULE, DWORD flags) {
    platform::sound::SoundModel& model = currentSound();
    if (sound == nullptr) {
        // The process id limits the stop to the caller's own sound; another program's plays on,
        // and the call still returns TRUE.
        model.stop(deviceNow(), GetCurrentProcessId());
        return TRUE;
    }
    // SND_RESOURCE shares its low bit with SND_MEMORY, so the type bits are tested as a group.
    constexpr DWORD kTypeBits = SND_ALIAS | SND_FILENAME | SND_RESOURCE | SND_MEMORY;
    // SND_RESOURCE is 0x00040004 and SND_MEMORY 0x4, so testing for SND_MEMORY alone would also
    // match a resource. No type bit at all is taken as a file name.
    DWORD type = flags & kTypeBits;
    if ((type != 0 && type != SND_FILENAME) || (flags & SND_LOOP) != 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (*sound == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Has to be asked before the start, which stops whatever is playing.
    if ((flags & SND_NOSTOP) != 0 && model.playing(deviceNow()) != nullptr) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    platform::sound::SoundLength length = platform::sound::soundLength(sound);
    if (!length.lengthMs) {
        SetLastError(length.error);
        return FALSE;
    }
    std::uint64_t serial = model.start(std::u16string(platform::view(sound)), GetCurrentProcessId(),
                                       deviceNow(), *length.lengthMs);
    // A sound of zero length has already ended, so there is nothing to wait for.
    if ((flags & SND_ASYNC) != 0 || *length.lengthMs == 0) {
        return TRUE;
    }
    // Waiting for the end: the model wakes the caller when another sound or a stop cuts it short.
    HANDLE wake = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (wake == nullptr) {
        // The sound has already started by now and is stopped again, since the call reports
        // failure.
        model.stop(deviceNow(), std::nullopt);
        return FALSE;
    }
    // Cleans up on leaving the function. The event is taken back from the model before its handle
    // is closed, so the model cannot signal a closed handle. If another sound has replaced this
    // one, the serial no longer matches and both model calls do nothing.
    struct Waiting {
        platform::sound::SoundModel& model;
        std::uint64_t serial;
        HANDLE wake;
        ~Waiting() {
            model.setWakeEvent(serial, nullptr);
            model.finished(serial);
            CloseHandle(wake);
        }
    } waiting{model, serial, wake};
    model.setWakeEvent(serial, wake);
    // Running into the timeout is the normal end of the sound; an early wake means it was cut
    // short. Both count as success.
    WaitForSingleObject(wake, *length.lengthMs);
    return TRUE;
}
