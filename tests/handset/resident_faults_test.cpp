// The resident program under injected faults: a full storage, registry writes that fail, programs
// that cannot start. Its failures stay as silent as they are by design (no message box, the
// program keeps running and answering), and nothing written before the fault is lost; once the
// fault ends, the program's next cycle or request works again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/registry.h"
#include "platform/user.h"
#include "support/console_run.h"
#include "support/event_lines.h"
#include "support/resident_machine.h"
#include "support/temporary_folder.h"

namespace {

using testing_support::ScriptRun;

// Each test gets a freshly booted machine with the resident program already running and its first
// battery value published. The tests inject a fault through console scripts, check what the
// registry, files and event log show during it, then lift the fault and check that the work
// resumes.
class ResidentFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        auto booted = testing_support::bootForResidentProgram(m_folder.path() / "image");
        ASSERT_TRUE(booted.ok()) << booted.error();
        m_machine = std::move(booted.value());
        // The 100 published here is the baseline: tests that set the battery to 40 can tell a
        // stale value from a new publication.
        const ScriptRun started = run("launch \"\\Windows\\norvplus.exe\"\n"
                                      "wait 11000\n"
                                      "expect reg HKCU\\Software\\Norv\\NorvPlus BTRY dword 100\n");
        ASSERT_EQ(started.status, 0) << started.err;
    }

    ScriptRun run(const std::string& script) { return testing_support::runScript(*m_machine, script); }

    /// The program showed no message box and its main window still answers.
    void expectSilentAndRunning() {
        // Looks at the whole event log from time 0, so it holds only as long as the test has
        // raised no message box of its own. Tests that run kAcknowledgedSave have to call this
        // before it or compare counts instead.
        EXPECT_TRUE(testing_support::eventsStartingWith(*m_machine, "messagebox", 0).empty());
        const ScriptRun answer = run("send __NORVPLUS__ WM_NULL\n");
        EXPECT_EQ(answer.status, 0) << answer.err;
    }

    /// The owner's name and telephone on the Owner page, as the card is made from them.
    void setOwner(const std::u16string& name, const std::u16string& telephone) {
        m_machine->execute([&] {
            // The name starts at byte 0 and the telephone at byte 516, so there is room for 258
            // and 62 UTF-16 units. The copies don't check lengths. The zero fill ends both texts
            // as long as each leaves one unit free; "Jane" takes 8 bytes.
            BYTE block[640] = {};
            std::memcpy(block, name.data(), name.size() * sizeof(char16_t));
            std::memcpy(block + 516, telephone.data(), telephone.size() * sizeof(char16_t));
            HKEY key = nullptr;
            // Opens the key if it already exists, so a second call replaces the owner set by the
            // first.
            RegCreateKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Owner", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &key, nullptr);
            RegSetValueEx(key, u"Owner", 0, REG_BINARY, block, sizeof(block));
            RegCloseKey(key);
        });
    }

    /// The business card menu's infrared command, as the user picks it.
    void sendCardByInfrared() {
        constexpr WPARAM kCardInfrared = 40008;
        m_machine->post(m_machine->findWindow(u"__NORVPLUS__", std::nullopt), WM_COMMAND, kCardInfrared, 0);
        // The command is only posted, so the device has to run on before the card file and the
        // beam event can be checked.
        m_machine->runFor(1000);
    }

    // Takes a path relative to the device's root, with forward slashes. A file that can't be
    // opened gives an empty string, and binary mode keeps the card's \r\n line ends intact for the
    // comparisons.
    std::string deviceFile(const std::string& path) {
        std::ifstream file(m_folder.path() / "image" / "files" / path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Declared before the machine so that it is destroyed after it: the image folder outlives the
    // machine that uses it.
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
    // The acknowledged save raises a box itself, so this test compares the count before and after
    // the fault rather than expecting none.
    const std::size_t boxesBefore = testing_support::eventsStartingWith(*m_machine, "messagebox", 0).size();
    // The battery changes to 40 but the registry has to keep 100 for as long as the storage is
    // full. The 40 appears only after the storage is freed, without a restart of the program.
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

TEST_F(ResidentFaults, AFullStorageSendsNoCardAndKeepsTheCardFileSentBefore) {
    // The telephone number marks which card is in the file: "+44 1" was sent before the fault,
    // "+44 2" only after it.
    setOwner(u"Jane", u"+44 1");
    sendCardByInfrared();
    const std::string first = deviceFile("Windows/Jane.vcf");
    ASSERT_NE(first.find("TEL;WORK;VOICE:+44 1\r\n"), std::string::npos) << first;
    const std::size_t beamed = testing_support::eventsStartingWith(*m_machine, "beam ", 0).size();

    // Set while there is still room, so that what fails next is the making of the card and not the
    // change of owner.
    setOwner(u"Jane", u"+44 2");
    ASSERT_EQ(run("storage full on\n").status, 0);
    sendCardByInfrared();
    // The old card has to be intact byte for byte; an emptied or half-written file would fail
    // here.
    EXPECT_EQ(deviceFile("Windows/Jane.vcf"), first);
    EXPECT_EQ(testing_support::eventsStartingWith(*m_machine, "beam ", 0).size(), beamed);
    expectSilentAndRunning();

    ASSERT_EQ(run("storage full off\n").status, 0);
    sendCardByInfrared();
    EXPECT_NE(deviceFile("Windows/Jane.vcf").find("TEL;WORK;VOICE:+44 2\r\n"), std::string::npos);
    // One more beam, not two: the card refused during the fault isn't sent later.
    EXPECT_EQ(testing_support::eventsStartingWith(*m_machine, "beam ", 0).size(), beamed + 1);
}

TEST_F(ResidentFaults, FailedWritesLoseOnlyTheirOwnCycleAndTheNextOneRepublishes) {
    // The first wait gives the failing writes time to happen, and only the window is checked after
    // it. The 40 is expected after the second wait, when a later cycle has published it again.
    const ScriptRun failing = run("power battery 40\n"
                                  "fail registry write 2\n"
                                  "wait 2100\n"
                                  "expect window __NORVPLUS__\n"
                                  "wait 2100\n"
                                  "expect reg HKCU\\Software\\Norv\\NorvPlus BTRY dword 40\n");
    EXPECT_EQ(failing.status, 0) << failing.err << failing.out;
    // Has to come before the acknowledged save below, whose message box would make the check for
    // no boxes fail.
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
    // The same post now starts the program, which shows that the earlier silence came from the
    // fault and not from a shortcut that does nothing. The event logged by the failure reads
    // "start failed", so it can't pass for this one.
    const ScriptRun back = run("fail start calc.exe off\n"
                               "post __NORVPLUS__ 3010 10 513\n"
                               "wait 100\n"
                               "expect event \"start \\Windows\\calc.exe\"\n");
    EXPECT_EQ(back.status, 0) << back.err;
}

} // namespace
