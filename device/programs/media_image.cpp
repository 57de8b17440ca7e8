// The sound side of a fresh image. The ring tones are made here rather than shipped: short square
// wave beeps as 8 kHz 8-bit mono WAV files, a three-note MIDI file per melody, and a placeholder
// for the compressed format, which the device recognises by its extension alone.
//
// Files (device paths):
//   \Windows\Ring-Classic.wav        1000 ms    \Windows\Rings\my.ring.wav         300 ms
//   \Windows\Ring-Bells.wav           600 ms    \Windows\Rings\Ring-Classic.wav   1500 ms
//   \Windows\Ring-Bells.mid                     \Windows\Rings\Ring-Soft.mid
//   \Windows\Ring-Tune.wma
// The two Ring-Classic.wav differ in length, so which one played shows in the time it took.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "device/image_values.h"
#include "device/programs/media.h"
#include "platform/registry.h"

namespace device::programs {

namespace {

constexpr std::uint32_t kSampleRate = 8000;

void putLittle(std::vector<std::uint8_t>& bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void putTag(std::vector<std::uint8_t>& bytes, const char* tag) {
    bytes.insert(bytes.end(), tag, tag + 4);
}

/// A WAV file of beeps: 8-bit samples around 128, a tone of toneHz in bursts of 100 ms with 50 ms
/// of silence between them.
std::vector<std::uint8_t> beepWave(std::uint32_t lengthMs, std::uint32_t toneHz) {
    std::uint32_t samples = kSampleRate * lengthMs / 1000;
    std::vector<std::uint8_t> bytes;
    putTag(bytes, "RIFF");
    putLittle(bytes, 36 + samples, 4);
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    putLittle(bytes, 16, 4);
    putLittle(bytes, 1, 2);           // PCM
    putLittle(bytes, 1, 2);           // mono
    putLittle(bytes, kSampleRate, 4); // samples per second
    putLittle(bytes, kSampleRate, 4); // bytes per second
    putLittle(bytes, 1, 2);           // block alignment
    putLittle(bytes, 8, 2);           // bits per sample
    putTag(bytes, "data");
    putLittle(bytes, samples, 4);
    std::uint32_t halfPeriod = kSampleRate / toneHz / 2;
    for (std::uint32_t i = 0; i < samples; ++i) {
        std::uint32_t inBurst = i % (kSampleRate * 150 / 1000);
        bool sounding = inBurst < kSampleRate * 100 / 1000;
        bool high = (i / halfPeriod) % 2 == 0;
        bytes.push_back(static_cast<std::uint8_t>(!sounding ? 128 : high ? 160 : 96));
    }
    if (samples % 2 == 1) {
        bytes.push_back(128); // chunks are padded to an even size
    }
    return bytes;
}

/// A MIDI file (format 0, one track) of three quarter notes.
std::vector<std::uint8_t> threeNotes(std::uint8_t first, std::uint8_t second, std::uint8_t third) {
    std::vector<std::uint8_t> track;
    for (std::uint8_t note : {first, second, third}) {
        track.insert(track.end(), {0x00, 0x90, note, 0x60}); // note on at once
        track.insert(track.end(), {0x60, 0x80, note, 0x40}); // note off a quarter (96 ticks) later
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00}); // end of track
    std::vector<std::uint8_t> bytes;
    putTag(bytes, "MThd");
    for (std::uint8_t byte : {0, 0, 0, 6, 0, 0, 0, 1, 0, 96}) {
        bytes.push_back(byte);
    }
    putTag(bytes, "MTrk");
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(track.size() >> shift));
    }
    bytes.insert(bytes.end(), track.begin(), track.end());
    return bytes;
}

std::vector<std::uint8_t> placeholder() {
    std::string text = "handset placeholder sound: compressed audio is not decoded on this device\n";
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

platform::Status writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        return platform::Error{"cannot write " + path.string()};
    }
    return platform::Ok{};
}

std::vector<DefaultValue> soundDefaults() {
    const std::u16string playCommand = u"\"" + std::u16string(kMediaPlayerProgram) + u"\" \"%1\"";
    return {
        {HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Volume", REG_DWORD, {}, kFactoryVolume},
        {HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Ringer", REG_DWORD, {}, kFactoryRingerVolume},
        {HKEY_CURRENT_USER,
         u"ControlPanel\\SoundCategories\\Ring",
         u"InitVol",
         REG_DWORD,
         {},
         kFactoryRingerStep},
        {HKEY_CURRENT_USER, u"ControlPanel\\SoundCategories\\Ring", u"Directory", REG_SZ, kRingToneDirectory,
         0},
        {HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\RingTone0", u"Sound", REG_SZ, kFactoryRingTone, 0},
        {HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\RingTone0", u"Script", REG_SZ, kFactoryRingScript, 0},
        {HKEY_CLASSES_ROOT, u".wav", nullptr, REG_SZ, u"wavfile", 0},
        {HKEY_CLASSES_ROOT, u".mid", nullptr, REG_SZ, u"midfile", 0},
        {HKEY_CLASSES_ROOT, u".midi", nullptr, REG_SZ, u"midfile", 0},
        {HKEY_CLASSES_ROOT, u".wma", nullptr, REG_SZ, u"wmafile", 0},
        {HKEY_CLASSES_ROOT, u"wavfile", nullptr, REG_SZ, u"Wave Sound", 0},
        {HKEY_CLASSES_ROOT, u"wavfile\\shell\\open\\command", nullptr, REG_SZ, playCommand, 0},
        {HKEY_CLASSES_ROOT, u"midfile", nullptr, REG_SZ, u"MIDI Sequence", 0},
        {HKEY_CLASSES_ROOT, u"midfile\\shell\\open\\command", nullptr, REG_SZ, playCommand, 0},
        {HKEY_CLASSES_ROOT, u"wmafile", nullptr, REG_SZ, u"Compressed Audio", 0},
        {HKEY_CLASSES_ROOT, u"wmafile\\shell\\open\\command", nullptr, REG_SZ, playCommand, 0},
    };
}

} // namespace

platform::Status writeRingToneFiles(const std::filesystem::path& filesRoot) {
    const std::filesystem::path windows = filesRoot / "Windows";
    const std::filesystem::path rings = windows / "Rings";
    struct RingTone {
        std::filesystem::path path;
        std::vector<std::uint8_t> bytes;
    };
    const RingTone tones[] = {
        {windows / "Ring-Classic.wav", beepWave(1000, 800)},
        {windows / "Ring-Bells.wav", beepWave(600, 1000)},
        {windows / "Ring-Bells.mid", threeNotes(72, 76, 79)},
        {windows / "Ring-Tune.wma", placeholder()},
        {rings / "my.ring.wav", beepWave(300, 1200)},
        {rings / "Ring-Classic.wav", beepWave(1500, 640)},
        {rings / "Ring-Soft.mid", threeNotes(60, 64, 67)},
    };
    for (const RingTone& tone : tones) {
        if (platform::Status written = writeFile(tone.path, tone.bytes); !written.ok()) {
            return written;
        }
    }
    return platform::Ok{};
}

LONG writeSoundDefaults() {
    return writeDefaultValues(soundDefaults());
}

} // namespace device::programs
