// Putting phone profiles into effect and checking the handset against them, seen through the
// wave-out volume and the platform's sound settings. Until the phone profile list lets a user
// choose a profile, nothing in the resident program applies one, so the profile sources are built
// into this test and run on a program thread of a booted device; the strings (ring scripts,
// default names) come from the resident program's own module.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "device/image.h"
#include "platform/host/registry_store.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "support/booted_machine.h"
#include "support/registry_values.h"

// The phone and divert profile stores, which this code reads and the defaults write, are built in
// with their own tests.
#include "service/phone_profile_apply.cpp"

// The resident program's own globals that the profile code uses; the instance handle, which the
// store test's build of the defaults uses as well, is defined there.
AppSettings appSettings;

void bringToForeground(HWND window) {
    if (window == nullptr)
        return;
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(window) | 1));
}

namespace {

const std::u16string DRIVER_PATH = u"\\Windows\\profiledriver.exe";

// What the driver program runs on its main thread.
std::function<void()> driverWork;
int settingChanges = 0;

LRESULT countingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WININICHANGE)
        ++settingChanges;
    return DefWindowProc(window, message, wParam, lParam);
}

int driverEntry(HINSTANCE, LPCWSTR) {
    programInstance = LoadLibrary(u"\\Windows\\norvplus.exe");
    // A window of the driver's own, so that the settings change broadcast can be counted.
    WNDCLASS windowClass = {};
    windowClass.lpfnWndProc = countingWindowProc;
    windowClass.lpszClassName = u"ProfileDriver";
    RegisterClass(&windowClass);
    HWND window =
        CreateWindowEx(0, u"ProfileDriver", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    settingChanges = 0;
    driverWork();
    DestroyWindow(window);
    return programInstance != nullptr ? 0 : 1;
}

struct Volumes {
    std::optional<DWORD> wave;
    std::optional<DWORD> volumeWord;
    std::optional<DWORD> ringerWord;
    std::optional<DWORD> initVol;
};

class ProfileApplication : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("HANDSET_MODULE_DIR", HANDSET_MODULE_DIR, 1);
        m_machine->registerBuiltin(DRIVER_PATH, driverEntry);
        onDriver([] { createDefaultProfiles(); });
    }

    // Runs work on the driver program's main thread and waits for the program to end.
    void onDriver(std::function<void()> work) {
        driverWork = std::move(work);
        auto pid = m_machine->launch(DRIVER_PATH, u"");
        ASSERT_TRUE(pid.ok()) << pid.error();
        for (int step = 0; step < 100; ++step) {
            for (const platform::ProcessInfo& ended : m_machine->endedProcesses()) {
                if (ended.pid == pid.value()) {
                    ASSERT_EQ(ended.exitCode, 0u) << "the resident program's strings did not load";
                    return;
                }
            }
            m_machine->runFor(100);
        }
        FAIL() << "the driver did not end";
    }

    void applyProfile(int index) {
        onDriver([index] {
            loadPhoneProfile(index);
            applyPhoneProfile();
        });
        m_settingChanges = settingChanges;
    }

    void apply(const PhoneProfile& profile) {
        onDriver([profile] {
            profileRecord = profile;
            applyPhoneProfile();
        });
        m_settingChanges = settingChanges;
    }

    // Whether the handset still matches profile index (the current one) after a check.
    bool stillMatches(int index) {
        bool matches = false;
        onDriver([index, &matches] {
            loadPhoneProfile(index);
            appSettings.phoneProfile = index;
            checkPhoneProfile();
            matches = appSettings.phoneProfile == index;
        });
        return matches;
    }

    std::optional<DWORD> number(const std::u16string& path, const std::u16string& name) {
        return testing_support::registryNumber(*m_machine, HKEY_CURRENT_USER, path, name);
    }

    std::optional<std::u16string> text(const std::u16string& path, const std::u16string& name) {
        return testing_support::registryText(*m_machine, HKEY_CURRENT_USER, path, name);
    }

    void setText(const std::u16string& path, const std::u16string& name, const std::u16string& value) {
        testing_support::setRegistryText(*m_machine, HKEY_CURRENT_USER, path, name, value);
    }

    void setWaveVolume(DWORD volume) {
        onDriver([volume] { waveOutSetVolume(nullptr, volume); });
    }

    Volumes volumes() {
        Volumes found;
        onDriver([&found] {
            DWORD wave = 0;
            if (waveOutGetVolume(nullptr, &wave) == MMSYSERR_NOERROR)
                found.wave = wave;
        });
        found.volumeWord = number(u"ControlPanel\\Volume", u"Volume");
        found.ringerWord = number(u"ControlPanel\\Volume", u"Ringer");
        found.initVol = number(u"ControlPanel\\SoundCategories\\Ring", u"InitVol");
        return found;
    }

    std::optional<std::u16string> ringTone() { return text(u"ControlPanel\\Sounds\\RingTone0", u"Sound"); }
    std::optional<std::u16string> script() { return text(u"ControlPanel\\Sounds\\RingTone0", u"Script"); }

    static PhoneProfile profile(std::int32_t systemVolume, std::int32_t ringerVolume, std::int32_t ringType,
                                std::int32_t vibrate) {
        PhoneProfile made = {};
        lstrcpy(made.name, u"Test");
        lstrcpy(made.sound, u"Alarm2.wav");
        made.systemVolume = systemVolume;
        made.ringerVolume = ringerVolume;
        made.ringType = ringType;
        made.vibrate = vibrate;
        return made;
    }

    testing_support::BootedMachine m_machine;
    // How many settings change broadcasts the driver's window saw during the last application.
    int m_settingChanges = 0;
};

TEST_F(ProfileApplication, OutdoorSetsFullVolumesItsRingToneAndScriptAndThenMatches) {
    applyProfile(2);
    Volumes found = volumes();
    EXPECT_EQ(found.wave, 0xFFFFFFFFu);
    EXPECT_EQ(found.volumeWord, 0xFFFFFFFFu);
    EXPECT_EQ(found.ringerWord, 0xFFFFFFFFu);
    EXPECT_EQ(found.initVol, 5u);
    EXPECT_EQ(ringTone(), u"Windows Default .wav");
    EXPECT_EQ(script(), u"av0pw3r");
    EXPECT_EQ(m_settingChanges, 1);
    EXPECT_TRUE(stillMatches(2));
    // "Loud" has the same volumes and ring tone but rings without vibrating.
    EXPECT_FALSE(stillMatches(4));
}

TEST_F(ProfileApplication, EveryVolumeReadsBackAsTheLevelItsProfileExpects) {
    for (std::int32_t systemVolume = 0; systemVolume <= 10; ++systemVolume) {
        std::int32_t ringerVolume = systemVolume / 2;
        PhoneProfile made = profile(systemVolume, ringerVolume, 0, 0);
        apply(made);
        DWORD waveHalf = static_cast<DWORD>(systemVolume) * 65535 / 10;
        DWORD ringerHalf = static_cast<DWORD>(ringerVolume) * 65535 / 5;
        Volumes found = volumes();
        EXPECT_EQ(found.wave, waveHalf | waveHalf << 16) << systemVolume;
        EXPECT_EQ(found.volumeWord, waveHalf | waveHalf << 16) << systemVolume;
        EXPECT_EQ(found.ringerWord, ringerHalf | ringerHalf << 16) << systemVolume;
        EXPECT_EQ(found.initVol, static_cast<DWORD>(ringerVolume)) << systemVolume;

        bool matches = false;
        onDriver([&] {
            profileRecord = made;
            appSettings.phoneProfile = 5;
            checkPhoneProfile();
            matches = appSettings.phoneProfile == 5;
        });
        EXPECT_TRUE(matches) << systemVolume;
    }
    // The worked examples: 7 and 2 give 45874 and 26214 in each half.
    apply(profile(7, 2, 0, 0));
    EXPECT_EQ(volumes().wave, 45874u | 45874u << 16);
    EXPECT_EQ(volumes().ringerWord, 26214u | 26214u << 16);
}

TEST_F(ProfileApplication, VibrateOnlyWritesOnlyTheMarkerWithOrWithoutTheVolumePopup) {
    apply(profile(7, 2, 1, 0));
    Volumes before = volumes();
    EXPECT_EQ(script(), u"c50apw3c150r");

    // No taskbar: the marker is written directly.
    applyProfile(3);
    EXPECT_EQ(ringTone(), u"*vibrate*");
    EXPECT_EQ(script(), u"c50apw3c150r");
    EXPECT_EQ(m_settingChanges, 1);
    EXPECT_TRUE(stillMatches(3));
    EXPECT_FALSE(stillMatches(2));

    // With the taskbar, its volume popup sets vibrate-only itself and tells every window, then
    // the profile's own broadcast follows.
    apply(profile(7, 2, 1, 0));
    ASSERT_TRUE(device::startShell(*m_machine).ok());
    ASSERT_NE(m_machine->findWindow(u"HHTaskBar", std::nullopt), nullptr);
    applyProfile(3);
    EXPECT_EQ(ringTone(), u"*vibrate*");
    EXPECT_EQ(script(), u"c50apw3c150r");
    Volumes after = volumes();
    EXPECT_EQ(after.wave, before.wave);
    EXPECT_EQ(after.volumeWord, before.volumeWord);
    EXPECT_EQ(after.initVol, before.initVol);
    EXPECT_EQ(m_settingChanges, 2);
    EXPECT_TRUE(stillMatches(3));
}

TEST_F(ProfileApplication, SilenceWritesTheNoneMarkerAndNoVolumes) {
    apply(profile(3, 1, 5, 0));
    Volumes before = volumes();
    applyProfile(1);
    Volumes found = volumes();
    EXPECT_EQ(ringTone(), u"*none*");
    EXPECT_EQ(script(), u"v3w3apw3r");
    EXPECT_EQ(found.wave, before.wave);
    EXPECT_EQ(found.volumeWord, before.volumeWord);
    EXPECT_EQ(found.ringerWord, before.ringerWord);
    EXPECT_EQ(found.initVol, 1u);
    EXPECT_EQ(m_settingChanges, 1);
    EXPECT_TRUE(stillMatches(1));
    // "Meeting" has the silent volumes and ring type too; "Normal" does not.
    EXPECT_TRUE(stillMatches(3));
    EXPECT_FALSE(stillMatches(0));
}

TEST_F(ProfileApplication, SilentVolumesWithARingTypeOtherThanNoneTakeTheOrdinaryPath) {
    setWaveVolume(0xFFFFFFFF);
    apply(profile(0, 0, 3, 0));
    Volumes found = volumes();
    EXPECT_EQ(found.wave, 0u);
    EXPECT_EQ(found.volumeWord, 0u);
    EXPECT_EQ(found.ringerWord, 0u);
    EXPECT_EQ(found.initVol, 0u);
    EXPECT_EQ(ringTone(), u"Alarm2.wav");
    EXPECT_EQ(script(), u"av3w3r");
}

TEST_F(ProfileApplication, WithoutARingTypeTheScriptStaysAsItWas) {
    setText(u"ControlPanel\\Sounds\\RingTone0", u"Script", u"p");
    apply(profile(5, 2, -1, 0));
    EXPECT_EQ(ringTone(), u"Alarm2.wav");
    EXPECT_EQ(script(), u"p");
    // A ring type past the table has no script of its own.
    apply(profile(5, 2, 7, 0));
    EXPECT_EQ(script(), u"");
}

TEST_F(ProfileApplication, CheckFollowsChangesMadeInTheSoundSettings) {
    applyProfile(0);
    EXPECT_TRUE(stillMatches(0));

    // The ring tone compares without regard to case; another one is a change.
    setText(u"ControlPanel\\Sounds\\RingTone0", u"Sound", u"WINDOWS DEFAULT .WAV");
    EXPECT_TRUE(stillMatches(0));
    setText(u"ControlPanel\\Sounds\\RingTone0", u"Sound", u"Alarm1.wav");
    EXPECT_FALSE(stillMatches(0));

    // The markers compare without regard to case too.
    setText(u"ControlPanel\\Sounds\\RingTone0", u"Sound", u"*VIBRATE*");
    EXPECT_TRUE(stillMatches(3));
    setText(u"ControlPanel\\Sounds\\RingTone0", u"Sound", u"*None*");
    EXPECT_TRUE(stillMatches(1));
    EXPECT_FALSE(stillMatches(2));

    // A script that is none of the seven reads as "Ring": only "Loud" matches then.
    applyProfile(2);
    setText(u"ControlPanel\\Sounds\\RingTone0", u"Script", u"av0pw3");
    EXPECT_FALSE(stillMatches(2));
    EXPECT_TRUE(stillMatches(4));
}

TEST_F(ProfileApplication, RingToneDirectoryComesFromTheSoundSettings) {
    std::u16string directory;
    onDriver([&directory] {
        loadRingToneDirectory();
        directory = ringToneDirectory;
    });
    EXPECT_EQ(directory, u"\\Windows\\Rings");

    setText(u"ControlPanel\\SoundCategories\\Ring", u"Directory", u"\\My Documents\\Tones");
    onDriver([&directory] {
        loadRingToneDirectory();
        directory = ringToneDirectory;
    });
    EXPECT_EQ(directory, u"\\My Documents\\Tones");
}

} // namespace
