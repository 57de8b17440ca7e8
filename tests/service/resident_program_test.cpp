// The resident program seen from outside the device: where its windows are, and how a second copy
// behaves. Scenario scripts cover the rest; these are what a script cannot measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "device/image.h"
#include "platform/host/machine.h"
#include "platform/host/registry_store.h"
#include "platform/registry.h"
#include "platform/user.h"
#include "support/resident_machine.h"
#include "support/temporary_folder.h"

namespace {

const std::u16string_view PROGRAM_PATH = u"\\Windows\\norvplus.exe";
const UINT MSG_TRAY_MENU = 3001;
const UINT MSG_DIVERT_FAILED = 1624;
const LPARAM STYLUS_DOWN = WM_LBUTTONDOWN;

struct ScreenSize {
    int width;
    int height;
};

std::string screenName(const ScreenSize& screen) {
    return std::to_string(screen.width) + "x" + std::to_string(screen.height);
}

class ResidentProgram : public ::testing::Test {
  protected:
    void TearDown() override { m_machine.reset(); }

    void boot(ScreenSize screen, std::string_view registrySeed = {}) {
        // prepareImage makes a fresh image only where there is no folder yet.
        m_imageDir = m_folder.path() / ("image" + std::to_string(++m_boots));
        platform::MachineConfig config;
        config.screenWidth = screen.width;
        config.screenHeight = screen.height;
        auto booted = testing_support::bootForResidentProgram(m_imageDir, registrySeed, config);
        ASSERT_TRUE(booted.ok()) << booted.error();
        m_machine = std::move(booted.value());
    }

    DWORD launchProgram() {
        auto pid = m_machine->launch(PROGRAM_PATH, u"");
        EXPECT_TRUE(pid.ok()) << pid.error();
        return pid.ok() ? pid.value() : 0;
    }

    std::optional<platform::WindowInfo> topLevelWindow(std::u16string_view className) const {
        for (const platform::WindowInfo& info : m_machine->topLevelWindows()) {
            if (info.className == className)
                return info;
        }
        return std::nullopt;
    }

    std::optional<platform::ProcessInfo> endedProcess(DWORD pid) const {
        for (const platform::ProcessInfo& info : m_machine->endedProcesses()) {
            if (info.pid == pid)
                return info;
        }
        return std::nullopt;
    }

    bool isRunning(DWORD pid) const {
        for (const platform::ProcessInfo& info : m_machine->processes()) {
            if (info.pid == pid && !info.exitCode)
                return true;
        }
        return false;
    }

    // The main key as the store's text export shows it, which names the exact bytes of each value;
    // the device is shut down first so that everything it wrote is in the store.
    std::string exportMainKey() {
        m_machine.reset();
        auto store = platform::RegistryImage::open(device::registryStorePath(m_imageDir));
        EXPECT_TRUE(store.ok()) << store.error();
        if (!store.ok())
            return {};
        return store->exportText(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus");
    }

    testing_support::TemporaryFolder m_folder;
    int m_boots = 0;
    std::filesystem::path m_imageDir;
    std::unique_ptr<platform::Machine> m_machine;
};

class ResidentProgramOnScreen : public ResidentProgram, public ::testing::WithParamInterface<ScreenSize> {};

TEST_P(ResidentProgramOnScreen, MainWindowIsHiddenAndOffTheScreen) {
    boot(GetParam());
    launchProgram();
    m_machine->runFor(1000);

    auto window = topLevelWindow(u"__NORVPLUS__");
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->visible);
    EXPECT_EQ(window->title, u"");
    EXPECT_NE(m_machine->foregroundWindow(), window->window);

    // Twice the longer side of the screen lies outside the screen in either orientation.
    int offScreen = 2 * std::max(GetParam().width, GetParam().height);
    EXPECT_EQ(window->rect.left, offScreen);
    EXPECT_EQ(window->rect.top, offScreen);
    EXPECT_EQ(window->rect.right - window->rect.left, 10);
    EXPECT_EQ(window->rect.bottom - window->rect.top, 10);
}

INSTANTIATE_TEST_SUITE_P(PortraitAndLandscape, ResidentProgramOnScreen,
                         ::testing::Values(ScreenSize{240, 320}, ScreenSize{320, 240}),
                         [](const auto& info) { return screenName(info.param); });

struct QuickMenuCase {
    ScreenSize screen;
    RECT expected; // left, top, right, bottom
};

class QuickMenuPlacement : public ResidentProgram, public ::testing::WithParamInterface<QuickMenuCase> {};

TEST_P(QuickMenuPlacement, QuickMenuSitsInTheCornerAboveTheMenuBar) {
    boot(GetParam().screen);
    launchProgram();
    m_machine->runFor(500);
    HWND mainWindow = m_machine->findWindow(u"__NORVPLUS__", std::nullopt);
    ASSERT_NE(mainWindow, nullptr);

    ASSERT_TRUE(m_machine->post(mainWindow, MSG_TRAY_MENU, 1, STYLUS_DOWN));
    m_machine->runFor(100);

    auto menu = topLevelWindow(u"PALKAOMenu");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->visible);
    EXPECT_EQ(menu->rect.left, GetParam().expected.left);
    EXPECT_EQ(menu->rect.top, GetParam().expected.top);
    EXPECT_EQ(menu->rect.right, GetParam().expected.right);
    EXPECT_EQ(menu->rect.bottom, GetParam().expected.bottom);
    EXPECT_EQ(m_machine->foregroundWindow(), menu->window);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, QuickMenuPlacement,
                         ::testing::Values(
                             // Half the screen, at most 140 high: 140 x 140 just above the 26-pixel menu bar.
                             QuickMenuCase{{240, 320}, {100, 154, 240, 294}},
                             // Landscape: half of each side, 160 x 120.
                             QuickMenuCase{{320, 240}, {160, 94, 320, 214}},
                             // A narrow screen still gets the least width of 140.
                             QuickMenuCase{{200, 200}, {60, 74, 200, 174}}),
                         [](const auto& info) { return screenName(info.param.screen); });

TEST_F(ResidentProgram, SecondCopyEndsAfterFiveAttemptsAndLeavesTheFirstRunning) {
    boot({240, 320});
    DWORD first = launchProgram();
    m_machine->runFor(1000);

    DWORD second = launchProgram();
    // Five attempts of 500 ms each: still looking at 2.4 s, gone by 2.6 s.
    m_machine->runFor(2400);
    EXPECT_FALSE(endedProcess(second));
    m_machine->runFor(200);
    auto ended = endedProcess(second);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->exitCode, 0u);

    EXPECT_TRUE(isRunning(first));
    EXPECT_FALSE(endedProcess(first));
    int mainWindows = 0;
    for (const platform::WindowInfo& info : m_machine->topLevelWindows()) {
        if (info.className == u"__NORVPLUS__")
            ++mainWindows;
    }
    EXPECT_EQ(mainWindows, 1);
}

TEST_F(ResidentProgram, ClosingTheMainWindowEndsTheProgramWithExitCodeZero) {
    boot({240, 320});
    DWORD pid = launchProgram();
    // Past the start-up delay, so that the status and watch timers run when the window goes.
    m_machine->runFor(11000);
    HWND mainWindow = m_machine->findWindow(u"__NORVPLUS__", std::nullopt);
    ASSERT_NE(mainWindow, nullptr);

    ASSERT_TRUE(m_machine->post(mainWindow, WM_CLOSE, 0, 0));
    m_machine->runFor(100);

    auto ended = endedProcess(pid);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->exitCode, 0u);
    EXPECT_FALSE(topLevelWindow(u"__NORVPLUS__"));
}

TEST_F(ResidentProgram, SavedAndPublishedValuesHaveTheLayoutTheTodayItemReads) {
    boot({240, 320}, "key HKCU\\Software\\Norv\\NorvPlus\nvalue \"Settings\" sz \"1011\"\n");
    launchProgram();
    // The first status cycle publishes at 10 s; the Cancel answer of the divert failure box saves.
    m_machine->runFor(10500);
    HWND mainWindow = m_machine->findWindow(u"__NORVPLUS__", std::nullopt);
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_TRUE(m_machine->post(mainWindow, MSG_DIVERT_FAILED, 0, 0));
    m_machine->runFor(100);
    platform::Status clicked = m_machine->clickButton(u"Cancel");
    ASSERT_TRUE(clicked.ok()) << clicked.error();
    m_machine->runFor(100);

    std::string exported = exportMainKey();
    // A text shown as sz holds exactly its characters and one terminating NUL, and a dword exactly
    // four bytes; anything else would be exported in its raw form.
    const char* expectedLines[] = {
        "value \"Settings\" sz \"1011000000000000\"\n",
        "value \"OPTION\" sz \"B\"\n",
        "value \"ShowDate\" sz \"N\"\n",
        // The first status cycle finds the fresh handset's sound settings matching no phone
        // profile; the save stores that as -1.
        "value \"phnProfile\" dword 0xFFFFFFFF\n",
        "value \"fwdProfile\" dword 0x000000FF\n",
        "value \"fwdinprogress\" dword 0x00000000\n",
        "value \"Opr\" sz \"\"\n",
        "value \"Flags\" sz \"0000\"\n",
        "value \"BTRY\" dword 0x00000064\n",
        // The handset's default memory and storage: 32 MB free of 64 MB.
        "value \"MEM\" dword 0x00000032\n",
        "value \"AVAIL\" dword 0x02000000\n",
    };
    for (const char* line : expectedLines)
        EXPECT_NE(exported.find(line), std::string::npos) << "missing " << line << "in\n" << exported;
}

} // namespace
