// The shell's start at boot and the device's built-in programs: the control panel's pages and the
// clock page's tab strip, and the rule that a second start brings the running program forward.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "device/programs/programs.h"
#include "device/shell/taskbar.h"
#include "device/shell/taskbar_layout.h"
#include "platform/host/utf.h"
#include "platform/platform.h"
#include "support/booted_machine.h"

using testing_support::BootedMachine;

namespace {

// Drives a booted machine through the shell's start and the built-in programs, and judges them by
// what shows from outside: running processes, top-level windows, the window in front and control
// texts. The fixture starts the shell before each of its tests, and start launches a program and
// lets the machine run, so that its window is up before the test looks. Window API calls go
// through machine->execute, while input arrives by stylus, send or post. Several tests count the
// Dialog windows before a launch, because the phone's hidden dialog has the same class.
std::size_t runningCount(platform::Machine& machine, std::u16string_view path) {
    auto processes = machine.processes();
    return static_cast<std::size_t>(std::count_if(processes.begin(), processes.end(), [&](const auto& p) {
        // A process counts as running while it has no exit code. Case is ignored, so a program
        // started under an upper-case name is still counted under its usual path.
        return !p.exitCode && platform::equalsIgnoreCase(p.path, path);
    }));
}

// Hidden windows count too, so a count of Dialog windows means something only against one taken
// earlier.
std::size_t windowCount(platform::Machine& machine, std::u16string_view className) {
    auto windows = machine.topLevelWindows();
    return static_cast<std::size_t>(std::count_if(windows.begin(), windows.end(), [&](const auto& w) {
        return platform::equalsIgnoreCase(w.className, className);
    }));
}

TEST(ShellBoot, BootStartsTheShellOnceWithTheTodayScreenInFront) {
    BootedMachine machine;
    ASSERT_TRUE(device::startShell(*machine).ok());
    machine->runFor(100);
    // The shell is already up, so this start must succeed and yet leave one taskbar and one Today
    // process; the run after it gives any extra process time to end before the count.
    ASSERT_TRUE(device::startShell(*machine).ok());
    machine->runFor(100);
    EXPECT_EQ(runningCount(*machine, device::shell::kTaskbarProgram), 1u);
    EXPECT_EQ(runningCount(*machine, device::shell::kTodayProgram), 1u);
    EXPECT_EQ(windowCount(*machine, device::shell::kTaskbarClassName), 1u);

    HWND taskbar = machine->findWindow(device::shell::kTaskbarClassName, std::nullopt);
    HWND today = machine->findWindow(device::shell::kTodayClassName, u"Desktop");
    ASSERT_NE(taskbar, nullptr);
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(machine->foregroundWindow(), today);
    // The two windows must share the 240 by 320 screen without gap or overlap: the bar from 0 to
    // its height, Today from there to 320.
    for (const auto& info : machine->topLevelWindows()) {
        if (info.window == taskbar) {
            EXPECT_EQ(info.rect.top, 0);
            EXPECT_EQ(info.rect.bottom, device::shell::kTaskbarHeight);
            EXPECT_EQ(info.rect.right, 240);
        }
        if (info.window == today) {
            EXPECT_EQ(info.rect.top, device::shell::kTaskbarHeight);
            EXPECT_EQ(info.rect.bottom, 320);
        }
    }
    // A tap on the taskbar leaves the Today screen in front.
    machine->stylus(platform::StylusAction::Down, 40, 10);
    machine->stylus(platform::StylusAction::Up, 40, 10);
    EXPECT_EQ(machine->foregroundWindow(), today);
}

class ProgramsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device::startShell(*machine).ok());
        machine->runFor(100);
    }

    // A failed launch leaves only this helper, since ASSERT returns from the function it stands
    // in; the calling test goes on to its own window checks.
    void start(std::u16string_view program, std::u16string_view commandLine = u"") {
        auto pid = machine->launch(program, commandLine);
        ASSERT_TRUE(pid.ok()) << (pid.ok() ? "" : pid.error());
        machine->runFor(100);
    }

    // Gives at most 63 characters, as the buffer also holds the terminator; the zeroed buffer
    // makes a window without text read as an empty string.
    std::u16string textOf(HWND window) {
        WCHAR text[64] = {};
        machine->execute([&] { GetWindowText(window, text, 64); });
        return text;
    }

    BootedMachine machine;
};

TEST_F(ProgramsTest, TheClockPageSwitchesToAlarmsOnATapOfItsTabStrip) {
    start(u"\\Windows\\ctlpnl.exe", u"cplmain.cpl,16,1");
    HWND page = machine->findWindow(u"Dialog", u"Clock & Alarms");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(machine->foregroundWindow(), page);
    HWND tabs = nullptr;
    RECT client{};
    BOOL visible = FALSE;
    machine->execute([&] {
        tabs = GetDlgItem(page, device::programs::kClockTabsControlId);
        // Client coordinates start at 0, so client.bottom is the strip's height, which the click
        // position below is reckoned from.
        GetClientRect(tabs, &client);
        visible = IsWindowVisible(page);
    });
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(visible);
    // The strip's window text is the name of the chosen tab, so the test can follow the switch
    // without reading pixels.
    EXPECT_EQ(textOf(tabs), u"Time");
    // What another program does to open the alarms: a click at (80, bottom - 10) of the strip.
    LPARAM at = MAKELPARAM(80, client.bottom - 10);
    // No runFor stands between these messages and the check: the tab must have changed by the time
    // send returns.
    ASSERT_TRUE(machine->send(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at).ok());
    ASSERT_TRUE(machine->send(tabs, WM_LBUTTONUP, 0, at).ok());
    EXPECT_EQ(textOf(tabs), u"Alarms");

    // The stylus works the strip too: back to the clock.
    RECT strip{};
    // The stylus works in screen coordinates, unlike the messages above, so the window rectangle
    // is needed here.
    machine->execute([&] { GetWindowRect(tabs, &strip); });
    machine->stylus(platform::StylusAction::Down, strip.left + 10, strip.top + 5);
    machine->stylus(platform::StylusAction::Up, strip.left + 10, strip.top + 5);
    EXPECT_EQ(textOf(tabs), u"Time");
}

TEST_F(ProgramsTest, ThePagesOpenByNumberAndAnUnknownPageOpensNothing) {
    struct Case {
        const char16_t* commandLine;
        const char16_t* title; // null: nothing opens
    };
    const Case cases[] = {
        {u"cplmain.cpl,3", u"Power"}, {u"cplmain.cpl,4", u"Memory"}, {u"cplmain.cpl,20,1", u"Phone"},
        {u"cplmain.cpl,99", nullptr}, {u"other.cpl,3", nullptr},     {u"cplmain.cpl,3x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.commandLine));
        // Counted afresh for each case, because the pages opened by earlier cases stay open.
        std::size_t pagesBefore = windowCount(*machine, u"Dialog");
        // The bare name, without directory or extension, must also find \Windows\ctlpnl.exe; the
        // count after the loop looks for that full path.
        start(u"ctlpnl", c.commandLine);
        if (c.title) {
            EXPECT_NE(machine->findWindow(u"Dialog", std::u16string_view(c.title)), nullptr);
            EXPECT_EQ(windowCount(*machine, u"Dialog"), pagesBefore + 1);
        } else {
            EXPECT_EQ(windowCount(*machine, u"Dialog"), pagesBefore);
        }
    }
    // Of the six starts, the three that opened a page are still running, and the three refused
    // ones must have ended.
    EXPECT_EQ(runningCount(*machine, u"\\Windows\\ctlpnl.exe"), 3u);
}

TEST_F(ProgramsTest, WithoutACommandLineTheSettingsWindowListsThePagesAndATapOpensOne) {
    std::size_t dialogsBefore = windowCount(*machine, u"Dialog");
    start(u"\\Windows\\ctlpnl.exe");
    HWND settings = machine->findWindow(u"CplSettings", u"Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(machine->foregroundWindow(), settings);
    EXPECT_EQ(windowCount(*machine, u"Dialog"), dialogsBefore);

    // The names run down from 28 pixels below the window's top, 20 pixels a row; in landscape
    // they need a second column.
    struct Case {
        int angle;
        int x;
        int row;
        const char16_t* title;
    };
    // Connections is the tenth name: row 9 in portrait, but row 0 of the second column in
    // landscape, where the first column ends with row 8.
    const Case cases[] = {
        {0, 40, 0, u"Owner Information"}, {0, 40, 4, u"Remove Programs"},    {0, 40, 9, u"Connections"},
        {90, 40, 4, u"Remove Programs"},  {90, 40, 8, u"Regional Settings"}, {90, 200, 0, u"Connections"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.title));
        ASSERT_TRUE(machine->rotate(c.angle).ok());
        machine->runFor(300);
        // The tap lands on whatever window lies there, so the list is brought to the front first.
        machine->execute([&] { SetForegroundWindow(settings); });
        RECT place{};
        machine->execute([&] { GetWindowRect(settings, &place); });
        // The last 10 aims at the middle of a row: row 4 is tapped 28 + 80 + 10 = 118 pixels below
        // the window's top. The top is read again after each turn.
        int y = place.top + 28 + c.row * 20 + 10;
        machine->stylus(platform::StylusAction::Down, c.x, y);
        machine->stylus(platform::StylusAction::Up, c.x, y);
        machine->runFor(300);
        HWND page = machine->findWindow(u"Dialog", std::u16string_view(c.title));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(machine->foregroundWindow(), page);
        ASSERT_TRUE(machine->post(page, WM_CLOSE, 0, 0));
        machine->runFor(300);
        EXPECT_EQ(machine->findWindow(u"Dialog", std::u16string_view(c.title)), nullptr);
    }
    // With each opened page closed again, only the process showing the list may be left.
    EXPECT_EQ(runningCount(*machine, u"\\Windows\\ctlpnl.exe"), 1u);
}

TEST_F(ProgramsTest, ThePagesAndThePhoneDialogFollowTheScreenAsItTurns) {
    start(u"\\Windows\\ctlpnl.exe", u"cplmain.cpl,4");
    start(u"\\Windows\\ctlpnl.exe", u"cplmain.cpl,16,1");
    HWND clock = machine->findWindow(u"Dialog", u"Clock & Alarms");
    ASSERT_NE(clock, nullptr);
    // Reads the windows anew at each call, so the rectangles are those after the latest turn;
    // hidden dialogs are included.
    auto dialogRects = [&] {
        std::vector<RECT> rects;
        for (const auto& info : machine->topLevelWindows()) {
            if (info.className == u"Dialog") {
                rects.push_back(info.rect);
            }
        }
        return rects;
    };
    // The phone's hidden dialog, the memory page and the clock page.
    ASSERT_EQ(dialogRects().size(), 3u);
    struct Case {
        int angle;
        RECT area;
    };
    // A quarter turn swaps the screen's 240 by 320 to 320 by 240, while the dialogs keep starting
    // 26 pixels down. The way back and a second turn show that the layout does not depend on the
    // first turn alone.
    const Case cases[] = {{90, {0, 26, 320, 240}}, {0, {0, 26, 240, 320}}, {90, {0, 26, 320, 240}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        ASSERT_TRUE(machine->rotate(c.angle).ok());
        machine->runFor(300);
        for (const RECT& rect : dialogRects()) {
            EXPECT_EQ(rect.left, c.area.left);
            EXPECT_EQ(rect.top, c.area.top);
            EXPECT_EQ(rect.right, c.area.right);
            EXPECT_EQ(rect.bottom, c.area.bottom);
        }
        RECT page{};
        RECT strip{};
        machine->execute([&] {
            GetWindowRect(clock, &page);
            GetWindowRect(GetDlgItem(clock, device::programs::kClockTabsControlId), &strip);
        });
        // Resizing the page is not enough: its tab strip must move along and still end in the
        // page's lower right corner.
        EXPECT_EQ(strip.right, page.right);
        EXPECT_EQ(strip.bottom, page.bottom);
    }
}

TEST_F(ProgramsTest, ASecondStartBringsTheRunningProgramForwardAndEnds) {
    struct Case {
        const char16_t* program;
        const char16_t* commandLine;
        const char16_t* className;
    };
    const Case cases[] = {
        {u"\\Windows\\calc.exe", u"", u"Calculator"},
        {u"\\Windows\\fexplore.exe", u"", u"FExplore"},
        {u"\\Windows\\instmsgr.exe", u"", u"MSIM_WNDCLASSNAME"},
        {u"\\Windows\\ctlpnl.exe", u"cplmain.cpl,4", u"Dialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.program));
        // The phone application's dialog is a window of the dialog class too.
        std::size_t othersOfClass = windowCount(*machine, c.className);
        start(c.program, c.commandLine);
        // Without a title, any window of the class can match. For the Dialog case the foreground
        // check further down relies on this being the page just opened, not the phone's dialog.
        HWND first = machine->findWindow(c.className, std::nullopt);
        ASSERT_NE(first, nullptr);
        // Another program comes in front, then the first is started again (its name in any case).
        start(u"\\Windows\\today.exe");
        // If the first program were still in front here, the check after its second start would
        // prove nothing.
        EXPECT_NE(machine->foregroundWindow(), first);
        std::u16string upper(c.program);
        // Only the letters a to z change, by 32: c (99) becomes C (67), while the backslashes and
        // the dot stay as they are.
        std::transform(upper.begin(), upper.end(), upper.begin(), [](char16_t ch) {
            return ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - 32) : ch;
        });
        start(upper, c.commandLine);
        EXPECT_EQ(machine->foregroundWindow(), first);
        EXPECT_EQ(windowCount(*machine, c.className), othersOfClass + 1);
        // The second process must have ended after handing over to the first, so one is left, not
        // two.
        EXPECT_EQ(runningCount(*machine, c.program), 1u);
    }
    EXPECT_NE(machine->findWindow(u"MSIM_WNDCLASSNAME", u"MSN Messenger"), nullptr);
}

} // namespace
