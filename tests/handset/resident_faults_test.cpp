// The resident program under injected faults: a full storage, registry writes that fail, programs
// that cannot start. Its failures stay as silent as they are by design (no message box, the
// program keeps running and answering), and nothing written before the fault is lost; once the
// fault ends, the program's next cycle or request works again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/console_run.h"
#include "support/event_lines.h"
#include "support/resident_machine.h"
#include "support/temporary_folder.h"

namespace {

using testing_support::ScriptRun;

class ResidentFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        auto booted = testing_support::bootForResidentProgram(m_folder.path() / "image");
        ASSERT_TRUE(booted.ok()) << booted.error();
        m_machine = std::move(booted.value());
        const ScriptRun started = run("launch \"\\Windows\\norvplus.exe\"\n"
                                      "wait 11000\n"
                                      "expect reg HKCU\\Software\\Norv\\NorvPlus BTRY dword 100\n");
        ASSERT_EQ(started.status, 0) << started.err;
    }

    ScriptRun run(const std::string& script) { return testing_support::runScript(*m_machine, script); }

    /// The program showed no message box and its main window still answers.
    void expectSilentAndRunning() {
        EXPECT_TRUE(testing_support::eventsStartingWith(*m_machine, "messagebox", 0).empty());
        const ScriptRun answer = run("send __NORVPLUS__ WM_NULL\n");
        EXPECT_EQ(answer.status, 0) << answer.err;
    }

    testing_support::TemporaryFolder m_folder;
    std::unique_ptr<platform::Machine> m_machine;
};

// The divert failure box's Cancel is what the user acknowledges: it saves the settings.
constexpr const char* kAcknowledgedSave = "post __NORVPLUS__ 1624\n"
                                          "wait 100\n"
                                          "button \"Cancel\"\n"
                                          "wait 100\n"
                                          "expect reg HKCU\\Software\\Norv\\NorvPlus fwdProfile dword 255\n"
                                          "expect reg HKCU\\Software\\Norv\\NorvPlus Settings present\n";

TEST_F(ResidentFaults, AFullStorageStopsPublicationsSilentlyAndKeepsWhatWasSaved) {
    const ScriptRun saved = run(kAcknowledgedSave);
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::size_t boxesBefore = testing_support::eventsStartingWith(*m_machine, "messagebox", 0).size();
    const ScriptRun full = run("power battery 40\n"
                               "storage full on\n"
                               "wait 4100\n"
                               "expect reg HKCU\\Software\\Norv\\NorvPlus BTRY dword 100\n"
                               "expect window __NORVPLUS__\n");
    EXPECT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(testing_support::eventsStartingWith(*m_machine, "messagebox", 0).size(), boxesBefore);
    EXPECT_EQ(run("send __NORVPLUS__ WM_NULL\n").status, 0);
    const ScriptRun back = run("storage full off\n"
                               "wait 2100\n"
                               "expect reg HKCU\\Software\\Norv\\NorvPlus BTRY dword 40\n"
                               "expect reg HKCU\\Software\\Norv\\NorvPlus Settings present\n"
                               "expect reg HKCU\\Software\\Norv\\NorvPlus fwdProfile dword 255\n");
    EXPECT_EQ(back.status, 0) << back.err;
}

TEST_F(ResidentFaults, FailedWritesLoseOnlyTheirOwnCycleAndTheNextOneRepublishes) {
    const ScriptRun failing = run("power battery 40\n"
                                  "fail registry write 2\n"
                                  "wait 2100\n"
                                  "expect window __NORVPLUS__\n"
                                  "wait 2100\n"
                                  "expect reg HKCU\\Software\\Norv\\NorvPlus BTRY dword 40\n");
    EXPECT_EQ(failing.status, 0) << failing.err << failing.out;
    expectSilentAndRunning();
    // A save the user acknowledges after the fault ends is kept.
    EXPECT_EQ(run(kAcknowledgedSave).status, 0);
}

TEST_F(ResidentFaults, AShortcutWhoseProgramCannotStartDoesNothingVisible) {
    const ScriptRun failing = run("fail start calc.exe\n"
                                  "post __NORVPLUS__ 3010 10 513\n"
                                  "wait 100\n"
                                  "expect event \"start failed \\Windows\\calc.exe\"\n"
                                  "expect nowindow Calculator\n");
    EXPECT_EQ(failing.status, 0) << failing.err;
    expectSilentAndRunning();
    const ScriptRun back = run("fail start calc.exe off\n"
                               "post __NORVPLUS__ 3010 10 513\n"
                               "wait 100\n"
                               "expect event \"start \\Windows\\calc.exe\"\n");
    EXPECT_EQ(back.status, 0) << back.err;
}

} // namespace
