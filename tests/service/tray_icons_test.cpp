// The resident program's tray icons as the shell's event log records them, and the alarm
// indicator's tap when the control panel never shows its clock page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "device/image.h"
#include "platform/host/hardware.h"
#include "platform/host/machine.h"
#include "platform/host/registry_store.h"
#include "platform/registry.h"
#include "platform/user.h"
#include "support/event_lines.h"
#include "support/resident_machine.h"

namespace {

const UINT MSG_TRAY_ALARM = 3002;
const LPARAM STYLUS_DOWN = WM_LBUTTONDOWN;
const std::uint64_t FIRST_CYCLE_MS = 10000;
const std::uint64_t CYCLE_MS = 2000;

class TrayIcons : public ::testing::Test {
  protected:
    void boot() {
        m_image = m_folder.path() / "image";
        auto booted = testing_support::bootForResidentProgram(m_image, testing_support::EVERY_OPTION_ON);
        ASSERT_TRUE(booted.ok()) << booted.error();
        m_machine = std::move(booted.value());
    }

    void launch() {
        auto pid = m_machine->launch(u"\\Windows\\norvplus.exe", u"");
        ASSERT_TRUE(pid.ok()) << pid.error();
        m_machine->runFor(500);
        m_mainWindow = m_machine->findWindow(u"__NORVPLUS__", std::nullopt);
        ASSERT_NE(m_mainWindow, nullptr);
    }

    // Event lines that start with the text, from the given index of the log on.
    std::vector<std::string> eventsStartingWith(const std::string& start, std::size_t from = 0) {
        return testing_support::eventsStartingWith(*m_machine, start, from);
    }

    std::size_t eventCount() { return m_machine->events().added(); }

    void setBattery(BYTE percent) {
        m_machine->execute([percent] { platform::hardware::hardware().setBatteryPercent(percent); });
    }

    testing_support::TemporaryFolder m_folder;
    std::filesystem::path m_image;
    std::unique_ptr<platform::Machine> m_machine;
    HWND m_mainWindow = nullptr;
};

TEST_F(TrayIcons, LevelIndicatorsAreModifiedOnlyWhenTheirValueChanges) {
    boot();
    launch();
    m_machine->runFor(FIRST_CYCLE_MS);
    ASSERT_EQ(eventsStartingWith("tray add __NORVPLUS__ 12549").size(), 1u);
    ASSERT_EQ(eventsStartingWith("tray add __NORVPLUS__ 12550").size(), 1u);

    // Three cycles of a steady handset send nothing to the tray.
    std::size_t steadyFrom = eventCount();
    m_machine->runFor(3 * CYCLE_MS);
    EXPECT_TRUE(eventsStartingWith("tray ", steadyFrom).empty());

    // A new level is shown once, even where the picture stays the same (100 and 90 both show four
    // bars), and not again while it holds.
    std::size_t changedFrom = eventCount();
    setBattery(90);
    m_machine->runFor(3 * CYCLE_MS);
    std::vector<std::string> changes = eventsStartingWith("tray ", changedFrom);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], "tray modify __NORVPLUS__ 12549 112");

    // The same for memory, and for the battery's external power alone.
    changedFrom = eventCount();
    m_machine->execute([] { platform::hardware::hardware().setMemory(33554432, 16000000); });
    m_machine->runFor(3 * CYCLE_MS);
    changes = eventsStartingWith("tray ", changedFrom);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], "tray modify __NORVPLUS__ 12550 118");

    changedFrom = eventCount();
    m_machine->execute([] { platform::hardware::hardware().setAcLine(true); });
    m_machine->runFor(3 * CYCLE_MS);
    changes = eventsStartingWith("tray ", changedFrom);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], "tray modify __NORVPLUS__ 12549 111");
}

int emptyControlPanel(HINSTANCE, LPCWSTR) {
    return 0;
}

TEST_F(TrayIcons, AlarmTapGivesUpWaitingForAClockPageThatNeverOpens) {
    boot();
    // A control panel that starts and ends without opening any page.
    m_machine->registerBuiltin(u"\\Windows\\ctlpnl.exe", emptyControlPanel);
    launch();

    std::uint64_t tapped = m_machine->uptimeMs();
    ASSERT_TRUE(m_machine->post(m_mainWindow, MSG_TRAY_ALARM, 0x3100, STYLUS_DOWN));
    auto answered = m_machine->send(m_mainWindow, WM_NULL, 0, 0);
    ASSERT_TRUE(answered.ok()) << answered.error();
    std::uint64_t waited = m_machine->uptimeMs() - tapped;
    EXPECT_GE(waited, 5000u);
    EXPECT_LT(waited, 5200u);
    EXPECT_EQ(eventsStartingWith("start \\Windows\\ctlpnl.exe \"cplmain.cpl,16,1\"").size(), 1u);
}

} // namespace
