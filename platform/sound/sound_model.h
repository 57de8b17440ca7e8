// The handset's sound hardware as programs see it: one wave-out device, two notification LEDs (the
// second being the vibrator) and the one sound that the speaker plays at a time.
//
// What it models
// - Wave-out device 0, the only one. It is named by a null handle; any other handle is not a
//   device this handset has and fails with MMSYSERR_BADDEVICEID (the platform reports a handle it
//   never opened that way when the wave driver has a single device). The volume is a 32-bit word
//   (low 16 bits the left channel, high 16 bits the right), kept exactly as set: no rounding to
//   hardware steps, so a program reads back what it wrote.
// - The volume at boot. The platform restores the word the control panel saved, the REG_DWORD
//   HKEY_CURRENT_USER\ControlPanel\Volume "Volume". The model reads it when the device first uses
//   its sound hardware after boot (the first call of any sound function), so a boot costs no
//   registry read. Without that value (or with a value of another type) the volume starts at
//   0xFFFFFFFF, full on both channels. Setting the volume never writes the registry: saving it
//   is the setting programs' business.
// - LEDs. Two: LED 0 the notification LED (off, on or blinking with its cycle times), LED 1 the
//   vibrator. The vibrator has no cycle: "blink" makes it run as "on" does. Each change of state
//   is an event line (`led 0 on|off|blink`, `vibrator on|off`); setting a state that holds already
//   logs nothing, so the log shows what a user would notice.
// - The speaker. One sound at a time, from a file: a WAV file lasts as long as its data chunk at
//   its byte rate; any other file lasts a fixed kOtherSoundMs. Starting a sound stops the one that
//   plays. A sound that starts is an event line `play "PATH"`; one stopped before its end is
//   `play stop "PATH"`. A sound that runs to its end adds no line.
//
// What it faults: nothing on its own; failures come from the calls' checks (bad devices, LED
// numbers, requests and files).
//
// What it leaves out: audio data (nothing is heard), several wave-out devices, wave-out playback
// through waveOutOpen, and LED cycle timing (a blinking LED simply is "blinking").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sound.h"
#include "platform/types.h"

namespace platform::sound {

inline constexpr UINT kLedCount = 2;
inline constexpr UINT kNotificationLed = 0;
inline constexpr UINT kVibratorLed = 1;
/// How long a sound lasts whose length its file does not tell.
inline constexpr DWORD kOtherSoundMs = 2000;
/// The volume when the registry holds none.
inline constexpr DWORD kFullVolume = 0xFFFFFFFF;

/// The sound that the speaker plays.
struct Playback {
    std::u16string path;
    DWORD ownerPid = 0;
    std::uint64_t endMs = 0;    // device uptime at which it ends by itself
    HANDLE wakeEvent = nullptr; // set when the sound is stopped, for a caller that waits for it
    std::uint64_t serial = 0;   // tells one playback from the next of the same file
};

class SoundModel {
  public:
    explicit SoundModel(DWORD startVolume) : m_volume(startVolume) {}

    DWORD volume() const { return m_volume; }
    void setVolume(DWORD volume) { m_volume = volume; }

    const NLED_SETTINGS_INFO& led(UINT number) const { return m_leds[number]; }
    /// Stores an LED's settings (number already checked) and logs the change of its state.
    void setLed(const NLED_SETTINGS_INFO& settings);

    /// The sound playing now, if it has not reached its end at device time nowMs.
    const Playback* playing(std::uint64_t nowMs) const;
    /// Starts a sound, stopping the one that plays; returns its serial.
    std::uint64_t start(std::u16string path, DWORD ownerPid, std::uint64_t nowMs, DWORD lengthMs);
    /// Stops the sound that plays, if any (and when ownerPid is given, only if it is that
    /// process's); logs it and wakes its waiting caller.
    void stop(std::uint64_t nowMs, std::optional<DWORD> ownerPid);
    /// The waiting caller of playback serial gives its wake event, or takes it back (null).
    void setWakeEvent(std::uint64_t serial, HANDLE event);
    /// Forgets playback serial once its caller has seen it end.
    void finished(std::uint64_t serial);

  private:
    DWORD m_volume;
    NLED_SETTINGS_INFO m_leds[kLedCount]{};
    std::optional<Playback> m_playback;
    std::uint64_t m_nextSerial = 1;
};

/// The sound model of the running machine, made (with the volume restored) on first use.
SoundModel& currentSound();

/// How long the sound in a file lasts, in milliseconds, reading the file through the device's
/// file system; nullopt with the platform's error code when it cannot be read or is not a sound.
struct SoundLength {
    std::optional<DWORD> lengthMs;
    DWORD error = 0;
};
SoundLength soundLength(LPCWSTR devicePath);

/// The length of a WAV file's sound from its bytes (the RIFF header, its "fmt " chunk and its
/// "data" chunk); nullopt when the bytes are not a PCM or compressed WAV file.
std::optional<DWORD> waveLengthMs(const std::uint8_t* bytes, std::size_t size);

} // namespace platform::sound
