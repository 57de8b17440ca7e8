// The console's `ok`: a tap on the title bar's ok button of the window in front, an error when
// that window has none.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/booted_machine.h"
#include "support/console_run.h"

namespace {

// The wParam of each WM_COMMAND the dialog received, in order of arrival; cleared by SetUp.
std::vector<WPARAM> g_commands;
WNDPROC g_base = nullptr;

// Records WM_COMMAND and swallows it, so the dialog's own procedure doesn't act on the tap. Other
// messages go on to the procedure saved in g_base.
LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        g_commands.push_back(wParam);
        return 0;
    }
    return CallWindowProc(g_base, window, message, wParam, lParam);
}

int dialogProgram(HINSTANCE, LPCWSTR) {
    HWND dialog = CreateWindowEx(0, u"Dialog", u"Settings", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294, nullptr,
                                 nullptr, nullptr, nullptr);
    // The old procedure has to be saved before the new one is installed, since recordingProcedure
    // forwards to g_base from its first message on.
    g_base = reinterpret_cast<WNDPROC>(GetWindowLongPtr(dialog, GWL_WNDPROC));
    SetWindowLongPtr(dialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(recordingProcedure));
    SHINITDLGINFO info{};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    // Asks the shell for the ok button in the title bar, which is what the tap needs to find.
    info.dwFlags = SHIDIF_DONEBUTTON;
    SHInitDialog(&info);
    // The console's `ok` acts on the window in front, so the dialog has to be there.
    SetForegroundWindow(dialog);
    MSG message{};
    while (GetMessage(&message, nullptr, 0, 0)) {
        DispatchMessage(&message);
    }
    return 0;
}

class OkCommandTest : public ::testing::Test {
  protected:
    // Only registers the program. The scripts boot the device and launch it themselves, because
    // one test needs the state before the boot.
    void SetUp() override {
        g_commands.clear();
        m_machine->registerBuiltin(u"\\Windows\\okdialog.exe", dialogProgram);
    }

    std::pair<int, std::string> run(const std::string& script) {
        return testing_support::runScriptJoined(*m_machine, script);
    }

    testing_support::BootedMachine m_machine;
};

TEST_F(OkCommandTest, AWindowWithoutTheButtonIsAnError) {
    auto [before, beforeOut] = run("ok\n");
    EXPECT_NE(before, 0);
    EXPECT_NE(beforeOut.find("the taskbar is not running"), std::string::npos) << beforeOut;

    // The Today screen is in front: it has no ok button.
    auto [status, out] = run("boot\nwait 100\nok\n");
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("error: 3: ok: DesktopExplorerWindow \"Desktop\" has no ok button in its title bar"),
              std::string::npos)
        << out;
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(OkCommandTest, TapsTheButtonOfTheWindowInFront) {
    auto [status, out] = run("boot\nlaunch okdialog\nwait 100\nok\n");
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("tapped ok\n"), std::string::npos) << out;
    // Exactly one command is expected. Its low word, the command id, is 1 (IDOK), and its high
    // word is 0x1000.
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{0x10000001}));
}

} // namespace
