// Whole small scripts through the console against a booted handset on a fresh image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "device/image.h"
#include "handset/command_table.h"
#include "handset/console.h"
#include "handset/registry_access.h"
#include "platform/host/machine.h"
#include "platform/registry.h"
#include "platform/user.h"
#include "support/booted_machine.h"
#include "support/console_run.h"

namespace {

namespace fs = std::filesystem;

// A program that ends at once with exit code 7.
int exitSevenEntry(HINSTANCE, LPCWSTR) {
    // This number travels to the `expect exit`, `ended` and event lines of the scripts, so
    // changing it means changing those too.
    return 7;
}

// Registers the class, opens one window of it titled `title` and pumps messages until the quit
// message, whose code is the exit code; 1 when the window cannot be made.
int oneWindowProgram(HINSTANCE instance, const char16_t* className, WNDPROC procedure,
                     const char16_t* title) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    // The class has to be registered before the window is made, as CreateWindowEx finds the window
    // procedure through the class name.
    RegisterClass(&windowClass);
    // Position, size and WS_VISIBLE reappear in the `windows` listing that a test matches as
    // `0,26,240,268 visible`.
    if (CreateWindowEx(0, className, title, WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, instance,
                       nullptr) == nullptr) {
        return 1;
    }
    MSG message{};
    // The loop ends when GetMessage returns 0 for the quit message. A window procedure therefore
    // has to call PostQuitMessage on WM_DESTROY, or the program would go on waiting after its
    // window is gone.
    while (GetMessage(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return static_cast<int>(message.wParam);
}

// A program with one window, "EchoWindow" titled "Echo": WM_USER answers wParam + lParam, closing
// it ends the program with exit code 3.
LRESULT echoProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_USER:
        // The cast makes the sum signed, so that a script sending -1 and 0 reads back -1, not a
        // large positive number; 2 and 3 give 5.
        return static_cast<LRESULT>(wParam) + lParam;
    // WM_CLOSE has no case of its own: DefWindowProc answers it by destroying the window, which
    // leads here and gives the exit code 3 the scripts look for.
    case WM_DESTROY:
        PostQuitMessage(3);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

int echoEntry(HINSTANCE instance, LPCWSTR) {
    return oneWindowProgram(instance, u"EchoWindow", echoProcedure, u"Echo");
}

// A program whose window asks before it closes: WM_CLOSE shows a message box, and the window
// goes once the box is answered.
LRESULT askingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // MessageBox returns only once the box is answered, so the window is still there in the
        // meantime and the `close` that caused this is reported as pending.
        MessageBox(window, u"Quit?", u"Asking", MB_OK);
        DestroyWindow(window);
        // Returning here keeps WM_CLOSE from DefWindowProc, which would try to destroy the window
        // a second time.
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

int askingEntry(HINSTANCE instance, LPCWSTR) {
    return oneWindowProgram(instance, u"AskingWindow", askingProcedure, u"Asking");
}

using testing_support::ScriptRun;

class ConsoleTest : public ::testing::Test {
  protected:
    // The three programs are only made known here. None runs until a script launches it, so a test
    // that launches nothing finds no EchoWindow, which the bad line cases below depend on.
    void SetUp() override {
        m_machine->registerBuiltin(u"\\Windows\\exitseven.exe", exitSevenEntry);
        m_machine->registerBuiltin(u"\\Windows\\echo.exe", echoEntry);
        m_machine->registerBuiltin(u"\\Windows\\asking.exe", askingEntry);
    }

    // Runs on the fixture's one machine, so what a script leaves behind is there for the next;
    // only the line numbers begin again at 1.
    ScriptRun run(const std::string& script) { return testing_support::runScript(*m_machine, script); }

    /// A value read straight through the registry access, bypassing the console's text.
    std::string valueAt(const std::string& path, const std::u16string& name) {
        // The result has two layers: whether the read worked, and whether the value exists. A
        // missing key or value is a successful read with nothing in it and gives "absent"; a read
        // that failed gives the same text but also fails the test.
        auto parsed = handset::parseRegistryPath(path);
        EXPECT_TRUE(parsed.ok());
        auto value = handset::RegistryAccess(*m_machine).get(*parsed, name);
        EXPECT_TRUE(value.ok());
        return value.ok() && value->has_value() ? handset::formatValue(**value) : "absent";
    }

    // A new machine for every test, since googletest constructs the fixture anew each time.
    // Registry keys written in one test cannot be seen in another.
    testing_support::BootedMachine m_machine;
};

// Writes values of each type, reads them back, then removes them. The order matters: the second
// `reg del` of Count and of the key is there to show that deleting what is already gone prints
// "absent" and does not stop the script.
TEST_F(ConsoleTest, RegistryCommandsWriteReadListAndDelete) {
    // The same data is spelled in several ways on purpose: 0x1F, 31 and REG_DWORD 0x1f are equal,
    // and so are `01 02 ff` and `0102FF`. In a quoted word "" stands for one quote, and @ names
    // the default value.
    const ScriptRun result = run(R"(# the reg commands round trip
reg set HKCU\Software\Test\Deep Count dword 0x1F
reg set HKCU\Software\Test\Deep @ sz "default text"
reg set HKCU\Software\Test\Deep "two words" sz "say ""hi"""
reg set HKCU\Software\Test\Deep Blob binary 01 02 ff
reg set HKCU\Software\Test\Deep\Child X dword 1

reg get HKCU\Software\Test\Deep Count
reg get HKEY_CURRENT_USER\Software\Test\Deep @
reg get HKCU\Software\Test\Deep "two words"
reg get HKCU\Software\Test\Deep Blob
reg get HKCU\Software\Test\Deep Missing
reg get HKCU\Software\Test\Nowhere Count
reg list HKCU\Software\Test\Deep
expect reg HKCU\Software\Test\Deep Count dword 31
expect reg HKCU\Software\Test\Deep Count REG_DWORD 0x1f
expect reg HKCU\Software\Test\Deep Count present
expect reg HKCU\Software\Test\Deep Missing absent
expect reg HKCU\Software\Test\Deep @ sz "default text"
expect reg HKCU\Software\Test\Deep Blob binary 0102FF
reg del HKCU\Software\Test\Deep Count
reg del HKCU\Software\Test\Deep Count
reg del HKCU\Software\Test\Deep
reg del HKCU\Software\Test\Deep
reg list HKCU\Software\Test
)");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The comment and the blank line print nothing. A listing puts sub keys before values and
    // keeps the values in the order they were set; the last line is "empty" because Deep was the
    // only thing under Test.
    EXPECT_EQ(result.out, R"(set Count REG_DWORD 0x0000001F (31)
set @ REG_SZ "default text"
set "two words" REG_SZ "say ""hi"""
set Blob REG_BINARY 01 02 ff
set X REG_DWORD 0x00000001 (1)
REG_DWORD 0x0000001F (31)
REG_SZ "default text"
REG_SZ "say ""hi"""
REG_BINARY 01 02 ff
absent
absent
key Child
Count REG_DWORD 0x0000001F (31)
@ REG_SZ "default text"
"two words" REG_SZ "say ""hi"""
Blob REG_BINARY 01 02 ff
ok
ok
ok
ok
ok
ok
deleted Count
absent
deleted key HKCU\Software\Test\Deep
absent
empty
)");
    // X was never deleted by name. It is gone because deleting a key takes its sub keys along.
    EXPECT_EQ(valueAt("HKCU\\Software\\Test\\Deep\\Child", u"X"), "absent");
}

// Each bad line stands second, between two good ones, so one run shows three things: the line
// before it took effect, the bad line changed nothing, and the line after it was not reached.
TEST_F(ConsoleTest, ABadLineStopsTheScriptWithItsNumberAndChangesNothing) {
    struct Case {
        std::string line;
        std::string error;
    };
    // Several rows sit right at a limit: 0x100000000 is 4294967296, one more than a dword holds,
    // and February 30 has the right shape but is no date. No EchoWindow exists here, yet `0x400zz`
    // is reported as a malformed number, so the message is parsed before the window is looked up.
    const std::vector<Case> cases{
        {"frobnicate HKCU\\Software\\Bad B dword 2", "error: 2: unknown command: frobnicate\n"},
        {"reg frob HKCU\\Software\\Bad B dword 2",
         "error: 2: unknown command: reg frob (did you mean reg get, reg set, reg del or reg list?)\n"},
        {"reg set HKCU\\Software\\Bad B dword 12x", "error: 2: malformed number: 12x\n"},
        {"reg set HKCU\\Software\\Bad B dword 0x100000000",
         "error: 2: number out of range: 0x100000000 (0 to 4294967295)\n"},
        {"reg set HKXX\\Software\\Bad B dword 2", "error: 2: unknown registry root: HKXX\n"},
        {"reg set HKCU\\Software\\Bad B qword 2",
         "error: 2: unknown value type: qword (dword, sz or binary)\n"},
        {"reg set HKCU\\Software\\Bad B binary 0g", "error: 2: malformed hex bytes: 0g\n"},
        {"reg set HKCU\\Software\\Bad B", "error: 2: usage: reg set PATH NAME dword|sz|binary DATA\n"},
        {"reg set HKCU\\Software\\Bad \"B dword 2", "error: 2: unterminated quote\n"},
        {"reg del HKCU", "error: 2: a registry root cannot be deleted: HKCU\n"},
        {"wait soon", "error: 2: MS: malformed number: soon\n"},
        {"date 2006-02-30T00:00:00", "error: 2: malformed date (YYYY-MM-DDTHH:MM:SS): 2006-02-30T00:00:00\n"},
        {"post EchoWindow 0x400", "error: 2: no window of class EchoWindow\n"},
        {"send EchoWindow 0x400zz", "error: 2: MSG: malformed number: 0x400zz\n"},
        {"close EchoWindow \"Echo\"", "error: 2: no window of class EchoWindow titled \"Echo\"\n"},
        {"\"boot\"", "error: 2: unknown command: boot\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Taken before the run because the `wait` and `date` rows could move the clock; a rejected
        // line must leave it exactly where it was.
        const std::int64_t clockBefore = m_machine->deviceUnixMs();
        const ScriptRun result = run("reg set HKCU\\Software\\Good A dword 1\n" + c.line +
                                     "\nreg set HKCU\\Software\\Good C dword 3\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.error);
        // The output holds the first line's answer and nothing more, so neither the bad line nor
        // the one after it printed anything.
        EXPECT_EQ(result.out, "set A REG_DWORD 0x00000001 (1)\n");
        EXPECT_EQ(valueAt("HKCU\\Software\\Bad", u"B"), "absent");
        EXPECT_EQ(valueAt("HKCU\\Software\\Good", u"C"), "absent");
        EXPECT_EQ(m_machine->deviceUnixMs(), clockBefore);
    }
}

// The text after the line number is what was wanted, a comma, then what was found. Failed
// expectations share exit status 1 with errors and are told apart by the words "expect failed".
TEST_F(ConsoleTest, AFailedExpectationNamesTheLineWhatItWantedAndWhatItFound) {
    struct Case {
        std::string line;
        std::string failure;
    };
    // A value is compared by type as well as by content: the string "1" does not match the dword
    // 1. The event row counts 0 new lines because nothing has been launched in this test.
    const std::vector<Case> cases{
        {"expect reg HKCU\\Software\\E A dword 2",
         "expect failed: 2: REG_DWORD 0x00000002 (2), REG_DWORD 0x00000001 (1)\n"},
        {"expect reg HKCU\\Software\\E A absent", "expect failed: 2: absent, REG_DWORD 0x00000001 (1)\n"},
        {"expect reg HKCU\\Software\\E Z present", "expect failed: 2: present, absent\n"},
        {"expect reg HKCU\\Software\\E A sz \"1\"",
         "expect failed: 2: REG_SZ \"1\", REG_DWORD 0x00000001 (1)\n"},
        {"expect window EchoWindow",
         "expect failed: 2: a window of class EchoWindow, no window of class EchoWindow\n"},
        {"expect exit exitseven.exe 7",
         "expect failed: 2: exit exitseven.exe 7, no process of that program has ended\n"},
        {"expect event \"start \\Windows\\nothing.exe\"",
         "expect failed: 2: event \"start \\Windows\\nothing.exe\", no such line among 0 new lines\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The trailing `time` would print a clock line if the script went on after the failure, so
        // the output check below also proves that it stopped.
        const ScriptRun result = run("reg set HKCU\\Software\\E A dword 1\n" + c.line + "\ntime\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.failure);
        EXPECT_EQ(result.out, "set A REG_DWORD 0x00000001 (1)\n");
    }
}

// Device time moves by what is asked for: 07:08:09.000 plus 1500 ms is 07:08:10.500, and the
// second `time` shows the same instant because `idle` with nothing to do does not advance the
// clock.
TEST_F(ConsoleTest, ClockCommandsSetAndShowTheDeviceTime) {
    const ScriptRun result = run("date 2007-05-06T07:08:09\nwait 1500\ntime\nidle\ntime\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "2007-05-06 07:08:09.000\nwaited 1500 ms\n2007-05-06 07:08:10.500\nidle\n"
                          "2007-05-06 07:08:10.500\n");
}

TEST_F(ConsoleTest, ProgramsAndTheirEndsAreSeenInProcessesAndEvents) {
    // The `idle` lets the program run to its end before the expectations look for it. The second
    // `expect exit` differs only in path and letter case and must find the same process, and the
    // start event shows the argument with its quotes.
    const ScriptRun result = run(R"(launch \Windows\exitseven.exe "some args"
idle
expect exit exitseven.exe 7
expect exit \WINDOWS\EXITSEVEN.EXE 7
expect event "start \Windows\exitseven.exe ""some args"""
expect event "exit \Windows\exitseven.exe 7"
ended
events 1
)");
    EXPECT_EQ(result.status, 0) << result.err;
    std::smatch match;
    // Both the launch line and the `ended` line capture a process id. Four backslashes in the
    // literal are two in the pattern, which match a single one in the output.
    EXPECT_TRUE(std::regex_match(result.out, match,
                                 std::regex("pid ([0-9]+)\nidle\nok\nok\nok\nok\n"
                                            "([0-9]+) \\\\Windows\\\\exitseven\\.exe 7\n"
                                            "\\[[0-9]+\\] exit \\\\Windows\\\\exitseven\\.exe 7\n")))
        << result.out;
    EXPECT_EQ(match[1], match[2]);

    // The cursor of `expect event` has moved past the exit line: nothing is left to match.
    const ScriptRun again = run("expect event \"exitseven\"\n");
    EXPECT_EQ(again.status, 1);
    // Compared as a prefix, so whatever the console adds after the count is left open.
    EXPECT_EQ(again.err.rfind("expect failed: 1: event \"exitseven\", no such line among 0 new lines", 0), 0u)
        << again.err;
}

TEST_F(ConsoleTest, MessagesReachTheFirstWindowOfAClass) {
    // 0x400, 1024 and 0x0400 are all WM_USER, so each reaches the adding case of echoProcedure.
    // The second `expect window` spells the class in lower case and must still find it.
    const ScriptRun result = run(R"(launch echo.exe
idle
expect window EchoWindow
expect window echowindow "Echo"
windows
send EchoWindow 0x400 2 3
send EchoWindow 1024 -1 0
post EchoWindow 0x0400 1 1
close EchoWindow "Echo"
idle
expect nowindow EchoWindow
expect exit echo.exe 3
)");
    EXPECT_EQ(result.status, 0) << result.err << result.out;
    // The lazy groups skip whatever other lines `windows` prints around the one for EchoWindow.
    // Captured in order are the launched process id, the window handle, the owner's process id,
    // and the handles named by `post` and `close`.
    const std::regex expected(
        "pid ([0-9]+)\nidle\nok\nok\n"
        "(?:.*\n)*?"
        "(0x[0-9A-F]{8}) EchoWindow \"Echo\" 0,26,240,268 visible ([0-9]+)\n"
        "(?:.*\n)*?"
        "result 5\nresult -1\nposted (0x[0-9A-F]{8})\nclosed (0x[0-9A-F]{8})\nidle\nok\nok\n");
    std::smatch match;
    // This has to be an ASSERT: the groups compared below mean nothing unless the whole output
    // matched.
    ASSERT_TRUE(std::regex_match(result.out, match, expected)) << result.out;
    EXPECT_EQ(match[1], match[3]);
    EXPECT_EQ(match[2], match[4]);
    EXPECT_EQ(match[2], match[5]);

    const ScriptRun failed = run("expect window EchoWindow \"Other\"\n");
    EXPECT_EQ(failed.status, 1);
}

// The order follows the dialog: `close` returns while the box is open, the window is still found,
// and only after `button` and `idle` is it gone, with the program ended by code 0.
TEST_F(ConsoleTest, AWindowThatAsksBeforeClosingIsAnsweredWithButton) {
    const ScriptRun result = run(R"(launch asking.exe
idle
close AskingWindow
expect event "messagebox ""Asking"" ""Quit?"""
expect window AskingWindow
button "OK"
idle
expect nowindow AskingWindow
expect exit asking.exe 0
button "OK"
)");
    // Status 1 is what the test wants: the tenth line taps a button that no longer exists. The
    // nine lines before it each give one line of output, matched in full below.
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_TRUE(
        std::regex_match(result.out, std::regex("pid [0-9]+\nidle\nclose pending 0x[0-9A-F]{8}\nok\nok\n"
                                                "clicked \"OK\"\nidle\nok\nok\n")))
        << result.out;
    // The box is gone, so the last tap finds no button: an error at its line.
    EXPECT_EQ(result.err.rfind("error: 10: button \"OK\": ", 0), 0u) << result.err;
}

// The reference page lists every command of the table, so that `help` and the page agree.
TEST(ConsoleReference, DocumentsEveryCommandOfTheTable) {
    // The page is found from the fixtures directory by going up two levels and into docs. A
    // trailing slash in HANDSET_TEST_FIXTURES would use up one of those steps, as parent_path then
    // drops only the slash.
    const fs::path page = fs::path(HANDSET_TEST_FIXTURES).parent_path().parent_path() / "docs" / "console.md";
    std::ifstream file(page);
    ASSERT_TRUE(file) << page;
    std::stringstream text;
    text << file.rdbuf();
    for (const handset::Command& command : handset::commandTable()) {
        // Only the opening backtick is part of the search, so the page may write a command
        // together with its arguments inside one code span. EXPECT lets the loop go on, so one run
        // names all the commands that are missing.
        EXPECT_NE(text.str().find("`" + std::string(command.name)), std::string::npos) << command.name;
    }
}

} // namespace
