// The sound side of a fresh image (settings, file types, ring tone files) and the media player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/programs/media.h"
#include "platform/host/utf.h"
#include "platform/platform.h"
#include "support/booted_machine.h"
#include "support/event_lines.h"

using testing_support::BootedMachine;

namespace {

// Checks the image's sound settings and files through registry and file calls, and the media
// player through its process, window and logged events. The helpers that read files and the
// registry use the device's API directly, so the tests call them inside machine->execute. The
// player tests first note how many events exist, then launch players, let the clock run by exact
// steps, and compare exit codes and the play lines logged since. The times expected after the @
// add up from those runFor steps.
std::vector<std::string> find(LPCWSTR pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATA data{};
    HANDLE search = FindFirstFile(pattern, &data);
    // No match gives an empty list, and there is no search handle to close.
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    // FindFirstFile has already filled in the first match, so it is stored before FindNextFile is
    // asked for another.
    do {
        names.push_back(platform::toUtf8(platform::view(data.cFileName)));
    } while (FindNextFile(search, &data));
    FindClose(search);
    return names;
}

// Failures come back as marker texts, so a failed comparison shows whether the key or the text
// value was missing. A null name reads the key's default value.
std::u16string readText(HKEY root, LPCWSTR path, LPCWSTR name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return u"<no key>";
    }
    WCHAR text[MAX_PATH] = {};
    // The size is in bytes and leaves out the last character, which stays zero and ends the text
    // even if the stored value has no terminator.
    DWORD size = sizeof(text) - sizeof(WCHAR);
    DWORD type = 0;
    LONG result = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::u16string(platform::view(text)) : u"<no text>";
}

// A missing key, a missing value and a value of another type all give 0xDEAD, which differs from
// each number the tests expect.
DWORD readNumber(LPCWSTR path, LPCWSTR name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return 0xDEAD;
    }
    DWORD value = 0xDEAD;
    DWORD size = sizeof(value);
    DWORD type = 0;
    LONG result = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_DWORD ? value : 0xDEAD;
}

class SoundImageTest : public ::testing::Test {
  protected:
    std::vector<std::string> eventsFrom(std::size_t first, const std::string& prefix) {
        return testing_support::timedEventsStartingWith(*machine, prefix, first);
    }
    // Uses EXPECT because ASSERT cannot return from a function that gives a value; a failed launch
    // gives 0 as the process id.
    DWORD play(std::u16string_view file) {
        auto pid = machine->launch(device::programs::kMediaPlayerProgram, file);
        EXPECT_TRUE(pid.ok());
        return pid.ok() ? pid.value() : 0;
    }
    // Empty while the process is still running, which the tests use to show that a sound has not
    // ended yet.
    std::optional<DWORD> exitCodeOf(DWORD pid) { return testing_support::exitCodeOf(*machine, pid); }

    BootedMachine machine;
};

TEST_F(SoundImageTest, AFreshImageHasTheFactorySoundSettingsAndFileTypes) {
    machine->execute([] {
        EXPECT_EQ(readNumber(u"ControlPanel\\Volume", u"Volume"), 0xCCCCCCCCu);
        EXPECT_EQ(readNumber(u"ControlPanel\\Volume", u"Ringer"), 0xCCCCCCCCu);
        EXPECT_EQ(readNumber(u"ControlPanel\\SoundCategories\\Ring", u"InitVol"), 4u);
        EXPECT_EQ(readText(HKEY_CURRENT_USER, u"ControlPanel\\SoundCategories\\Ring", u"Directory"),
                  u"\\Windows\\Rings");
        EXPECT_EQ(readText(HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\RingTone0", u"Sound"),
                  u"Ring-Classic.wav");
        EXPECT_EQ(readText(HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\RingTone0", u"Script"), u"apw3r");
        // The factory ring tone is a file of \Windows.
        EXPECT_NE(GetFileAttributes(u"\\Windows\\Ring-Classic.wav"), INVALID_FILE_ATTRIBUTES);
        for (LPCWSTR extension : {u".wav", u".mid", u".wma"}) {
            // The lookup takes two steps: the extension's default value names a file type, and
            // that type's key holds the command. The test leaves the type's name open and checks
            // only where it leads.
            std::u16string type = readText(HKEY_CLASSES_ROOT, extension, nullptr);
            EXPECT_EQ(readText(HKEY_CLASSES_ROOT, (type + u"\\shell\\open\\command").c_str(), nullptr),
                      u"\"\\Windows\\mediaplay.exe\" \"%1\"")
                << platform::toUtf8(extension);
        }
    });
}

TEST_F(SoundImageTest, RingToneFilesAreFoundByTheirPatterns) {
    machine->execute([] {
        EXPECT_EQ(find(u"\\Windows\\*.wav"),
                  (std::vector<std::string>{"Ring-Bells.wav", "Ring-Classic.wav"}));
        EXPECT_EQ(find(u"\\Windows\\*.mid"), (std::vector<std::string>{"Ring-Bells.mid"}));
        EXPECT_EQ(find(u"\\Windows\\*.wma"), (std::vector<std::string>{"Ring-Tune.wma"}));
        // The expected order ignores case: my.ring.wav comes before the Ring files, although a
        // capital R has the lower character code.
        EXPECT_EQ(find(u"\\Windows\\Rings\\*.*"),
                  (std::vector<std::string>{"my.ring.wav", "Ring-Classic.wav", "Ring-Soft.mid"}));
    });
}

TEST_F(SoundImageTest, ThePlayerPlaysItsFileAndEndsWithTheSound) {
    std::size_t first = machine->events().added();
    DWORD wave = play(u"\"\\Windows\\Ring-Classic.wav\"");
    // Running 999 and then 1 pins the end to exactly 1000 ms; the next sound is pinned to 1500 ms
    // in the same way.
    machine->runFor(999);
    EXPECT_FALSE(exitCodeOf(wave).has_value());
    machine->runFor(1);
    EXPECT_EQ(exitCodeOf(wave), 0u);
    // The ring tone directory's file of the same name is another, longer sound.
    DWORD inRings = play(u"\\Windows\\Rings\\Ring-Classic.wav");
    machine->runFor(1499);
    EXPECT_FALSE(exitCodeOf(inRings).has_value());
    machine->runFor(1);
    EXPECT_EQ(exitCodeOf(inRings), 0u);
    // Sounds that are not WAV files last a fixed time.
    DWORD midi = play(u"\\Windows\\Ring-Bells.mid");
    machine->runFor(3000);
    EXPECT_EQ(exitCodeOf(midi), 0u);
    // The third sound starts at 1000 + 1500 = 2500. The prefix also matches "play stop" lines, so
    // their absence shows that a sound which runs out logs no stop.
    EXPECT_EQ(eventsFrom(first, "play"), (std::vector<std::string>{
                                             "play \"\\Windows\\Ring-Classic.wav\" @0",
                                             "play \"\\Windows\\Rings\\Ring-Classic.wav\" @1000",
                                             "play \"\\Windows\\Ring-Bells.mid\" @2500",
                                         }));
}

TEST_F(SoundImageTest, ANewPlayerReplacesThePlayingOneAndClosingStopsTheSound) {
    std::size_t first = machine->events().added();
    DWORD firstPlayer = play(u"\\Windows\\Ring-Classic.wav");
    // The first sound lasts 1000 ms, so after 200 it is still playing when the second player
    // starts.
    machine->runFor(200);
    DWORD second = play(u"\\Windows\\Rings\\my.ring.wav");
    machine->runFor(100);
    // A replaced player ends with 0, just as after a full sound; only the stop line in the log
    // tells the two apart.
    EXPECT_EQ(exitCodeOf(firstPlayer), 0u);
    EXPECT_FALSE(exitCodeOf(second).has_value());
    HWND window = machine->findWindow(device::programs::kMediaPlayerClass, std::nullopt);
    ASSERT_NE(window, nullptr);
    machine->post(window, WM_CLOSE, 0, 0);
    machine->runFor(10);
    EXPECT_EQ(exitCodeOf(second), 0u);
    // The order at 200 matters: the old sound stops before the new one begins, so the two never
    // overlap.
    EXPECT_EQ(eventsFrom(first, "play"), (std::vector<std::string>{
                                             "play \"\\Windows\\Ring-Classic.wav\" @0",
                                             "play stop \"\\Windows\\Ring-Classic.wav\" @200",
                                             "play \"\\Windows\\Rings\\my.ring.wav\" @200",
                                             "play stop \"\\Windows\\Rings\\my.ring.wav\" @300",
                                         }));
}

TEST_F(SoundImageTest, ThePlayerFailsWithoutAPlayableFile) {
    std::size_t first = machine->events().added();
    DWORD missing = play(u"\\Windows\\missing.wav");
    DWORD none = play(u"");
    machine->runFor(100);
    EXPECT_EQ(exitCodeOf(missing), 1u);
    EXPECT_EQ(exitCodeOf(none), 1u);
    // A player without a playable file must end before it logs a sound, and leave no window
    // behind.
    EXPECT_TRUE(eventsFrom(first, "play").empty());
    EXPECT_EQ(machine->findWindow(device::programs::kMediaPlayerClass, std::nullopt), nullptr);
}

} // namespace
