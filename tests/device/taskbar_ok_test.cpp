// The title bar's ok button on the taskbar: shown in the clock's place while the window in front
// has one, gone again when another window comes forward, and a tap on it gives the window the ok
// command.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "device/image.h"
#include "device/shell/taskbar_layout.h"
#include "platform/platform.h"
#include "support/booted_machine.h"

using testing_support::BootedMachine;

namespace {

constexpr int kWidth = 240;
constexpr std::uint32_t kBar = 0x002880, kWhite = 0xFFFFFF;

std::vector<WPARAM> g_commands;
WNDPROC g_dialogBase = nullptr;

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        g_commands.push_back(wParam);
        return 0;
    }
    return CallWindowProc(g_dialogBase, window, message, wParam, lParam);
}

// A program whose one window is a dialog with the ok button in its title bar (command line "ok")
// or without it.
int dialogProgram(HINSTANCE, LPCWSTR commandLine) {
    const DWORD exStyle = std::u16string_view(commandLine) == u"ok" ? WS_EX_CAPTIONOKBTN : 0;
    HWND dialog = CreateWindowEx(exStyle, u"Dialog", u"Settings", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294,
                                 nullptr, nullptr, nullptr, nullptr);
    g_dialogBase = reinterpret_cast<WNDPROC>(GetWindowLongPtr(dialog, GWL_WNDPROC));
    SetWindowLongPtr(dialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(recordingProcedure));
    SetForegroundWindow(dialog);
    MSG message{};
    while (GetMessage(&message, nullptr, 0, 0)) {
        DispatchMessage(&message);
    }
    return 0;
}

class OkButtonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_commands.clear();
        machine->registerBuiltin(u"\\Windows\\okdialog.exe", dialogProgram);
        ASSERT_TRUE(device::startShell(*machine).ok());
        machine->runFor(100);
    }

    HWND start(std::u16string_view commandLine) {
        EXPECT_TRUE(machine->launch(u"\\Windows\\okdialog.exe", commandLine).ok());
        machine->runFor(1100); // the taskbar looks at the window in front once a second
        return machine->findWindow(u"Dialog", u"Settings");
    }

    std::uint32_t pixel(int x, int y) {
        platform::ScreenImage screen = machine->screenImage();
        return screen.pixels[static_cast<std::size_t>(y * screen.width + x)];
    }

    void tapOk() {
        RECT ok = device::shell::okButtonRect(kWidth);
        machine->stylus(platform::StylusAction::Down, (ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
        machine->stylus(platform::StylusAction::Up, (ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
        machine->runFor(50);
    }

    BootedMachine machine;
};

TEST_F(OkButtonTest, TheButtonShowsForTheWindowInFrontAndItsTapGivesTheOkCommand) {
    const RECT ok = device::shell::okButtonRect(kWidth);
    // Before: the clock's place shows the bar's colour at the button's corner.
    EXPECT_EQ(pixel(ok.left + 2, ok.top + 2), kBar);
    HWND dialog = start(u"ok");
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(machine->foregroundWindow(), dialog);
    EXPECT_EQ(pixel(ok.left + 2, ok.top + 2), kWhite);

    tapOk();
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{0x10000001}));
    // The tap did not take the foreground from the dialog.
    EXPECT_EQ(machine->foregroundWindow(), dialog);

    // Another window in front: the button goes, and its place is the clock's again.
    HWND today = machine->findWindow(device::shell::kTodayClassName, std::nullopt);
    machine->execute([&] { SetForegroundWindow(today); });
    machine->runFor(1100);
    EXPECT_EQ(pixel(ok.left + 2, ok.top + 2), kBar);
    tapOk();
    EXPECT_EQ(g_commands.size(), 1u);
}

TEST_F(OkButtonTest, AWindowWithoutTheButtonShowsNoneAndATapThereSendsNothing) {
    const RECT ok = device::shell::okButtonRect(kWidth);
    HWND dialog = start(u"plain");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(pixel(ok.left + 2, ok.top + 2), kBar);
    tapOk();
    EXPECT_TRUE(g_commands.empty());
}

// The bar follows the window in front as soon as the window system says it changed, not at its
// next look a second later: the ok button and the title show at once, and so does a new title.
TEST_F(OkButtonTest, TheBarShowsTheNewForegroundWindowAndItsTitleAtOnce) {
    const RECT ok = device::shell::okButtonRect(kWidth);
    const RECT title{24, 0, ok.left - 40, device::shell::kTaskbarHeight};
    auto titleInk = [&] {
        platform::ScreenImage screen = machine->screenImage();
        int count = 0;
        for (int y = title.top; y < title.bottom; ++y) {
            for (int x = title.left; x < title.right; ++x) {
                count += screen.pixels[static_cast<std::size_t>(y * screen.width + x)] != kBar ? 1 : 0;
            }
        }
        return count;
    };
    ASSERT_TRUE(machine->launch(u"\\Windows\\okdialog.exe", u"ok").ok());
    machine->runFor(50);
    HWND dialog = machine->findWindow(u"Dialog", u"Settings");
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(machine->foregroundWindow(), dialog);
    EXPECT_EQ(pixel(ok.left + 2, ok.top + 2), kWhite);
    int settingsInk = titleInk();
    EXPECT_GT(settingsInk, 0);

    machine->execute([&] { SetWindowText(dialog, u"A much longer title"); });
    machine->runFor(50);
    EXPECT_GT(titleInk(), settingsInk);

    HWND today = machine->findWindow(device::shell::kTodayClassName, std::nullopt);
    machine->execute([&] { SetForegroundWindow(today); });
    machine->runFor(50);
    EXPECT_EQ(pixel(ok.left + 2, ok.top + 2), kBar);
}

} // namespace
