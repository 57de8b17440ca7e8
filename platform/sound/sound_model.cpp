/*
 * Holds the state behind the sound calls: volume, LED settings and the single playback, plus the
 * code that works out a sound's length from its file. Nothing runs on a timer: a playback is a
 * record with an end time, and callers pass in the current device time to be compared with it.
 * Serials let a waiting caller touch only its own playback after others may have replaced it.
 * State changes are written to the kernel's event log.
 */
#include "sound/sound_model.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "kernel/kernel.h"
#include "platform/files.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "platform/registry.h"

namespace platform::sound {

namespace {

// Without a running kernel the line is dropped.
void logLine(std::string line) {
    if (kernel::Kernel* running = kernel::currentKernel()) {
        running->events().add(std::move(line));
    }
}

const char* stateWord(INT offOnBlink) {
    switch (offOnBlink) {
    case 0:
        return "off";
    case 1:
        return "on";
    default:
        return "blink";
    }
}

/// The volume the control panel saved, or full volume when there is none.
DWORD savedVolume() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Volume", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return kFullVolume;
    }
    DWORD value = 0;
    DWORD size = sizeof(value);
    DWORD type = 0;
    LONG result = RegQueryValueEx(key, u"Volume", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // The type and the size must both fit; a string value or a shorter one falls back to full
    // volume.
    return result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) ? value : kFullVolume;
}

// Built byte by byte, so host byte order and alignment play no part: 44 AC 00 00 gives 0xAC44, or
// 44100. The casts come before the shifts because a high byte shifted by 24 would not fit a signed
// int.
std::uint32_t readLittle32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Reads four bytes unchecked; the caller makes sure they are there.
bool hasTag(const std::uint8_t* bytes, const char* tag) {
    return std::equal(bytes, bytes + 4, tag);
}

// Goes by the name's ending, not the content.
bool isWaveFile(std::u16string_view path) {
    return path.size() >= 4 && equalsIgnoreCase(path.substr(path.size() - 4), u".wav");
}

} // namespace

void SoundModel::setLed(const NLED_SETTINGS_INFO& settings) {
    NLED_SETTINGS_INFO& stored = m_leds[settings.LedNum];
    bool changed = stored.OffOnBlink != settings.OffOnBlink;
    // Stored before the early return, so new cycle times for an LED that is already blinking are
    // kept without a log line.
    stored = settings;
    if (!changed) {
        return;
    }
    if (settings.LedNum == kVibratorLed) {
        logLine(std::string("vibrator ") + (settings.OffOnBlink == 0 ? "off" : "on"));
    } else {
        logLine("led " + std::to_string(settings.LedNum) + ' ' + stateWord(settings.OffOnBlink));
    }
}

const Playback* SoundModel::playing(std::uint64_t nowMs) const {
    // The end itself is outside: a sound started at 5000 for 2000 ms plays at 6999 and is over at
    // 7000. The record stays after that until a start, stop or finished clears it, so its presence
    // alone does not mean a sound is playing.
    return m_playback && nowMs < m_playback->endMs ? &*m_playback : nullptr;
}

std::uint64_t SoundModel::start(std::u16string path, DWORD ownerPid, std::uint64_t nowMs, DWORD lengthMs) {
    // No owner is given, so any process's sound is stopped, and its "play stop" line comes before
    // the new "play" line.
    stop(nowMs, std::nullopt);
    logLine("play " + platform::quoted(toUtf8(path)));
    m_playback = Playback{std::move(path), ownerPid, nowMs + lengthMs, nullptr, m_nextSerial++};
    return m_playback->serial;
}

void SoundModel::stop(std::uint64_t nowMs, std::optional<DWORD> ownerPid) {
    if (!m_playback || (ownerPid && *ownerPid != m_playback->ownerPid)) {
        return;
    }
    // A sound past its end gets no line, but its waiting caller is still woken and the record
    // cleared.
    if (nowMs < m_playback->endMs) {
        logLine("play stop " + platform::quoted(toUtf8(m_playback->path)));
    }
    if (m_playback->wakeEvent) {
        SetEvent(m_playback->wakeEvent);
    }
    m_playback.reset();
}

// The model only borrows the handle: it signals the event but never closes it. A serial that is no
// longer current is ignored.
void SoundModel::setWakeEvent(std::uint64_t serial, HANDLE event) {
    if (m_playback && m_playback->serial == serial) {
        m_playback->wakeEvent = event;
    }
}

void SoundModel::finished(std::uint64_t serial) {
    if (m_playback && m_playback->serial == serial) {
        m_playback.reset();
    }
}

SoundModel& currentSound() {
    // Each boot's devices start from the volume the image saved.
    return kernel::runningKernel().attachment<SoundModel>(
        [] { return std::make_unique<SoundModel>(savedVolume()); });
}

// Walks the chunks after the 12-byte RIFF header. The format chunk must come before the data
// chunk, since the length is the data size divided by the byte rate found there.
std::optional<DWORD> waveLengthMs(const std::uint8_t* bytes, std::size_t size) {
    if (size < 12 || !hasTag(bytes, "RIFF") || !hasTag(bytes + 8, "WAVE")) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> byteRate;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint8_t* chunk = bytes + at;
        std::uint32_t chunkSize = readLittle32(chunk + 4);
        if (hasTag(chunk, "fmt ")) {
            // The format chunk: tag, channels, sample rate, then the average bytes per second.
            if (chunkSize < 16 || at + 8 + 16 > size) {
                return std::nullopt;
            }
            byteRate = readLittle32(chunk + 8 + 8);
        } else if (hasTag(chunk, "data")) {
            if (!byteRate || *byteRate == 0) {
                return std::nullopt;
            }
            // 88200 bytes at 44100 per second give 2000 ms. The product needs 64 bits, and the cap
            // stays one below INFINITE (0xFFFFFFFF), which would make a wait endless. Only the
            // data chunk's header has to be in the buffer, not the audio.
            std::uint64_t ms = static_cast<std::uint64_t>(chunkSize) * 1000 / *byteRate;
            return static_cast<DWORD>(std::min<std::uint64_t>(ms, 0xFFFFFFFE));
        }
        // Chunks are padded to an even size.
        std::uint64_t next = static_cast<std::uint64_t>(at) + 8 + chunkSize + (chunkSize & 1);
        // A chunk at 12 with size 17 leads to 12 + 8 + 17 + 1 = 38. The sum is 64-bit, so a huge
        // chunk size cannot wrap back into the buffer.
        if (next > size) {
            break;
        }
        at = static_cast<std::size_t>(next);
    }
    return std::nullopt;
}

SoundLength soundLength(LPCWSTR devicePath) {
    // Opened before the name is looked at, so a missing file is reported for other sound types
    // too.
    HANDLE file = CreateFile(devicePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return {std::nullopt, error == ERROR_SUCCESS ? static_cast<DWORD>(ERROR_FILE_NOT_FOUND) : error};
    }
    if (!isWaveFile(view(devicePath))) {
        CloseHandle(file);
        return {kOtherSoundMs, 0};
    }
    // The chunks that give the length come first in any WAV file worth playing; a data chunk
    // whose header lies further in is not looked for.
    std::vector<std::uint8_t> head(65536);
    DWORD read = 0;
    BOOL ok = ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &read, nullptr);
    CloseHandle(file);
    if (!ok) {
        return {std::nullopt, static_cast<DWORD>(ERROR_READ_FAULT)};
    }
    // Only the bytes actually read count; the rest of the buffer is zero filling.
    std::optional<DWORD> length = waveLengthMs(head.data(), read);
    if (!length) {
        return {std::nullopt, static_cast<DWORD>(ERROR_BAD_FORMAT)};
    }
    return {length, 0};
}

} // namespace platform::sound
