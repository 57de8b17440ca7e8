// The console's `menu`: it taps the item of the open popup menu, and refuses when no menu is open,
// no item has the text or the item is grayed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/booted_machine.h"
#include "support/console_run.h"

namespace {

// One "chosen N" entry for each popup menu that has closed. It is global because the window
// procedure is a plain function that can't reach the fixture, and SetUp clears it between tests.
std::vector<std::string> g_results;
HWND g_window = nullptr;

// WM_USER opens the menu from inside the window procedure. TPM_RETURNCMD makes TrackPopupMenu
// return the id of the picked item rather than send WM_COMMAND, so the result is recorded only
// after the menu has closed.
LRESULT ownerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        HMENU menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, 1, u"&Delete");
        AppendMenu(menu, MF_STRING | MF_GRAYED, 2, u"Rename");
        // With TPM_CENTERALIGN the x of 120 is the menu's middle, which is also the middle of the
        // 240 wide owner window.
        int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_CENTERALIGN, 120, 160, 0, window, nullptr);
        g_results.push_back("chosen " + std::to_string(chosen));
        DestroyMenu(menu);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

int ownerProgram(HINSTANCE instance, LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = ownerProcedure;
    windowClass.lpszClassName = u"MenuOwner";
    RegisterClass(&windowClass);
    g_window = CreateWindowEx(0, u"MenuOwner", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr,
                              nullptr, instance, nullptr);
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) {
        DispatchMessage(&message);
    }
    return 0;
}

class MenuCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_results.clear();
        machine->registerBuiltin(u"\\Windows\\menuowner.exe", ownerProgram);
        ASSERT_TRUE(machine->launch(u"menuowner", u"").ok());
        // Lets the program create its window, so that g_window is set before a test posts to it.
        machine->runUntilIdle();
    }

    std::pair<int, std::string> run(const std::string& script) {
        return testing_support::runScriptJoined(*machine, script);
    }

    testing_support::BootedMachine machine;
};

TEST_F(MenuCommandTest, ChoosesTheItemByItsTextWithoutTheAmpersand) {
    auto [closed, closedOut] = run("menu \"Delete\"\n");
    EXPECT_NE(closed, 0);
    EXPECT_NE(closedOut.find("no popup menu is open"), std::string::npos) << closedOut;

    // The menu stays open while the next three scripts run, because the owner is still inside
    // TrackPopupMenu when the machine goes idle.
    machine->post(g_window, WM_USER, 0, 0);
    machine->runUntilIdle();
    auto [missing, missingOut] = run("menu \"Copy\"\n");
    EXPECT_NE(missing, 0);
    EXPECT_NE(missingOut.find("no item with that text"), std::string::npos) << missingOut;
    auto [grayed, grayedOut] = run("menu \"Rename\"\n");
    EXPECT_NE(grayed, 0);
    EXPECT_NE(grayedOut.find("grayed"), std::string::npos) << grayedOut;
    // An empty list shows that neither refused command closed the menu; the last script can still
    // pick from the same one.
    EXPECT_TRUE(g_results.empty());

    auto [status, out] = run("menu \"Delete\"\n");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("chose \"Delete\""), std::string::npos) << out;
    // "Delete" was appended as "&Delete" with id 1, hence "chosen 1".
    EXPECT_EQ(g_results, (std::vector<std::string>{"chosen 1"}));
}

} // namespace
