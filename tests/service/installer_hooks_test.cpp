// The set-up library's hooks, called as the installer calls them: the licence agreement, the
// resident program stopped and started, the Today item switched and the shortcut list cleared.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/machine.h"
#include "platform/platform.h"
#include "support/registry_values.h"
#include "support/resident_machine.h"

namespace {

const char16_t* const RUNNER = u"\\Windows\\setuprun.exe";
const char16_t* const TODAY_ITEM = u"Software\\Microsoft\\Today\\Items\\Norv Plus";
const char16_t* const MAIN_KEY = u"Software\\Norv\\NorvPlus";

using InstallInit = int (*)(HWND, BOOL, BOOL, LPCWSTR);
using InstallExit = int (*)(HWND, LPCWSTR, WORD, WORD, WORD, WORD, WORD);
using UninstallInit = int (*)(HWND, LPCWSTR);
using UninstallExit = int (*)(HWND);

// Calls the hooks in the installer's order: "install" runs Install_Init and, when it goes on,
// Install_Exit; "uninstall" runs Uninstall_Init and Uninstall_Exit. Exits with Install_Init's or
// Uninstall_Init's result, 99 when the library or an export is missing.
int runSetupHooks(HINSTANCE, LPCWSTR commandLine) {
    HMODULE library = LoadLibrary(u"\\Windows\\norvsetup.dll");
    if (library == nullptr) {
        return 99;
    }
    int result = 99;
    if (std::u16string(commandLine) == u"install") {
        auto init = reinterpret_cast<InstallInit>(GetProcAddress(library, u"Install_Init"));
        auto exit = reinterpret_cast<InstallExit>(GetProcAddress(library, u"Install_Exit"));
        if (init && exit) {
            result = init(nullptr, TRUE, FALSE, u"\\Windows");
            if (result == 0) {
                exit(nullptr, u"\\Windows", 0, 0, 0, 0, 0);
            }
        }
    } else {
        auto init = reinterpret_cast<UninstallInit>(GetProcAddress(library, u"Uninstall_Init"));
        auto exit = reinterpret_cast<UninstallExit>(GetProcAddress(library, u"Uninstall_Exit"));
        if (init && exit) {
            result = init(nullptr, u"\\Windows");
            exit(nullptr);
        }
    }
    FreeLibrary(library);
    return result;
}

// A program whose window has the resident program's class and will not close.
LRESULT stubbornProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

int runStubborn(HINSTANCE instance, LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = stubbornProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"__NORVPLUS__";
    RegisterClass(&windowClass);
    CreateWindowEx(0, u"__NORVPLUS__", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
    MSG message{};
    while (GetMessage(&message, nullptr, 0, 0)) {
        DispatchMessage(&message);
    }
    return 0;
}

class InstallerHooks : public ::testing::Test {
  protected:
    void SetUp() override {
        auto booted = testing_support::bootForResidentProgram(
            m_folder.path() / "image",
            "key HKCU\\Software\\Norv\\NorvPlus\nvalue \"NoOfApp\" dword 2\nvalue \"App0\" sz \"a\"\n"
            "value \"App1\" sz \"b\"\nvalue \"App2\" sz \"kept\"\n");
        ASSERT_TRUE(booted.ok()) << booted.error();
        m_machine = std::move(booted.value());
        m_machine->registerBuiltin(RUNNER, runSetupHooks);
        m_machine->registerBuiltin(u"\\Windows\\stubborn.exe", runStubborn);
    }

    void startResident() {
        ASSERT_TRUE(m_machine->launch(u"\\Windows\\norvplus.exe", u"").ok());
        m_machine->runFor(500);
        m_resident = m_machine->findWindow(u"__NORVPLUS__", std::nullopt);
        ASSERT_NE(m_resident, nullptr);
    }

    /// Starts the hooks and waits for the licence dialog.
    HWND startInstall() {
        auto pid = m_machine->launch(RUNNER, u"install");
        EXPECT_TRUE(pid.ok());
        m_pid = pid.ok() ? *pid : 0;
        m_machine->runFor(1200);
        return m_machine->findWindow(u"Dialog", u"EULA");
    }

    bool acceptEnabled(HWND dialog) {
        bool enabled = false;
        m_machine->execute([&] { enabled = IsWindowEnabled(GetDlgItem(dialog, 1)) != 0; });
        return enabled;
    }

    /// The user reads down the text with the arrow keys; the next tick of the dialog's timer sees
    /// it scrolled and enables Accept, which the user taps.
    void acceptAfterScrolling(HWND dialog) {
        for (int line = 0; line < 20; ++line) {
            m_machine->key(VK_DOWN);
        }
        m_machine->runFor(600);
        ASSERT_TRUE(acceptEnabled(dialog));
        ASSERT_TRUE(m_machine->clickButton(u"Accept").ok());
    }

    std::optional<DWORD> exitCode() { return testing_support::exitCodeOf(*m_machine, m_pid); }
    std::optional<DWORD> todayEnabled() {
        return testing_support::registryNumber(*m_machine, HKEY_LOCAL_MACHINE, TODAY_ITEM, u"Enabled");
    }
    std::optional<std::u16string> mainText(const std::u16string& name) {
        return testing_support::registryText(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, name);
    }

    testing_support::TemporaryFolder m_folder;
    std::unique_ptr<platform::Machine> m_machine;
    HWND m_resident = nullptr;
    DWORD m_pid = 0;
};

TEST_F(InstallerHooks, DecliningTheLicenceCancelsAndTouchesNothing) {
    startResident();
    std::optional<DWORD> enabledBefore = todayEnabled();
    HWND dialog = startInstall();
    ASSERT_NE(dialog, nullptr);
    // The text has not been scrolled: Accept stays disabled however long the dialog waits.
    m_machine->runFor(3000);
    EXPECT_FALSE(acceptEnabled(dialog));
    WCHAR text[64] = {};
    m_machine->execute([&] { GetDlgItemText(dialog, 1000, text, 64); });
    EXPECT_EQ(std::u16string(text).substr(0, 12), u"NORV PLUS FO");

    ASSERT_TRUE(m_machine->clickButton(u"Decline").ok());
    m_machine->runFor(500);
    EXPECT_EQ(exitCode(), 1u);
    EXPECT_EQ(m_machine->findWindow(u"__NORVPLUS__", std::nullopt), m_resident);
    EXPECT_EQ(todayEnabled(), enabledBefore);
    EXPECT_EQ(mainText(u"App0"), u"a");
    EXPECT_TRUE(
        testing_support::registryNumber(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, u"NoOfApp").has_value());
}

TEST_F(InstallerHooks, ACompanionInWindowsIsCalledFirstWithTheSameArgumentsAndItsAnswerIgnored) {
    std::filesystem::copy_file(std::filesystem::path(TEST_MODULE_DIR) / "Qorbel.dll",
                               m_folder.path() / "image" / "files" / "Windows" / "Qorbel.dll");
    HWND dialog = startInstall();
    EXPECT_EQ(testing_support::registryText(*m_machine, HKEY_CURRENT_USER, u"Software\\Companion", u"Called"),
              u"1 0 \\Windows");
    // The companion asked to cancel; the licence is shown all the same.
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(m_machine->clickButton(u"Decline").ok());
    m_machine->runFor(500);
    EXPECT_EQ(exitCode(), 1u);
}

TEST_F(InstallerHooks, AcceptingAfterScrollingReplacesTheRunningCopyAndEnablesTheTodayItem) {
    startResident();
    HWND dialog = startInstall();
    ASSERT_NE(dialog, nullptr);
    acceptAfterScrolling(dialog);
    m_machine->runFor(8000);
    EXPECT_EQ(exitCode(), 0u);
    HWND restarted = m_machine->findWindow(u"__NORVPLUS__", std::nullopt);
    EXPECT_NE(restarted, nullptr);
    EXPECT_NE(restarted, m_resident);
    EXPECT_EQ(todayEnabled(), 1u);
    // The list's values go, in its bounds only.
    EXPECT_FALSE(mainText(u"App0").has_value());
    EXPECT_FALSE(mainText(u"App1").has_value());
    EXPECT_EQ(mainText(u"App2"), u"kept");
    EXPECT_FALSE(
        testing_support::registryNumber(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, u"NoOfApp").has_value());
}

TEST_F(InstallerHooks, AWindowThatWillNotCloseHoldsTheInstallationOnlyForABoundedTime) {
    ASSERT_TRUE(m_machine->launch(u"\\Windows\\stubborn.exe", u"").ok());
    m_machine->runFor(100);
    HWND dialog = startInstall();
    ASSERT_NE(dialog, nullptr);
    acceptAfterScrolling(dialog);
    // Ten passes of 3 s, the pause after the broadcast, and the installation goes on.
    m_machine->runFor(35000);
    EXPECT_EQ(exitCode(), 0u);
    EXPECT_EQ(todayEnabled(), 1u);
}

TEST_F(InstallerHooks, UninstallingClosesTheResidentProgramAndHidesTheItem) {
    startResident();
    auto pid = m_machine->launch(RUNNER, u"uninstall");
    ASSERT_TRUE(pid.ok());
    m_pid = *pid;
    m_machine->runFor(5000);
    EXPECT_EQ(exitCode(), 0u);
    EXPECT_EQ(m_machine->findWindow(u"__NORVPLUS__", std::nullopt), nullptr);
    EXPECT_EQ(todayEnabled(), 0u);
    EXPECT_FALSE(mainText(u"App0").has_value());
}

TEST_F(InstallerHooks, UninstallingWithoutTheResidentProgramStillHidesTheItemAndClearsTheList) {
    auto pid = m_machine->launch(RUNNER, u"uninstall");
    ASSERT_TRUE(pid.ok());
    m_pid = *pid;
    m_machine->runFor(3000);
    EXPECT_EQ(exitCode(), 0u);
    EXPECT_EQ(todayEnabled(), 0u);
    EXPECT_FALSE(mainText(u"App1").has_value());
}

} // namespace
