// The window system seen from programs: queues, cross-thread sends, timers, activation,
// destruction and message boxes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/test_program.h"

namespace {

using testing_support::classOf;
using testing_support::g_trace;
using testing_support::trace;

// Runs small programs on the simulated machine and compares what their windows receive with an
// exact list. launch starts a body as a program, whose windows mostly use this procedure; it
// writes each message of interest to g_trace, where every line ends in the machine's time in
// milliseconds. Time moves only as a test runs the machine, so the stamps are exact. Windows still
// open when their thread or program ends get WM_DESTROY too, which is why many lists end with
// destroy lines for windows nobody closed.
LRESULT tracingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        trace("create " + classOf(window));
        return 0;
    case WM_DESTROY:
        trace("destroy " + classOf(window));
        // Only this class ends its message loop when destroyed. The 3 travels in WM_QUIT's wParam
        // and becomes the exit code in the last test.
        if (classOf(window) == "Quitter") {
            PostQuitMessage(3);
        }
        return 0;
    case WM_TIMER:
        trace("timer " + std::to_string(wParam));
        return 0;
    case WM_ACTIVATE:
        trace("activate " + classOf(window) + " " + std::to_string(LOWORD(wParam)));
        return 0;
    case WM_USER + 1:
        trace("user " + classOf(window));
        // The parameter has two uses. A live window handle makes the handler send back to that
        // window before it answers; a plain number such as 21 skips this and is just doubled to
        // 42.
        if (IsWindow(reinterpret_cast<HWND>(wParam))) {
            LRESULT nested = SendMessage(reinterpret_cast<HWND>(wParam), WM_USER + 2, 0, 0);
            trace("nested answer " + std::to_string(nested));
        }
        return static_cast<LRESULT>(wParam * 2);
    case WM_USER + 2:
        trace("nested in " + classOf(window));
        return 5;
    default:
        // WM_CLOSE ends up here, and the default handling destroys the window, which brings
        // WM_DESTROY back to this procedure.
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// A class has to be registered before a window of it is created. Its name is what the trace lines
// show through classOf.
void registerTracingClass(const char16_t* name) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = tracingProcedure;
    windowClass.lpszClassName = name;
    RegisterClass(&windowClass);
}

class UserTest : public testing_support::TestProgramFixture {
  protected:
    // A failed ASSERT returns from launch only, so the test that called it goes on.
    void launch(std::function<int(LPCWSTR)> body) {
        auto pid = start(std::move(body));
        ASSERT_TRUE(pid.ok()) << (pid.ok() ? "" : pid.error());
    }
};

TEST_F(UserTest, TimersTickAtTheirPeriodUntilKilled) {
    launch([](LPCWSTR) {
        registerTracingClass(u"Ticker");
        HWND window =
            CreateWindowEx(0, u"Ticker", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        SetTimer(window, 5, 300, nullptr);
        MSG message;
        int ticks = 0;
        while (GetMessage(&message, nullptr, 0, 0)) {
            DispatchMessage(&message);
            // The third tick comes at 900, and the second timer starts from there, so it fires at
            // 1900. The count also takes in that later tick, but as number four it does not match
            // again.
            if (message.message == WM_TIMER && ++ticks == 3) {
                KillTimer(window, 5);
                SetTimer(window, 6, 1000, nullptr);
            }
            if (message.message == WM_TIMER && message.wParam == 6) {
                PostQuitMessage(9);
            }
        }
        // GetMessage returns 0 on WM_QUIT and leaves that message here, so wParam is the 9 given
        // to PostQuitMessage.
        return static_cast<int>(message.wParam);
    });
    // If the first timer were not killed, it would tick again at 1200 and add a line to the trace.
    machine->runFor(5000);
    std::vector<std::string> expected = {"create Ticker @0", "timer 5 @300",  "timer 5 @600",
                                         "timer 5 @900",     "timer 6 @1900", "destroy Ticker @1900"};
    EXPECT_EQ(g_trace, expected);
    ASSERT_EQ(machine->endedProcesses().size(), 1u);
    EXPECT_EQ(machine->endedProcesses()[0].exitCode, 9u);
}

TEST_F(UserTest, CrossThreadSendWaitsForTheAnswerAndServesSendsBackToTheSender) {
    // Static because the thread's lambda must become a plain function pointer and so cannot
    // capture anything.
    static HWND mainWindow;
    launch([](LPCWSTR) {
        registerTracingClass(u"Main");
        mainWindow =
            CreateWindowEx(0, u"Main", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                registerTracingClass(u"Worker");
                HWND worker = CreateWindowEx(0, u"Worker", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                             nullptr, nullptr);
                // Gives the main thread time to enter its message loop, which puts the exchange at
                // 10 in the trace.
                Sleep(10);
                // The main thread's handler sends back to this thread while this send waits.
                LRESULT answer = SendMessage(mainWindow, WM_USER + 1, reinterpret_cast<WPARAM>(worker), 0);
                // Handle values are not known in advance, so the trace holds 1 for a correctly
                // doubled answer and not the number itself.
                trace("answer " +
                      std::to_string(answer == static_cast<LRESULT>(reinterpret_cast<WPARAM>(worker)) * 2));
                // Posted and not sent, so the worker returns without waiting. Its own window is
                // destroyed first, and Main after it.
                PostMessage(mainWindow, WM_CLOSE, 0, 0);
                return 0;
            },
            nullptr, 0, nullptr);
        MSG message;
        while (GetMessage(&message, nullptr, 0, 0)) {
            DispatchMessage(&message);
        }
        return 0;
    });
    machine->runFor(100);
    std::vector<std::string> expected = {"create Main @0",       "create Worker @0",    "user Main @10",
                                         "nested in Worker @10", "nested answer 5 @10", "answer 1 @10",
                                         "destroy Worker @10",   "destroy Main @10"};
    EXPECT_EQ(g_trace, expected);
}

TEST_F(UserTest, SetForegroundSkipsNoActivateWindowsAndActivationIsReported) {
    launch([](LPCWSTR) {
        registerTracingClass(u"Hidden");
        registerTracingClass(u"Front");
        HWND hidden = CreateWindowEx(WS_EX_NOACTIVATE, u"Hidden", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr,
                                     nullptr, nullptr, nullptr);
        HWND front = CreateWindowEx(0, u"Front", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr,
                                    nullptr, nullptr);
        // The handle is passed with its lowest bit set. The call still answers 0, and no activate
        // line for Hidden appears.
        trace("hidden " + std::to_string(SetForegroundWindow(
                              reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(hidden) | 1))));
        trace("front " + std::to_string(SetForegroundWindow(front)));
        trace("is front " + std::to_string(GetForegroundWindow() == front));
        // Hidden still exists at this point but is not activated in place of Front, so there is no
        // foreground window afterwards.
        DestroyWindow(front);
        trace("after " + std::to_string(GetForegroundWindow() == nullptr));
        return 0;
    });
    machine->runUntilIdle();
    std::vector<std::string> expected = {"create Hidden @0",    "create Front @0", "hidden 0 @0",
                                         "activate Front 1 @0", "front 1 @0",      "is front 1 @0",
                                         "destroy Front @0",    "after 1 @0",      "destroy Hidden @0"};
    EXPECT_EQ(g_trace, expected);
}

LRESULT sleepOnDestroyProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        trace("destroy Sleeper");
        // Blocks inside WM_DESTROY. When the process is being killed the wait does not finish
        // normally, so the next trace line must not appear.
        Sleep(50);
        trace("woke");
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(UserTest, WindowsOfAThreadKilledWithItsProcessGetDestroyOnThatThreadEvenWhenOneWaits) {
    launch([](LPCWSTR) {
        CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                WNDCLASS sleeper{};
                sleeper.lpfnWndProc = sleepOnDestroyProcedure;
                sleeper.lpszClassName = u"Sleeper";
                RegisterClass(&sleeper);
                // Sleeper has its own procedure, which writes nothing on creation, so only Worker
                // has a create line.
                registerTracingClass(u"Worker");
                CreateWindowEx(0, u"Sleeper", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                               nullptr);
                CreateWindowEx(0, u"Worker", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                               nullptr);
                MSG message;
                while (GetMessage(&message, nullptr, 0, 0)) {
                    DispatchMessage(&message);
                }
                return 0;
            },
            nullptr, 0, nullptr);
        // Lets the worker create both windows and wait in its loop before the return below ends
        // the process.
        Sleep(10);
        return 0;
    });
    // Long enough for the 50 ms sleep begun at 10 to end at 60, so a wait that ran its course
    // would show up as a woke line.
    machine->runFor(100);
    // The worker is killed when the program returns; the sleeper's wait unwinds at once, and the
    // worker's other window is destroyed all the same.
    std::vector<std::string> expected = {"create Worker @0", "destroy Sleeper @10", "destroy Worker @10"};
    EXPECT_EQ(g_trace, expected);
    EXPECT_EQ(machine->endedProcesses().size(), 1u);
}

TEST_F(UserTest, DestroyWindowSendsDestroyToOwnedWindowsFirstThenTheWindowThenItsChildren) {
    launch([](LPCWSTR) {
        registerTracingClass(u"Owner");
        registerTracingClass(u"Owned");
        registerTracingClass(u"Child");
        HWND owner =
            CreateWindowEx(0, u"Owner", nullptr, WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        // The same argument makes an owner for a popup and a parent for a WS_CHILD window, which
        // gives the two relations whose order is compared.
        CreateWindowEx(0, u"Owned", nullptr, WS_POPUP, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
        // For a child window the menu argument carries its control id, and GetDlgItem finds the
        // child by that 42.
        HWND child =
            CreateWindowEx(0, u"Child", nullptr, WS_CHILD, 5, 5, 10, 10, owner,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(42)), nullptr, nullptr);
        trace("dlgitem " + std::to_string(GetDlgItem(owner, 42) == child));
        DestroyWindow(owner);
        trace("gone " + std::to_string(!IsWindow(owner) && !IsWindow(child)));
        // The handle is dead by now, so posting to it fails and returns 0.
        trace("post " + std::to_string(PostMessage(owner, WM_USER, 0, 0)));
        return 0;
    });
    machine->runUntilIdle();
    std::vector<std::string> expected = {"create Owner @0",  "create Owned @0",  "create Child @0",
                                         "dlgitem 1 @0",     "destroy Owned @0", "destroy Owner @0",
                                         "destroy Child @0", "gone 1 @0",        "post 0 @0"};
    EXPECT_EQ(g_trace, expected);
}

TEST_F(UserTest, MessageBoxIsAModalDialogAnsweredByItsButtons) {
    launch([](LPCWSTR) {
        registerTracingClass(u"Main");
        HWND main = CreateWindowEx(0, u"Main", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr,
                                   nullptr, nullptr);
        SetTimer(main, 1, 1000, nullptr);
        // Does not return until the box is answered. Cancel gives 2, and the owner is already
        // enabled again when the next line reads it.
        int answer =
            MessageBox(main, u"Try again?", u"Caption", MB_RETRYCANCEL | MB_ICONINFORMATION | MB_TOPMOST);
        trace("answer " + std::to_string(answer) + " enabled " + std::to_string(IsWindowEnabled(main)));
        return 0;
    });
    // Covers the ticks at 1000 and 2000 but stops before 3000, with the box still open.
    machine->runFor(2500);
    HWND box = machine->findWindow(u"Dialog", u"Caption");
    ASSERT_TRUE(box);
    EXPECT_EQ(machine->foregroundWindow(), box);
    // A retry and cancel box has no OK button, so this click fails and the box stays up for the
    // next one.
    EXPECT_FALSE(machine->clickButton(u"OK").ok());
    ASSERT_TRUE(machine->clickButton(u"Cancel").ok());
    EXPECT_FALSE(machine->findWindow(u"Dialog", std::nullopt));
    // The owner's timer kept running inside the box's modal loop.
    std::vector<std::string> expected = {
        "create Main @0",           "timer 1 @1000",     "timer 1 @2000", "activate Main 1 @2500",
        "answer 2 enabled 1 @2500", "destroy Main @2500"};
    EXPECT_EQ(g_trace, expected);
    bool logged = false;
    for (const auto& entry : machine->events().entries()) {
        logged = logged || entry.text == "messagebox \"Caption\" \"Try again?\"";
    }
    EXPECT_TRUE(logged);
}

TEST_F(UserTest, HostSendReachesAWindowAndAClosedWindowEndsItsProgram) {
    launch([](LPCWSTR) {
        registerTracingClass(u"Quitter");
        CreateWindowEx(0, u"Quitter", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        MSG message;
        while (GetMessage(&message, nullptr, 0, 0)) {
            DispatchMessage(&message);
        }
        return static_cast<int>(message.wParam);
    });
    // The lower case name finds the class registered as Quitter, so the lookup ignores case.
    HWND window = machine->findWindow(u"quitter", std::nullopt);
    ASSERT_TRUE(window);
    // 21 is not a window handle, so the handler skips its send back and only doubles the number.
    auto answer = machine->send(window, WM_USER + 1, 21, 0);
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value(), 42);
    // The close destroys the window, its WM_DESTROY posts quit code 3, and the loop returns that
    // as the exit code.
    ASSERT_TRUE(machine->send(window, WM_CLOSE, 0, 0).ok());
    machine->runUntilIdle();
    ASSERT_EQ(machine->endedProcesses().size(), 1u);
    EXPECT_EQ(machine->endedProcesses()[0].exitCode, 3u);
    // The window is gone, so the send reports an error and gives no answer.
    EXPECT_FALSE(machine->send(window, WM_USER + 1, 1, 0).ok());
}

} // namespace
