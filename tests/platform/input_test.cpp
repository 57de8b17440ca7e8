// The stylus and keys as windows receive them: the window under the point or the capture window,
// client coordinates, activation on the way down, double taps and the focus window's keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/test_program.h"

namespace {

using testing_support::g_trace;
using testing_support::nameOf;

// Writes a line to the shared trace for each stylus, activation and key message a window receives,
// naming the window, the event and its client position or key code. One procedure serves all five
// windows, so the trace order shows how the machine routed input between them. The fixture starts
// a device program that creates the windows and then stays in its message loop. Each test injects
// input from the host and compares the whole trace, so an extra or missing message fails it too.
LRESULT inputProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The halves of lParam are cast to signed 16-bit values because a captured stylus can be above
    // or left of the window. Without the cast, -90 would be printed as 65446.
    auto at = [&] {
        return std::to_string(static_cast<SHORT>(LOWORD(lParam))) + "," +
               std::to_string(static_cast<SHORT>(HIWORD(lParam)));
    };
    switch (message) {
    case WM_LBUTTONDOWN:
        g_trace.push_back(nameOf(window) + " down " + at());
        // Only this child captures the stylus, which leaves the other windows to show plain
        // routing by position.
        if (nameOf(window) == "capturer") {
            SetCapture(window);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        g_trace.push_back(nameOf(window) + " double " + at());
        return 0;
    case WM_MOUSEMOVE:
        g_trace.push_back(nameOf(window) + " move " + at());
        return 0;
    case WM_LBUTTONUP:
        g_trace.push_back(nameOf(window) + " up " + at());
        // The capture ends with the tap, so the next down is again routed by the point it hits.
        if (GetCapture() == window) {
            ReleaseCapture();
        }
        return 0;
    case WM_ACTIVATE:
        // Only the low word tells activation from deactivation; the high word carries the
        // minimized state.
        g_trace.push_back(nameOf(window) + (LOWORD(wParam) == WA_INACTIVE ? " inactive" : " active"));
        return 0;
    case WM_KEYDOWN:
        g_trace.push_back(nameOf(window) + " keydown " + std::to_string(wParam));
        return 0;
    case WM_CHAR:
        g_trace.push_back(nameOf(window) + " char " + std::to_string(wParam));
        return 0;
    case WM_KEYUP:
        g_trace.push_back(nameOf(window) + " keyup " + std::to_string(wParam));
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

class InputTest : public testing_support::TestProgramFixture {
  protected:
    void SetUp() override {
        TestProgramFixture::SetUp();
        auto started = start([](LPCWSTR) {
            WNDCLASS windowClass{};
            windowClass.lpfnWndProc = inputProcedure;
            windowClass.lpszClassName = u"Input";
            // Without this style a second quick tap would arrive as another plain down.
            windowClass.style = CS_DBLCLKS;
            RegisterClass(&windowClass);
            // A back window covering the screen, a front window at (20,40) with a child at (10,10)
            // inside it, and a window that never takes activation.
            HWND back = CreateWindowEx(0, u"Input", u"back", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                       nullptr, nullptr, nullptr);
            // The back window becomes foreground and takes the focus before the others exist. The
            // traces depend on it: a tap on the front window first logs "back inactive", and keys
            // go to the back window.
            SetForegroundWindow(back);
            SetFocus(back);
            HWND front = CreateWindowEx(0, u"Input", u"front", WS_POPUP | WS_VISIBLE, 20, 40, 100, 100,
                                        nullptr, nullptr, nullptr, nullptr);
            // Its origin on the screen is (20+10, 40+10) = (30,50), so a tap at (35,55) is 5,5 in
            // client coordinates.
            CreateWindowEx(0, u"Input", u"child", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, front,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(1)), nullptr, nullptr);
            // Its origin on the screen is (80,100), clear of the first child.
            CreateWindowEx(0, u"Input", u"capturer", WS_CHILD | WS_VISIBLE, 60, 60, 20, 20, front,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(2)), nullptr, nullptr);
            CreateWindowEx(WS_EX_NOACTIVATE, u"Input", u"bar", WS_POPUP | WS_VISIBLE, 0, 300, 240, 20,
                           nullptr, nullptr, nullptr, nullptr);
            MSG message;
            while (GetMessage(&message, nullptr, 0, 0)) {
                // Turns key downs into the WM_CHAR messages that the key test expects.
                TranslateMessage(&message);
                DispatchMessage(&message);
            }
            return 0;
        });
        ASSERT_TRUE(started.ok());
        // Creating the windows may already have logged activations; each test starts from an empty
        // trace.
        g_trace.clear();
    }
};

TEST_F(InputTest, TapGoesToTheDeepestWindowInClientCoordinatesAndActivatesItsTopLevelWindow) {
    machine->stylus(platform::StylusAction::Down, 35, 55);
    machine->stylus(platform::StylusAction::Up, 36, 56);
    std::vector<std::string> expected = {"back inactive", "front active", "child down 5,5", "child up 6,6"};
    EXPECT_EQ(g_trace, expected);
}

TEST_F(InputTest, AWindowThatNeverTakesActivationStillGetsTheTap) {
    machine->stylus(platform::StylusAction::Down, 10, 310);
    machine->stylus(platform::StylusAction::Up, 10, 310);
    std::vector<std::string> expected = {"bar down 10,10", "bar up 10,10"};
    EXPECT_EQ(g_trace, expected);
    // The strip lies over the back window, yet the tap leaves the foreground where it was.
    EXPECT_EQ(machine->foregroundWindow(), machine->findWindow(u"Input", u"back"));
}

TEST_F(InputTest, TheCaptureWindowGetsTheStylusWhereverItGoes) {
    machine->stylus(platform::StylusAction::Down, 85, 105);
    // Far outside the capturer: 200-80 = 120 and 10-100 = -90.
    machine->stylus(platform::StylusAction::Move, 200, 10);
    machine->stylus(platform::StylusAction::Up, 200, 10);
    // The same point now hits the back window, because the up before it released the capture.
    machine->stylus(platform::StylusAction::Down, 200, 10);
    std::vector<std::string> expected = {"back inactive",         "front active",        "capturer down 5,5",
                                         "capturer move 120,-90", "capturer up 120,-90", "front inactive",
                                         "back active",           "back down 200,10"};
    EXPECT_EQ(g_trace, expected);
}

TEST_F(InputTest, TwoQuickTapsOnOneWindowMakeADoubleTapButSlowOrDistantOnesDoNot) {
    auto tap = [&](int x, int y) {
        machine->stylus(platform::StylusAction::Down, x, y);
        machine->stylus(platform::StylusAction::Up, x, y);
    };
    tap(200, 200);
    machine->runFor(100);
    tap(201, 201);
    machine->runFor(100);
    // This tap is as quick and close as the last one but follows a double tap, so it counts as a
    // first tap again.
    tap(200, 200);
    // Too long a pause for a double tap; the tap after 220,200's shorter pause fails on distance
    // instead, being 20 pixels away.
    machine->runFor(600);
    tap(200, 200);
    machine->runFor(100);
    tap(220, 200);
    std::vector<std::string> expected = {"back down 200,200", "back up 200,200",   "back double 201,201",
                                         "back up 201,201",   "back down 200,200", "back up 200,200",
                                         "back down 200,200", "back up 200,200",   "back down 220,200",
                                         "back up 220,200"};
    EXPECT_EQ(g_trace, expected);
}

TEST_F(InputTest, KeysGoToTheFocusWindowWithTheirCharacters) {
    machine->key(VK_RETURN);
    machine->key(VK_LEFT);
    // Typed text arrives as characters alone, without key downs or ups, and the left arrow above
    // gives no character.
    machine->typeText(u"ab");
    std::vector<std::string> expected = {"back keydown 13", "back char 13",  "back keyup 13",
                                         "back keydown 37", "back keyup 37", "back char 97",
                                         "back char 98"};
    EXPECT_EQ(g_trace, expected);
}

} // namespace
