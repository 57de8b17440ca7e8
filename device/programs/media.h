// The device's media player and the sound side of a fresh image: ring tone files, the factory
// sound settings and the file types that open sounds with the player.
#pragma once

#include <filesystem>

#include "platform/host/result.h"
#include "platform/types.h"

namespace device::programs {

inline constexpr const char16_t* kMediaPlayerProgram = u"\\Windows\\mediaplay.exe";
/// The class of the player's (hidden) window; one player plays at a time.
inline constexpr const char16_t* kMediaPlayerClass = u"MediaPlayerWindow";

/// The media player: plays the sound file its command line names (quoted or not) and ends when
/// the sound has ended, or when it is closed. A player started while another plays closes that
/// one first, so the new sound replaces the old. Exit code 0 when the sound played (to its end or
/// until closed), 1 when there was no file or it could not be played.
int mediaPlayerMain(HINSTANCE instance, LPCWSTR commandLine);

/// The factory ring tone, a file in \Windows.
inline constexpr const char16_t* kFactoryRingTone = u"Ring-Classic.wav";
/// The factory ring script: ring type "Ring".
inline constexpr const char16_t* kFactoryRingScript = u"apw3r";
/// The factory ring tone directory.
inline constexpr const char16_t* kRingToneDirectory = u"\\Windows\\Rings";
/// Factory volumes: the wave-out word (8 of 10 steps on both channels), the ringer word (4 of 5)
/// and the ringer's step.
inline constexpr DWORD kFactoryVolume = 0xCCCCCCCC;
inline constexpr DWORD kFactoryRingerVolume = 0xCCCCCCCC;
inline constexpr DWORD kFactoryRingerStep = 4;

/// Writes the ring tone files into an image's file system root (its \Windows and \Windows\Rings
/// folders must exist).
platform::Status writeRingToneFiles(const std::filesystem::path& filesRoot);

/// Writes the factory sound settings under HKEY_CURRENT_USER\ControlPanel and the sound file
/// types under HKEY_CLASSES_ROOT into the current registry. Returns ERROR_SUCCESS or the first
/// registry error.
LONG writeSoundDefaults();

} // namespace device::programs
