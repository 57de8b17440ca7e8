// The wave-out volume, the notification LEDs and the speaker, seen from programs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/event_lines.h"
#include "support/test_program.h"

using testing_support::BootedMachine;

namespace {

// Calls the volume, LED and sound functions inside a booted machine and checks their results, last
// errors and the timed lines they leave in the event log. A test notes events().added() before it
// acts and passes that number on as the starting point, so earlier lines stay out of the
// comparison. Calls that return at once run through execute, while sounds that take machine time
// run in a test program that the machine is then advanced for. The boot test starts several
// machines in turn from one image to see which volume survives.
std::vector<std::string> eventsFrom(platform::Machine& machine, std::size_t first,
                                    const std::string& prefix) {
    return testing_support::timedEventsStartingWith(machine, prefix, first);
}

// Changes the registry alone and leaves the current volume as it is; the value matters at the next
// boot. Returns the code of the first call that failed, or ERROR_SUCCESS, and has to be called on
// the machine, inside execute.
DWORD writeSavedVolume(DWORD volume) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG result = RegCreateKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Volume", 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, &disposition);
    if (result == ERROR_SUCCESS) {
        result = RegSetValueEx(key, u"Volume", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&volume),
                               sizeof(volume));
        RegCloseKey(key);
    }
    return static_cast<DWORD>(result);
}

class SoundTest : public testing_support::TestProgramFixture {
  protected:
    SoundTest() : TestProgramFixture(u"soundtest") {}
    // Returns void because a failed ASSERT needs to return without a value. The caller still has
    // to advance the machine before reading what the body recorded, and variables the body
    // captures by reference must live until then.
    void run(std::function<int(LPCWSTR)> body, std::u16string_view commandLine = u"") {
        ASSERT_TRUE(start(std::move(body), commandLine).ok());
    }
};

TEST_F(SoundTest, TheVolumeWordReadsBackExactlyAsSetOnDeviceZeroOnly) {
    machine->execute([] {
        // The low half is the left channel and the high half the right, so 0x0000FFFF is full left
        // and silent right. Uneven words such as 0x12345678 would show any rounding to coarser
        // steps or any mixing of the channels.
        for (DWORD word : {0x00000000u, 0xFFFFFFFFu, 0x0000FFFFu, 0xB332B332u, 0x12345678u, 0x80000001u}) {
            EXPECT_EQ(waveOutSetVolume(nullptr, word), MMSYSERR_NOERROR);
            // Preset to a word the loop does not use, so a call that reports success without
            // writing a result is caught.
            DWORD read = 0xDEADBEEF;
            EXPECT_EQ(waveOutGetVolume(nullptr, &read), MMSYSERR_NOERROR);
            EXPECT_EQ(read, word);
        }
        // A handle of a device this handset lacks fails and changes nothing.
        HWAVEOUT other = reinterpret_cast<HWAVEOUT>(static_cast<std::uintptr_t>(1));
        DWORD read = 0;
        EXPECT_EQ(waveOutSetVolume(other, 0x11111111), MMSYSERR_BADDEVICEID);
        EXPECT_EQ(waveOutGetVolume(other, &read), MMSYSERR_BADDEVICEID);
        EXPECT_EQ(waveOutGetVolume(nullptr, nullptr), MMSYSERR_INVALPARAM);
        EXPECT_EQ(waveOutGetVolume(nullptr, &read), MMSYSERR_NOERROR);
        // This is the last word the loop set, so the refused 0x11111111 went nowhere.
        EXPECT_EQ(read, 0x80000001u);
        // Setting the volume leaves the saved setting alone.
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Volume", 0, KEY_READ, &key), ERROR_SUCCESS);
        DWORD saved = 0;
        // In and out: the buffer's size in bytes goes in, and the size of the stored data comes
        // back.
        DWORD size = sizeof(saved);
        EXPECT_EQ(RegQueryValueEx(key, u"Volume", nullptr, nullptr, reinterpret_cast<BYTE*>(&saved), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(saved, 0xCCCCCCCCu);
        RegCloseKey(key);
    });
}

// Boots three times from one image: with the factory setting, with a changed setting, and with the
// setting deleted. Each machine is ended before the next one starts on the same image.
TEST(SoundBoot, TheVolumeStartsFromTheSavedSettingAndFullWithoutOne) {
    BootedMachine first;
    DWORD volume = 0;
    first->execute([&] { waveOutGetVolume(nullptr, &volume); });
    EXPECT_EQ(volume, 0xCCCCCCCCu); // the factory setting
    first->execute([&] {
        waveOutSetVolume(nullptr, 0x11111111); // not saved: gone at the next boot
        EXPECT_EQ(writeSavedVolume(0x7FFF7FFF), static_cast<DWORD>(ERROR_SUCCESS));
    });
    std::filesystem::path image = first.image();
    first.shutDown();

    auto again = platform::Machine::boot(platform::MachineConfig{image});
    ASSERT_TRUE(again.ok());
    again.value()->execute([&] { waveOutGetVolume(nullptr, &volume); });
    // The saved word won over 0x11111111, which was set on the running machine but never written
    // to the registry.
    EXPECT_EQ(volume, 0x7FFF7FFFu);
    again.value()->execute([] {
        HKEY key = nullptr;
        RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Volume", 0, KEY_ALL_ACCESS, &key);
        // Removes the value but leaves its key, so the next boot finds the key without a volume in
        // it.
        RegDeleteValue(key, u"Volume");
        RegCloseKey(key);
    });
    // Destroys the second machine before the image is booted again.
    again.value().reset();

    auto third = platform::Machine::boot(platform::MachineConfig{image});
    ASSERT_TRUE(third.ok());
    third.value()->execute([&] { waveOutGetVolume(nullptr, &volume); });
    // Both channels at full. The variable still held 0x7FFF7FFF from the boot before, so a failed
    // read could not pass here.
    EXPECT_EQ(volume, 0xFFFFFFFFu);
}

TEST_F(SoundTest, TheVibratorAndTheNotificationLedLogTheirChanges) {
    // Marks the end of the log so far; only lines added after this point are compared.
    std::size_t first = machine->events().added();
    machine->execute([] {
        NLED_COUNT_INFO count{};
        ASSERT_TRUE(NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count));
        EXPECT_EQ(count.cLeds, 2u);
        // State 0 is off, 1 is on and 2 is blinking. The cycle times are the same in each call, so
        // the log lines differ by LED and state alone.
        auto set = [](UINT led, INT state) {
            NLED_SETTINGS_INFO settings{};
            settings.LedNum = led;
            settings.OffOnBlink = state;
            settings.TotalCycleTime = 1000;
            settings.OnTime = 500;
            settings.OffTime = 500;
            return NLedSetDevice(NLED_SETTINGS_INFO_ID, &settings);
        };
        EXPECT_TRUE(set(1, 1));
        EXPECT_TRUE(set(1, 1)); // already on: nothing new to see
        NLED_SETTINGS_INFO read{};
        read.LedNum = 1;
        ASSERT_TRUE(NLedGetDeviceInfo(NLED_SETTINGS_INFO_ID, &read));
        EXPECT_EQ(read.OffOnBlink, 1);
        EXPECT_TRUE(set(1, 0));
        EXPECT_TRUE(set(0, 2));
        EXPECT_TRUE(set(0, 1));
        EXPECT_TRUE(set(0, 0));
    });
    // Five lines for six calls, as the repeated switch-on leaves none. LED 1 is logged as the
    // vibrator and LED 0 as a plain LED.
    std::vector<std::string> expected{"vibrator on @0", "vibrator off @0", "led 0 blink @0", "led 0 on @0",
                                      "led 0 off @0"};
    // The two kinds are fetched separately and joined, so the order is checked within each kind
    // but not between them.
    std::vector<std::string> seen = eventsFrom(*machine, first, "vibrator");
    std::vector<std::string> leds = eventsFrom(*machine, first, "led ");
    seen.insert(seen.end(), leds.begin(), leds.end());
    EXPECT_EQ(seen, expected);
}

TEST_F(SoundTest, BadLedRequestsFailWithInvalidParameter) {
    std::size_t first = machine->events().added();
    machine->execute([] {
        struct Case {
            UINT request;
            UINT led;
            INT state;
        };
        // The LEDs are numbered 0 and 1, so 2 is the first number out of range, and states 3 and
        // -1 lie just outside 0 to 2. The count can be read but not set, and 99 is no request at
        // all.
        const Case cases[] = {
            {NLED_SETTINGS_INFO_ID, 2, 1}, {NLED_SETTINGS_INFO_ID, 0xFFFFFFFF, 0},
            {NLED_SETTINGS_INFO_ID, 1, 3}, {NLED_SETTINGS_INFO_ID, 0, -1},
            {NLED_COUNT_INFO_ID, 1, 1},    {99, 1, 1},
        };
        for (const Case& c : cases) {
            NLED_SETTINGS_INFO settings{};
            settings.LedNum = c.led;
            settings.OffOnBlink = c.state;
            SetLastError(0);
            EXPECT_FALSE(NLedSetDevice(c.request, &settings)) << c.request << " " << c.led << " " << c.state;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        }
        EXPECT_FALSE(NLedSetDevice(NLED_SETTINGS_INFO_ID, nullptr));
        NLED_SETTINGS_INFO read{};
        read.LedNum = 2;
        EXPECT_FALSE(NLedGetDeviceInfo(NLED_SETTINGS_INFO_ID, &read));
        NLED_SUPPORTS_INFO supports{};
        supports.LedNum = 5;
        EXPECT_FALSE(NLedGetDeviceInfo(NLED_SUPPORTS_INFO_ID, &supports));
        // The same record with a valid LED number succeeds, so the refusal above came from the
        // number 5.
        supports.LedNum = 1;
        ASSERT_TRUE(NLedGetDeviceInfo(NLED_SUPPORTS_INFO_ID, &supports));
        EXPECT_FALSE(supports.fAdjustOnTime); // the vibrator has no cycle
        EXPECT_FALSE(NLedGetDeviceInfo(NLED_COUNT_INFO_ID, nullptr));
    });
    // A refused request must not leave a line that looks like a change.
    EXPECT_TRUE(eventsFrom(*machine, first, "vibrator").empty());
    EXPECT_TRUE(eventsFrom(*machine, first, "led ").empty());
}

TEST_F(SoundTest, ASynchronousPlayLastsTheWavesLengthAndAStopCutsItShort) {
    std::size_t first = machine->events().added();
    std::vector<std::string> trace;
    // Each SND_SYNC call holds the program until its sound has ended, so the tick count read next
    // gives the length: 600 after the wave, then 600 + 2000 = 2600 after the MIDI file.
    run([&](LPCWSTR) {
        // \Windows\Ring-Bells.wav holds 600 ms of sound; a MIDI file lasts the fixed 2 s.
        EXPECT_TRUE(PlaySound(u"\\Windows\\Ring-Bells.wav", nullptr, SND_FILENAME | SND_SYNC));
        trace.push_back("wav " + std::to_string(GetTickCount()));
        EXPECT_TRUE(PlaySound(u"\\Windows\\Ring-Bells.mid", nullptr, SND_FILENAME | SND_SYNC));
        trace.push_back("mid " + std::to_string(GetTickCount()));
        EXPECT_TRUE(PlaySound(u"\\Windows\\Rings\\my.ring.wav", nullptr, SND_FILENAME | SND_ASYNC));
        SetLastError(0);
        // The asynchronous ring from the line before is still playing. SND_NOSTOP makes this call
        // give way with ERROR_BUSY, where without the flag it would replace that ring.
        EXPECT_FALSE(PlaySound(u"\\Windows\\Ring-Bells.wav", nullptr, SND_FILENAME | SND_ASYNC | SND_NOSTOP));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
        Sleep(100);
        // A null name stops whatever is playing. It comes 100 ms after the ring began, hence the
        // stop line at 2700.
        EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
        EXPECT_TRUE(PlaySound(nullptr, nullptr, 0)); // nothing plays: nothing to log
        return 0;
    });
    // Well past 2700, the time of the program's last step, so the trace is complete when it is
    // read.
    machine->runFor(5000);
    EXPECT_EQ(trace, (std::vector<std::string>{"wav 600", "mid 2600"}));
    // Sounds that reach their end leave no stop line, and neither the refused play nor the second
    // stop is logged.
    EXPECT_EQ(eventsFrom(*machine, first, "play"),
              (std::vector<std::string>{"play \"\\Windows\\Ring-Bells.wav\" @0",
                                        "play \"\\Windows\\Ring-Bells.mid\" @600",
                                        "play \"\\Windows\\Rings\\my.ring.wav\" @2600",
                                        "play stop \"\\Windows\\Rings\\my.ring.wav\" @2700"}));
}

TEST_F(SoundTest, SoundsThatCannotPlayFail) {
    machine->execute([] {
        // A WAV file whose header is not one.
        HANDLE file = CreateFile(u"\\Temp\\broken.wav", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        // The size field holds 4 and so covers just the word WAVE: there is no format or data
        // chunk to play. The length is given as 16 because the text contains zero bytes that would
        // end a C string early.
        WriteFile(file, "RIFF\x04\x00\x00\x00WAVEjunk", 16, &written, nullptr);
        CloseHandle(file);
    });
    // Taken after the broken file is in place, so the final check looks only at the play attempts.
    std::size_t first = machine->events().added();
    machine->execute([] {
        struct Case {
            LPCWSTR sound;
            DWORD flags;
            DWORD error;
        };
        // The last row names a sound that the test above plays without trouble, so SND_LOOP alone
        // is what gets it refused.
        const Case cases[] = {
            {u"\\Windows\\missing.wav", SND_FILENAME | SND_ASYNC, ERROR_FILE_NOT_FOUND},
            {u"\\Temp\\broken.wav", SND_FILENAME | SND_ASYNC, ERROR_BAD_FORMAT},
            {u"", SND_FILENAME | SND_ASYNC, ERROR_FILE_NOT_FOUND},
            {u"SystemStart", SND_ALIAS | SND_ASYNC, ERROR_NOT_SUPPORTED},
            {u"\\Windows\\Ring-Bells.wav", SND_FILENAME | SND_ASYNC | SND_LOOP, ERROR_NOT_SUPPORTED},
        };
        for (const Case& c : cases) {
            SetLastError(0);
            EXPECT_FALSE(PlaySound(c.sound, nullptr, c.flags));
            EXPECT_EQ(GetLastError(), c.error);
        }
    });
    EXPECT_TRUE(eventsFrom(*machine, first, "play").empty());
}

} // namespace
