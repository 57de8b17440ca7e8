// What the console refuses to pass to a device, and what it guarantees when it says a command
// worked: names the registry would read differently, parameters that would be taken as addresses,
// registry writes the store refused, programs made to fail.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "handset/registry_access.h"
#include "platform/platform.h"
#include "support/booted_machine.h"
#include "support/console_run.h"

namespace {

using testing_support::ScriptRun;

// "TimerWindow": sets timer 7 with a procedure and counts how often that procedure and the window
// procedure see a WM_TIMER. Its window answers WM_USER with the counts (procedure * 100 + window).
int g_procedureTimers = 0;
// Both counters are globals because neither callback is handed a place to keep state. They outlive
// a single launch of the program, so the fixture's SetUp puts them back to 0 before each test.
int g_windowTimers = 0;

// Counts for id 7 alone. Were the procedure ever run for timer 8, neither counter would move, and
// the WM_USER answer would come out one short of what the timer test expects.
void countingTimerProcedure(HWND, UINT, UINT_PTR id, DWORD) {
    if (id == 7) {
        ++g_procedureTimers;
    }
}

// A WM_TIMER that DispatchMessage hands to a timer procedure does not come here, so the window
// counter rises only for timer messages that were not given to the procedure.
LRESULT timerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // The id in wParam is not looked at: the posted timers 7, 8 and 9 count alike.
    case WM_TIMER:
        ++g_windowTimers;
        return 0;
    // One number carries both counts, so a script can read them with a single `send`. Two
    // procedure calls and three window calls give 2 * 100 + 3 = 203; the split is readable as long
    // as the window count stays below 100.
    case WM_USER:
        return g_procedureTimers * 100 + g_windowTimers;
    case WM_USER + 1:
        // The procedure's own address, posted for another timer than the one it was set for.
        PostMessage(window, WM_TIMER, 8, reinterpret_cast<LPARAM>(&countingTimerProcedure));
        return 0;
    // The timer is stopped while its window still exists; the quit message then ends the loop in
    // timerWindowEntry with exit code 0.
    case WM_DESTROY:
        KillTimer(window, 7);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Runs as the program's main function: class, window, timer, then the message loop. The timer
// needs the window handle, so it is set last, and nothing is counted before the loop starts
// dispatching.
int timerWindowEntry(HINSTANCE instance, LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = timerWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"TimerWindow";
    RegisterClass(&windowClass);
    HWND window = CreateWindowEx(0, u"TimerWindow", u"Timer", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr,
                                 instance, nullptr);
    // Without a window there is nothing to own the timer, so the program ends at once with exit
    // code 1.
    if (window == nullptr) {
        return 1;
    }
    // With a period of 1000 ms, a script's `wait 2500` covers the ticks at 1000 and 2000 and stops
    // short of the one at 3000.
    SetTimer(window, 7, 1000, countingTimerProcedure);
    MSG message{};
    // GetMessage returns 0 for the quit message, which ends the loop. DispatchMessage is the step
    // that chooses between the timer procedure and the window procedure, so it is the call the
    // timer test is really about.
    while (GetMessage(&message, nullptr, 0, 0)) {
        DispatchMessage(&message);
    }
    return static_cast<int>(message.wParam);
}

class ConsoleSafetyTest : public ::testing::Test {
  protected:
    // Registering only makes the program known under its path; a test that needs the window has to
    // launch it in a script and let it settle with `idle`.
    void SetUp() override {
        g_procedureTimers = 0;
        g_windowTimers = 0;
        m_machine->registerBuiltin(u"\\Windows\\timers.exe", timerWindowEntry);
    }

    // Each call is a script of its own, so line numbers in errors start again at 1. The machine
    // stays the same, so registry values, windows and faults carry over from one call to the next
    // within a test.
    ScriptRun run(const std::string& script) { return testing_support::runScript(*m_machine, script); }

    // Reads the key through RegistryAccess instead of a `reg list` command, so a check does not
    // rest on the console path under test. Values come first, one per line, followed by a "key
    // NAME" line for each sub key; a key that exists but holds nothing gives an empty string.
    std::string valuesOf(const std::string& path) {
        auto parsed = handset::parseRegistryPath(path);
        EXPECT_TRUE(parsed.ok());
        auto listing = handset::RegistryAccess(*m_machine).list(*parsed);
        EXPECT_TRUE(listing.ok());
        // A missing key and a failed listing both read "absent", but the failure has already been
        // recorded by the expectation above.
        if (!listing.ok() || !listing->has_value()) {
            return "absent";
        }
        std::string text;
        for (const auto& value : (*listing)->values) {
            text += handset::formatValueName(value.name) + ' ' + handset::formatValue(value.value) + '\n';
        }
        for (const auto& key : (*listing)->subKeys) {
            text += "key " + handset::formatValueName(key) + '\n';
        }
        return text;
    }

    // googletest builds a new fixture object for every test, so each one gets its own machine and
    // leaves nothing behind for the next.
    testing_support::BootedMachine m_machine;
};

// Each bad name sits beside a good one: cut at the NUL, the path `A\0B` would become `A` and the
// name `X\0Y` would become `X`, the very key and value set up below.
TEST_F(ConsoleSafetyTest, NamesWithANulOrInvalidUtf8AreRefusedAndLandNowhere) {
    using namespace std::string_literals;
    struct Case {
        std::string line;
        std::string error;
    };
    // The `s` suffix matters on the rows with \0: a plain literal would be converted only up to
    // the NUL, and the console would then see an unclosed quote instead of the name under test.
    const std::vector<Case> cases{
        {"reg set \"HKCU\\Software\\N\\A\0B\" X dword 1"s, "registry path holds a NUL character"},
        {"reg set HKCU\\Software\\N\\A \"X\0Y\" dword 1"s, "value name holds a NUL character"},
        {"reg set HKCU\\Software\\N\\A\xff X dword 1", "registry path is not valid UTF-8"},
        {"reg set HKCU\\Software\\N\\A \xc0\x80 dword 1", "value name is not valid UTF-8"}, // overlong NUL
        {"reg set HKCU\\Software\\N\\A X\xed\xa0\x80 dword 1", "value name is not valid UTF-8"}, // surrogate
        {"reg set HKCU\\Software\\N\\A X\xe2\x82 dword 1", "value name is not valid UTF-8"},     // cut short
        {"reg get HKCU\\Software\\N\\A \"X\0Y\""s, "value name holds a NUL character"},
        {"reg del HKCU\\Software\\N\\A \"X\0Y\""s, "value name holds a NUL character"},
        {"reg del \"HKCU\\Software\\N\\A\0B\""s, "registry path holds a NUL character"},
        {"reg list \"HKCU\\Software\\N\\A\0B\""s, "registry path holds a NUL character"},
        {"expect reg HKCU\\Software\\N\\A \"X\0Y\" dword 2"s, "value name holds a NUL character"},
    };
    // The value is 2 while the `reg set` rows write 1, so a write that slipped through to X would
    // show as a changed number, and a delete as a missing line.
    ASSERT_EQ(run("reg set HKCU\\Software\\N\\A X dword 2\n").status, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ScriptRun result = run(c.line + "\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "error: 1: " + c.error + "\n");
        // Nothing landed on the name the text would have been cut to, and nothing was deleted.
        EXPECT_EQ(valuesOf("HKCU\\Software\\N\\A"), "X REG_DWORD 0x00000002 (2)\n");
    }
    // Valid text beyond ASCII is an ordinary name.
    const ScriptRun accented = run("reg set HKCU\\Software\\N\\Caf\xc3\xa9 \xe2\x82\xac dword 3\n");
    EXPECT_EQ(accented.status, 0) << accented.err;
    // The name must come back as the same UTF-8 bytes it went in with, which covers the conversion
    // in both directions.
    EXPECT_EQ(valuesOf("HKCU\\Software\\N\\Caf\xc3\xa9"), "\xe2\x82\xac REG_DWORD 0x00000003 (3)\n");
}

// Refusals have to hold for a message given by number as well as by name: 0x000D is turned down
// with the same words as WM_GETTEXT. The program is launched first, so that a row fails for its
// parameters and not for want of a window.
TEST_F(ConsoleSafetyTest, MessagesThatCarryPointersAreRefusedOrGetATextOfTheirOwn) {
    ASSERT_EQ(run("launch timers.exe\nidle\n").status, 0);
    struct Case {
        std::string line;
        std::string error; // empty: the line works
    };
    // The WM_SETTINGCHANGE rows show the rule is about the pointer parameter: LPARAM 4096 is
    // refused, whereas 0xF2 in WPARAM with LPARAM 0 goes through. For EM_GETSEL it is WPARAM 4096
    // that is refused.
    const std::vector<Case> cases{
        {"send TimerWindow WM_GETTEXT 64 4096", "WM_GETTEXT carries a pointer in LPARAM"},
        {"send TimerWindow 0x000D 64 0", "WM_GETTEXT carries a pointer in LPARAM"},
        {"send TimerWindow WM_CREATE 0 1", "WM_CREATE carries a pointer in LPARAM"},
        {"post TimerWindow WM_SETTEXT 0 4096", "WM_SETTEXT carries a pointer in LPARAM"},
        {"post TimerWindow WM_SETTEXT \"title\"", "WM_SETTEXT carries a pointer in LPARAM"},
        {"send TimerWindow WM_SETTEXT 0 4096", "WM_SETTEXT carries a pointer in LPARAM"},
        {"send TimerWindow 0x81 0 1", "WM_NCCREATE carries a pointer in LPARAM"},
        {"post TimerWindow WM_NOTIFY 1 0x1000", "WM_NOTIFY carries a pointer in LPARAM"},
        {"send TimerWindow 0x4A 0 0x1000", "WM_COPYDATA carries a pointer in LPARAM"},
        {"send TimerWindow WM_SETTINGCHANGE 0 4096", "only 0 can be passed"},
        {"send TimerWindow EM_GETSEL 4096 0", "only 0 can be passed"},
        {"send TimerWindow WM_SETTINGCHANGE 0xF2 0", ""},
        {"send TimerWindow WM_CLOSEX 0 0", "MSG: malformed number: WM_CLOSEX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ScriptRun result = run(c.line + "\n");
        if (c.error.empty()) {
            EXPECT_EQ(result.status, 0) << result.err;
        } else {
            EXPECT_EQ(result.status, 1);
            // rfind with position 0 looks at the start of the text only, so this is a prefix test;
            // the next check then finds the reason anywhere after it.
            EXPECT_EQ(result.err.rfind("error: 1: ", 0), 0u) << result.err;
            EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        }
    }
    // A text is copied into the device for the window to read.
    const ScriptRun titled = run("send TimerWindow WM_SETTEXT \"A new title\"\n"
                                 "expect window TimerWindow \"A new title\"\n"
                                 "send TimerWindow 0x000C \"\"\n"
                                 "expect window TimerWindow \"\"\n");
    // The window procedure has no case for WM_SETTEXT, so the 1 in each result is DefWindowProc
    // reporting success. An empty quoted text counts as a text too and clears the title.
    EXPECT_EQ(titled.status, 0) << titled.err;
    EXPECT_EQ(titled.out, "result 1\nok\nresult 1\nok\n");
}

// The first answer is 0 * 100 + 2 for the two posted messages, the second 2 * 100 + 2 after two
// ticks. Message 0x401 answers 0 and posts the procedure's address for timer 8; the `idle` after
// it lets that message be dispatched before the last answer, 203, is read.
TEST_F(ConsoleSafetyTest, AWmTimerCallsOnlyTheProcedureSetForThatTimer) {
    // A posted WM_TIMER whose lParam is any number reaches the window procedure; dispatching it
    // must not jump to that number.
    const ScriptRun result = run("launch timers.exe\nidle\n"
                                 "post TimerWindow WM_TIMER 7 0x1234\n"
                                 "post TimerWindow 0x0113 9 -1\n"
                                 "idle\n"
                                 "send TimerWindow WM_USER\n"
                                 "wait 2500\n"
                                 "send TimerWindow WM_USER\n"
                                 "send TimerWindow 0x401\n"
                                 "idle\n"
                                 "send TimerWindow WM_USER\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // Two posted timers reached the window; timer 7 then fired twice through its procedure; the
    // procedure's address posted for timer 8 is not what SetTimer registered for 8, so the window
    // gets it.
    EXPECT_NE(result.out.find("result 2\nwaited 2500 ms\nresult 202\nresult 0\nidle\nresult 203\n"),
              std::string::npos)
        << result.out;
}

// Walks one key through a single failed write, a full storage and a recovery, then compares the
// console's claims with the stored registry. Each step builds on what the runs before it left
// behind.
TEST_F(ConsoleSafetyTest, RegistryWritesTheStoreRefusesAreErrorsAndWhatWorkedStays) {
    const ScriptRun result = run("reg set HKCU\\Software\\F Before dword 1\n"
                                 "fail registry write 1\n"
                                 "reg set HKCU\\Software\\F Lost dword 2\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "set Before REG_DWORD 0x00000001 (1)\nfailing 1 registry writes\n");
    EXPECT_TRUE(std::regex_match(result.err, std::regex("error: 3: Reg[A-Za-z]+ failed: the store cannot "
                                                        "write \\(error 1013\\)\n")))
        << result.err;
    // One failure only: the next write goes through.
    EXPECT_EQ(run("reg set HKCU\\Software\\F After dword 3\n").status, 0);

    const ScriptRun full = run("storage full on\n"
                               "reg set HKCU\\Software\\F Full dword 4\n");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.out, "storage full on\n");
    EXPECT_NE(full.err.find("error: 2: RegSetValueEx failed: the storage is full (error 112)"),
              std::string::npos)
        << full.err;
    // Deleting has to write to the store as well, so it fails in the same way. The storage is
    // still full from the script before, and Before must survive this attempt, as the export below
    // confirms.
    const ScriptRun deleting = run("reg del HKCU\\Software\\F Before\n");
    EXPECT_EQ(deleting.status, 1);
    EXPECT_NE(deleting.err.find("(error 112)"), std::string::npos) << deleting.err;
    const ScriptRun back = run("storage full off\n"
                               "reg set HKCU\\Software\\F Full dword 4\n");
    EXPECT_EQ(back.status, 0) << back.err;

    // What the console reported as set is in the store the next boot opens.
    const auto image = m_machine.image();
    // Shutting down before the store is opened makes the check read what was saved in the image,
    // not what the running machine holds in memory.
    m_machine.shutDown();
    auto store = platform::RegistryImage::open(device::registryStorePath(image));
    ASSERT_TRUE(store.ok()) << store.error();
    const std::string text = store.value().exportText(HKEY_CURRENT_USER, u"Software\\F");
    for (const std::string value :
         {"\"Before\" dword 0x00000001", "\"After\" dword 0x00000003", "\"Full\" dword 0x00000004"}) {
        EXPECT_NE(text.find(value), std::string::npos) << value << " in " << text;
    }
    // Lost was refused once and not tried again, so it must not surface later, whereas Full was
    // written by the second attempt after the storage had room.
    EXPECT_EQ(text.find("Lost"), std::string::npos) << text;
}

// Turning the fault on twice and off once must bring back the 600000 free bytes. If the second
// `on` saved the current figure, which is already 0, the real one would be lost.
TEST_F(ConsoleSafetyTest, StorageFullReadsNoFreeSpaceUntilItIsTurnedOff) {
    const ScriptRun result =
        run("storage 1000000 600000\nstorage full on\nstorage full on\nstorage full off\n");
    ASSERT_EQ(result.status, 0) << result.err;
    ULARGE_INTEGER freeBytes{}, totalBytes{}, totalFree{};
    m_machine->execute([&] { GetDiskFreeSpaceEx(u"\\", &freeBytes, &totalBytes, &totalFree); });
    EXPECT_EQ(freeBytes.QuadPart, 600000u);
    ASSERT_EQ(run("storage full on\n").status, 0);
    m_machine->execute([&] { GetDiskFreeSpaceEx(u"\\", &freeBytes, &totalBytes, &totalFree); });
    EXPECT_EQ(freeBytes.QuadPart, 0u);
    // A full storage changes only the free figure; the total stays at the 1000000 bytes given to
    // `storage`.
    EXPECT_EQ(totalBytes.QuadPart, 1000000u);
    EXPECT_EQ(run("storage full maybe\n").err, "error: 1: expected on or off: maybe\n");
}

// The fault is set with a full path in other letter case and lifted with the bare file name, and
// both must mean the program registered as \Windows\timers.exe.
TEST_F(ConsoleSafetyTest, AProgramMadeToFailCannotStartUntilTheFaultIsOff) {
    const ScriptRun failing = run("fail start \\WINDOWS\\Timers.exe\nlaunch timers.exe\n");
    EXPECT_EQ(failing.status, 1);
    EXPECT_EQ(failing.out, "fail start \\WINDOWS\\Timers.exe on\n");
    EXPECT_NE(failing.err.find("error: 2: "), std::string::npos) << failing.err;
    // Inside a quoted argument a doubled quote stands for one, so the four quotes before `error 8`
    // are the event's own "", the empty argument list of the launch. The event is still there for
    // this second script, although the first one stopped at its error.
    const ScriptRun event = run("expect event \"start failed \\Windows\\timers.exe \"\"\"\" error 8\"\n"
                                "expect nowindow TimerWindow\n"
                                "fail start timers.exe off\n"
                                "launch timers.exe\n"
                                "idle\n"
                                "expect window TimerWindow\n");
    EXPECT_EQ(event.status, 0) << event.err << event.out;
}

} // namespace
