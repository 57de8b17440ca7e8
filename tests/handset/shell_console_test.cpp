// The console's tray commands against a booted handset with its shell: listing, expectations and
// taps that go through the taskbar (and its overflow popup) to the icon's owner.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/booted_machine.h"
#include "support/console_run.h"

namespace {

// The message every icon added here names for its taps. Values from WM_USER up are private to the
// window class, so it cannot clash with a system message.
constexpr UINT kCallback = WM_USER + 5;
// Filled by the window procedure and read by the tests. It outlives each fixture, so SetUp clears
// it.
std::vector<std::pair<WPARAM, LPARAM>> g_taps;

LRESULT ownerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCallback) {
        // wParam carries the icon's id and lParam the mouse message, so one tap leaves two
        // entries: down, then up.
        g_taps.emplace_back(wParam, lParam);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The flags decide which fields count. The callback message is always filled in, but without
// NIF_MESSAGE it is ignored, which is how icon 8 comes to report nothing.
void addIcon(HWND window, UINT id, UINT flags, HICON icon) {
    NOTIFYICONDATA data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = id;
    data.uFlags = flags;
    data.uCallbackMessage = kCallback;
    data.hIcon = icon;
    Shell_NotifyIcon(NIM_ADD, &data);
}

// Adds icon 7 with the calculator's picture, icon 8 that reports nothing, and icons 20 to 25,
// more than the taskbar has room for.
int ownerEntry(HINSTANCE instance, LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = ownerProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"TrayOwner";
    RegisterClass(&windowClass);
    // Never shown: the window exists only to own the icons and receive their messages.
    HWND window =
        CreateWindowEx(0, u"TrayOwner", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
    HICON calculator = nullptr;
    ExtractIconEx(u"\\Windows\\calc.exe", 0, nullptr, &calculator, 1);
    addIcon(window, 7, NIF_MESSAGE | NIF_ICON, calculator);
    // The tray must not depend on the owner's handle after the add, since the listing still has to
    // show this picture once the handle is gone.
    DestroyIcon(calculator);
    addIcon(window, 8, NIF_ICON, nullptr);
    for (UINT id = 20; id <= 25; ++id) {
        addIcon(window, id, NIF_MESSAGE | NIF_ICON, nullptr);
    }
    MSG message{};
    while (GetMessage(&message, nullptr, 0, 0)) {
        DispatchMessage(&message);
    }
    return 0;
}

class ShellConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_taps.clear();
        // Registered ahead of the scripts, which boot the shell and then launch this program by
        // name.
        m_machine->registerBuiltin(u"\\Windows\\trayowner.exe", ownerEntry);
    }

    std::pair<int, std::string> run(const std::string& script) {
        return testing_support::runScriptJoined(*m_machine, script);
    }

    testing_support::BootedMachine m_machine;
};

TEST_F(ShellConsoleTest, TrayListsTheIconsInOrderWithTheirPictures) {
    auto [status, out] = run("boot\nlaunch trayowner\nwait 100\ntray\n");
    ASSERT_EQ(status, 0) << out;
    // One unbroken piece of text proves the order as well as the entries. Icon 8 was added with a
    // null icon, so its line ends after the id.
    EXPECT_NE(out.find("TrayOwner 7 picture \\Windows\\calc.exe#100\nTrayOwner 8\nTrayOwner 20\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("TrayOwner 25\n"), std::string::npos) << out;
}

TEST_F(ShellConsoleTest, ExpectationsOnTheTray) {
    struct Case {
        const char* line;
        bool passes;
    };
    // The picture's path compares without regard to case, but the module has to be given: "100"
    // alone does not match "\Windows\calc.exe#100". An icon that is absent fails a picture
    // expectation too.
    const Case cases[] = {
        {"expect tray 7 present", true},
        {"expect tray 9 absent", true},
        {"expect tray 9 present", false},
        {"expect tray 8 absent", false},
        {"expect tray 7 picture \\Windows\\CALC.exe#100", true},
        {"expect tray 7 picture 100", false},
        {"expect tray 9 picture 100", false},
    };
    // Booted and launched once; the later scripts run on the same machine and find the icons still
    // there.
    ASSERT_EQ(run("boot\nlaunch trayowner\nwait 100\n").first, 0);
    for (const Case& c : cases) {
        auto [status, out] = run(std::string(c.line) + "\n");
        EXPECT_EQ(status == 0, c.passes) << c.line << "\n" << out;
    }
    // A misspelt keyword and an id that is no number must fail as well, and not pass as an
    // expectation that happens to hold.
    EXPECT_NE(run("expect tray 7 pictures 100\n").first, 0);
    EXPECT_NE(run("expect tray x present\n").first, 0);
}

TEST_F(ShellConsoleTest, TrayClickTapsTheIconWhereTheTaskbarShowsIt) {
    // Tapping icon 8 succeeds although its owner hears nothing, so only the two entries of icon 7
    // may appear.
    auto [status, out] = run("boot\nlaunch trayowner\nwait 100\ntrayclick 7\ntrayclick 8\n");
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(g_taps, (std::vector<std::pair<WPARAM, LPARAM>>{{7, WM_LBUTTONDOWN}, {7, WM_LBUTTONUP}}));
    // The last icons are in the overflow popup, which the command opens on its way.
    g_taps.clear();
    // Two taps in one script show that the popup can be reached again after the first. 25 comes
    // before 24, so the entries must follow the script's order and not the tray's.
    std::tie(status, out) = run("trayclick 25\ntrayclick 24\n");
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(g_taps,
              (std::vector<std::pair<WPARAM, LPARAM>>{
                  {25, WM_LBUTTONDOWN}, {25, WM_LBUTTONUP}, {24, WM_LBUTTONDOWN}, {24, WM_LBUTTONUP}}));
    // An id that no icon has is an error.
    EXPECT_NE(run("trayclick 99\n").first, 0);
}

} // namespace
