// The kernel seen from programs: scheduling order, virtual time, waits, named objects, handles and
// the life of processes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "support/test_program.h"

namespace {

using testing_support::g_trace;
using testing_support::trace;

// Runs small programs on the machine's kernel and checks what they did, when, and in what order.
// Program bodies and their threads write to a shared trace that stamps each line with the virtual
// time, so one comparison covers both scheduling and clock. The host starts a program, then
// advances the machine by a set time or until it is idle, and only then reads the trace, exit
// codes or event log. The real-time tests at the end can't rely on exact times, so they poll an
// atomic stage and the window list instead.
class KernelTest : public testing_support::TestProgramFixture {
  protected:
    DWORD launch(std::function<int(LPCWSTR)> body, std::u16string_view commandLine = u"") {
        auto pid = start(std::move(body), commandLine);
        // A failed start is recorded without ending the test, since ASSERT can't be used in a
        // function that returns a value; the caller then gets 0.
        EXPECT_TRUE(pid.ok()) << (pid.ok() ? "" : pid.error());
        return pid.ok() ? pid.value() : 0;
    }
};

// Three sleeps of 100 ms put the lines at 0, 100 and 200 and the thread's end at 300. The return
// value is what the joining thread reads as exit code.
DWORD sleeper(LPVOID parameter) {
    auto* name = static_cast<const char*>(parameter);
    for (int i = 0; i < 3; ++i) {
        trace(std::string(name) + std::to_string(i));
        Sleep(100);
    }
    return 7;
}

TEST_F(KernelTest, ThreadsInterleaveInAFixedOrderOnTheVirtualClock) {
    launch([](LPCWSTR) {
        HANDLE a = CreateThread(nullptr, 0, sleeper, const_cast<char*>("a"), 0, nullptr);
        HANDLE b = CreateThread(nullptr, 0, sleeper, const_cast<char*>("b"), 0, nullptr);
        HANDLE both[] = {a, b};
        // TRUE waits for both threads, so the result is 0 and comes only at 300, when the later
        // one ends.
        DWORD waited = WaitForMultipleObjects(2, both, TRUE, INFINITE);
        DWORD code = 0;
        // The exit code of an ended thread stays readable as long as its handle is open.
        GetExitCodeThread(a, &code);
        trace("joined " + std::to_string(waited) + " " + std::to_string(code));
        CloseHandle(a);
        CloseHandle(b);
        return 0;
    });
    machine->runFor(1000);
    std::vector<std::string> expected = {"a0 @0",   "b0 @0",   "a1 @100",        "b1 @100",
                                         "a2 @200", "b2 @200", "joined 0 7 @300"};
    EXPECT_EQ(g_trace, expected);
}

// Sleep(0) gives up the turn without moving the virtual clock, so all its lines carry the same
// time and only their order tells the threads apart.
DWORD yielder(LPVOID parameter) {
    auto* name = static_cast<const char*>(parameter);
    for (int i = 0; i < 3; ++i) {
        trace(std::string(name) + std::to_string(i));
        Sleep(0);
    }
    return 0;
}

// The CPU passes from thread to thread at every yield and wait: the order must be the round-robin,
// a thread alone must keep running through its yields, and a long exchange of wake-ups must lose
// none of them (a lost one hangs the test).
TEST_F(KernelTest, HandOffsKeepTheRoundRobinAndLoseNoWakeUp) {
    // The thread body below is passed as a plain function pointer and can't capture, so what it
    // shares with the main thread is static.
    static HANDLE ping;
    static HANDLE pong;
    static int answered;
    // A static keeps its value if the test is repeated in the same process.
    answered = 0;
    launch([](LPCWSTR) {
        HANDLE x = CreateThread(nullptr, 0, yielder, const_cast<char*>("x"), 0, nullptr);
        HANDLE y = CreateThread(nullptr, 0, yielder, const_cast<char*>("y"), 0, nullptr);
        HANDLE both[] = {x, y};
        WaitForMultipleObjects(2, both, TRUE, INFINITE);
        CloseHandle(x);
        CloseHandle(y);
        // Called directly on the main thread after both others have ended, so each yield has
        // nobody else to go to.
        yielder(const_cast<char*>("alone"));

        constexpr int kRounds = 500;
        // Both events are auto-reset: one SetEvent releases one wait and is used up by it. A set
        // that comes before the partner waits is kept until it does.
        ping = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        pong = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        HANDLE partner = CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                for (int i = 0; i < kRounds; ++i) {
                    WaitForSingleObject(ping, INFINITE);
                    ++answered;
                    SetEvent(pong);
                }
                return 0;
            },
            nullptr, 0, nullptr);
        // Strict alternation: the next ping is sent only after the pong for the last one, so no
        // set can merge with another and the count must reach exactly 500.
        for (int i = 0; i < kRounds; ++i) {
            SetEvent(ping);
            WaitForSingleObject(pong, INFINITE);
        }
        // The last pong comes before the partner's return, so its end is awaited separately.
        WaitForSingleObject(partner, INFINITE);
        trace("answered " + std::to_string(answered));
        CloseHandle(partner);
        CloseHandle(ping);
        CloseHandle(pong);
        return 0;
    });
    machine->runUntilIdle();
    std::vector<std::string> expected = {"x0 @0", "y0 @0",     "x1 @0",     "y1 @0",     "x2 @0",
                                         "y2 @0", "alone0 @0", "alone1 @0", "alone2 @0", "answered 500 @0"};
    EXPECT_EQ(g_trace, expected);
}

// The parameter carries a number rather than an address. It serves as the thread's name, last
// error and frame mark, so a mix-up between threads shows which value leaked.
DWORD keepsItsOwnState(LPVOID parameter) {
    const auto error = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(parameter));
    const std::string name = "t" + std::to_string(error);
    SetLastError(error);
    // Deep frames, an exception thrown after a wait inside the try that spans it, and the last
    // error, all still this thread's after the others ran in between.
    volatile char deep[256 * 1024];
    deep[0] = 1;
    deep[sizeof(deep) - 1] = static_cast<char>(error);
    try {
        // All the threads are inside their try blocks at once here, each with its own last error
        // set.
        Sleep(10);
        if (GetLastError() == error) {
            throw std::runtime_error("thrown after the wait");
        }
        trace(name + " lost its last error: " + std::to_string(GetLastError()));
    } catch (const std::runtime_error& thrown) {
        // A second wait while the exception is still being handled: the other threads throw and
        // catch theirs meanwhile, and what() below must still give this thread's own. The two
        // waits make the trace time 20.
        Sleep(10);
        trace(name + " caught " + thrown.what() + ", last error " + std::to_string(GetLastError()) +
              ", frame " + std::to_string(deep[sizeof(deep) - 1]));
    }
    return 0;
}

TEST_F(KernelTest, EachThreadKeepsItsLastErrorFramesAndExceptionsAcrossHandOffs) {
    launch([](LPCWSTR) {
        HANDLE threads[3];
        // Numbers 5 to 7 differ from each other and from 0, the value of a cleared last error.
        for (std::uintptr_t i = 0; i < 3; ++i) {
            threads[i] =
                CreateThread(nullptr, 0, keepsItsOwnState, reinterpret_cast<LPVOID>(i + 5), 0, nullptr);
        }
        WaitForMultipleObjects(3, threads, TRUE, INFINITE);
        for (HANDLE thread : threads) {
            CloseHandle(thread);
        }
        return 0;
    });
    machine->runFor(100);
    std::vector<std::string> expected = {
        "t5 caught thrown after the wait, last error 5, frame 5 @20",
        "t6 caught thrown after the wait, last error 6, frame 6 @20",
        "t7 caught thrown after the wait, last error 7, frame 7 @20",
    };
    EXPECT_EQ(g_trace, expected);
}

TEST_F(KernelTest, WaitTimesOutAtItsDeadlineAndAnEventWakesItEarlier) {
    static HANDLE event;
    launch([](LPCWSTR) {
        event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        // 258 is WAIT_TIMEOUT, and the trace stamp shows that the wait ended exactly at its
        // deadline.
        trace("timeout " + std::to_string(WaitForSingleObject(event, 250)));
        CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                // The thread starts at 250, after the first wait, so it sets the event at 290,
                // long before the second wait would end at 1250.
                Sleep(40);
                SetEvent(event);
                return 0;
            },
            nullptr, 0, nullptr);
        trace("woken " + std::to_string(WaitForSingleObject(event, 1000)));
        // An auto-reset event was consumed by the wait that it released.
        trace("again " + std::to_string(WaitForSingleObject(event, 0)));
        return 0;
    });
    machine->runFor(2000);
    std::vector<std::string> expected = {"timeout 258 @250", "woken 0 @290", "again 258 @290"};
    EXPECT_EQ(g_trace, expected);
}

TEST_F(KernelTest, NamedMutexReportsThatItExistedAndIsOwnedByOneThreadAtATime) {
    launch([](LPCWSTR) {
        // The creator owns the mutex from the start, which is what makes the other thread wait.
        HANDLE first = CreateMutex(nullptr, TRUE, u"shared");
        trace("first " + std::to_string(GetLastError()));
        // The same name gives a second handle to the same mutex. Creation still succeeds; only
        // last error 183, ERROR_ALREADY_EXISTS, tells that it was there before.
        HANDLE second = CreateMutex(nullptr, FALSE, u"shared");
        trace("second " + std::to_string(GetLastError()));
        CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                HANDLE mine = CreateMutex(nullptr, FALSE, u"shared");
                // Times out at 50 because the main thread holds the mutex until 100; the next wait
                // has no deadline and ends with the release.
                trace("other waits " + std::to_string(WaitForSingleObject(mine, 50)));
                trace("other takes " + std::to_string(WaitForSingleObject(mine, INFINITE)));
                return 0;
            },
            nullptr, 0, nullptr);
        Sleep(100);
        // The release only makes the waiter ready: this thread runs on and logs its line first,
        // and the other one logs at the same time stamp afterwards.
        trace("release " + std::to_string(ReleaseMutex(first)));
        // Gives the other thread its turn before the main thread returns, which would end the
        // process and that thread with it.
        Sleep(10);
        CloseHandle(second);
        CloseHandle(first);
        return 0;
    });
    machine->runFor(1000);
    std::vector<std::string> expected = {"first 0 @0", "second 183 @0", "other waits 258 @50",
                                         "release 1 @100", "other takes 0 @100"};
    EXPECT_EQ(g_trace, expected);
}

TEST_F(KernelTest, ClosedAndForgedHandlesFailWithInvalidHandle) {
    launch([](LPCWSTR) {
        // The event is manual-reset and already signalled, so a wait that still reached it would
        // succeed at once and not look like a bad handle.
        HANDLE event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
        CloseHandle(event);
        struct Case {
            const char* name;
            HANDLE handle;
        };
        const Case cases[] = {
            {"closed", event},
            {"forged", reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x12345678))},
            {"odd", reinterpret_cast<HANDLE>(reinterpret_cast<std::uintptr_t>(event) | 1)},
            {"null", nullptr},
        };
        for (const Case& c : cases) {
            // Clears what the previous case left, so the error read after the wait comes from this
            // wait.
            SetLastError(0);
            DWORD wait = WaitForSingleObject(c.handle, 0);
            // Saved before CloseHandle can set the last error again.
            DWORD waitError = GetLastError();
            BOOL closed = CloseHandle(c.handle);
            // For each case the expected line reads: the wait failed (1), error 6, the close
            // failed (0), error 6, where 6 is ERROR_INVALID_HANDLE.
            trace(std::string(c.name) + " " + std::to_string(wait == WAIT_FAILED) + " " +
                  std::to_string(waitError) + " " + std::to_string(closed) + " " +
                  std::to_string(GetLastError()));
        }
        return 0;
    });
    machine->runUntilIdle();
    std::vector<std::string> expected = {"closed 1 6 0 6 @0", "forged 1 6 0 6 @0", "odd 1 6 0 6 @0",
                                         "null 1 6 0 6 @0"};
    EXPECT_EQ(g_trace, expected);
}

TEST_F(KernelTest, ProcessEndsWithItsMainThreadAndTakesItsThreadsAndWindowsAlong) {
    static bool workerFinishedNormally;
    workerFinishedNormally = false;
    DWORD pid = launch(
        [](LPCWSTR commandLine) {
            CreateThread(
                nullptr, 0,
                [](LPVOID) -> DWORD {
                    // The flag after this endless sleep is set only if the thread gets past it, so
                    // it must stay false when the process ends around it.
                    Sleep(INFINITE);
                    workerFinishedNormally = true;
                    return 0;
                },
                nullptr, 0, nullptr);
            WNDCLASS windowClass{};
            windowClass.lpfnWndProc = DefWindowProc;
            windowClass.lpszClassName = u"TestWindow";
            RegisterClass(&windowClass);
            CreateWindowEx(0, u"TestWindow", u"left behind", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
            // Keeps the process alive past the host's first look at 100 ms; it ends well within
            // the second run.
            Sleep(500);
            // The length of "four" becomes exit code 4, which shows both that the command line
            // arrived and that the return value is passed on.
            return static_cast<int>(lstrlen(commandLine));
        },
        u"four");
    machine->runFor(100);
    EXPECT_TRUE(machine->findWindow(u"TestWindow", std::nullopt));
    // A process that is still running has no exit code at all, rather than 0.
    EXPECT_FALSE(exitCodeOf(pid));
    machine->runFor(1000);
    EXPECT_EQ(exitCodeOf(pid), 4u);
    EXPECT_FALSE(machine->findWindow(u"TestWindow", std::nullopt));
    EXPECT_FALSE(workerFinishedNormally);
    EXPECT_TRUE(machine->processes().empty());
    // Start and exit have to be the last two entries, so the end of the process logs nothing after
    // its exit line.
    auto events = machine->events().entries();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].text, "start \\Windows\\test.exe \"four\"");
    EXPECT_EQ(events.back().text, "exit \\Windows\\test.exe 4");
}

TEST_F(KernelTest, UnknownProgramsAndNonProgramsFailToStart) {
    EXPECT_FALSE(machine->launch(u"\\Windows\\nothing.exe", u"").ok());
    launch([](LPCWSTR) {
        HANDLE file =
            CreateFile(u"\\Windows\\fake.exe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        // The text is exactly 20 bytes long, written without its terminating zero.
        WriteFile(file, "MZ not an ELF module", 20, &written, nullptr);
        // The file was opened without sharing, so it's closed before the kernel is asked to load
        // it.
        CloseHandle(file);
        PROCESS_INFORMATION information{};
        // The bare name finds the file just written. It fails with 193, ERROR_BAD_EXE_FORMAT,
        // while the name without a file below gives 2, ERROR_FILE_NOT_FOUND.
        BOOL started = CreateProcess(u"fake", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                                     &information);
        trace("fake " + std::to_string(started) + " " + std::to_string(GetLastError()));
        started = CreateProcess(u"missing", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                                &information);
        trace("missing " + std::to_string(started) + " " + std::to_string(GetLastError()));
        return 0;
    });
    machine->runUntilIdle();
    std::vector<std::string> expected = {"fake 0 193 @0", "missing 0 2 @0"};
    EXPECT_EQ(g_trace, expected);
}

TEST_F(KernelTest, LocalTimeStartsAtTheConfiguredMomentAndFollowsTheClock) {
    launch([](LPCWSTR) {
        // 61500 ms is 1 minute and 1.5 seconds, which gives 00:01:01.500 and checks the carry into
        // minutes as well as the milliseconds.
        Sleep(61500);
        SYSTEMTIME now{};
        GetLocalTime(&now);
        char text[64];
        std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u dow %u", now.wYear, now.wMonth,
                      now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, now.wDayOfWeek);
        trace(text);
        return 0;
    });
    machine->runFor(70000);
    // The default device date is Sunday 2006-01-01 00:00:00.
    ASSERT_EQ(g_trace.size(), 1u);
    EXPECT_EQ(g_trace[0], "2006-01-01 00:01:01.500 dow 0 @61500");
}

// What the real-time test program has reached; read by the host while the device runs.
std::atomic<int> g_realTimeStage;

// Runs on the program's own thread. WM_USER reports stage 2 and ends the message loop; the message
// after it answers wParam + 1, so even a zero wParam gets an answer that differs from the 0 of an
// unhandled message.
LRESULT realTimeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        g_realTimeStage = 2;
        PostQuitMessage(0);
        return 0;
    }
    if (message == WM_USER + 1) {
        // Answers after sleeping wParam milliseconds.
        Sleep(static_cast<DWORD>(wParam));
        return static_cast<LRESULT>(wParam + 1);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Sleeps (its only deadline), then waits for a message with no timer at all.
int realTimeProgram(HINSTANCE instance, LPCWSTR) {
    // The stage changes only after this sleep, so the host sees 1 only if the device woke by
    // itself.
    Sleep(30);
    g_realTimeStage = 1;
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = realTimeProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"RealTimeIdle";
    RegisterClass(&windowClass);
    CreateWindowEx(0, u"RealTimeIdle", u"", 0, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) {
        DispatchMessage(&message);
    }
    return 0;
}

// True once the condition holds; gives up after 10 s of host time, which only a device that missed
// its wake-up takes.
bool eventually(const std::function<bool()>& condition) {
    // The steady clock isn't affected by changes to the host's date.
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUpAt) {
            return false;
        }
        // Polls every 5 ms on the host's side and leaves running the device to its driver.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A handset in real time with the real-time test program registered.
class RealTimeTest : public ::testing::Test {
  protected:
    RealTimeTest() : machine(realTimeConfig()) {
        // The stage is global and would otherwise keep the value of the previous test. The program
        // must also be registered before a test launches it by name.
        g_realTimeStage = 0;
        machine->registerBuiltin(u"\\Windows\\realtime.exe", realTimeProgram);
    }

    // Static because it is called while the members are still being built.
    static platform::MachineConfig realTimeConfig() {
        platform::MachineConfig config;
        config.clock = platform::ClockMode::RealTime;
        return config;
    }

    testing_support::BootedMachine machine;
};

// An idle real-time handset sleeps until the next deadline or work from the host: it must wake for
// the one while nothing else happens, and for the other while no deadline is left.
TEST_F(RealTimeTest, AnIdleHandsetWakesForItsNextDeadlineAndForHostWork) {
    ASSERT_TRUE(machine->launch(u"realtime", u"").ok());
    // Only the deadline of the sleep can wake the device here: the host looks without asking it.
    ASSERT_TRUE(eventually([] { return g_realTimeStage == 1; }));
    HWND window = nullptr;
    ASSERT_TRUE(eventually([&] {
        // Stage 1 is set before the window is created, so the window may not exist yet and is
        // polled for as well.
        window = machine->findWindow(u"RealTimeIdle", std::nullopt);
        return window != nullptr;
    }));
    // Posting doesn't wait for the program to handle the message; stage 2 shows that it woke and
    // did.
    EXPECT_TRUE(machine->post(window, WM_USER, 0, 0));
    EXPECT_TRUE(eventually([] { return g_realTimeStage == 2; }));
}

// A message sent from the host in real time returns the window's answer, whether it comes at once or
// only after the window's thread slept, while the driver keeps running the device.
TEST_F(RealTimeTest, AHostSendReturnsTheAnswerWhenItComes) {
    ASSERT_TRUE(machine->launch(u"realtime", u"").ok());
    HWND window = nullptr;
    ASSERT_TRUE(eventually([&] {
        window = machine->findWindow(u"RealTimeIdle", std::nullopt);
        return window != nullptr;
    }));
    // An immediate answer, one delayed by 40 ms, then an immediate one again, so an answer left
    // over from the slow send would show up as 41 instead of 1.
    for (WPARAM sleepMs : {0, 40, 0}) {
        auto answer = machine->send(window, WM_USER + 1, sleepMs, 0);
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(answer.value(), static_cast<LRESULT>(sleepMs + 1));
    }
    // A handle that names no window must give an error, not a wait for an answer that can't come.
    EXPECT_FALSE(machine->send(reinterpret_cast<HWND>(0x7fff0), WM_USER + 1, 0, 0).ok());
}

} // namespace
