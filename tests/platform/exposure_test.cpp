// Windows of a program that ends without destroying them leave no picture behind: what they
// covered is painted again by the windows beneath.
#include <gtest/gtest.h>

#include <functional>

#include "platform/platform.h"
#include "support/test_program.h"

namespace {

// Paints its rectangle in one colour and pumps messages until its time is up: 1000 ms, or 100000
// ms with stay, which outlasts the test. The rectangle is given by its edges, so {50, 50, 100,
// 100} makes a window 50 wide and 50 high.
int showWindowAndWait(const char16_t* className, HBRUSH brush, RECT rect, bool stay) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = className;
    windowClass.hbrBackground = brush;
    RegisterClass(&windowClass);
    CreateWindowEx(0, className, nullptr, WS_POPUP | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    MSG message;
    DWORD until = GetTickCount() + (stay ? 100000 : 1000);
    while (GetTickCount() < until) {
        // PeekMessage returns at once when the queue is empty, so the deadline is checked again
        // every 10 ms; a blocking GetMessage could wait past it.
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&message);
        }
        Sleep(10);
    }
    // Returns with its window still there.
    return 0;
}

using Exposure = testing_support::TestProgramFixture;

TEST_F(Exposure, AnEndedProgramsWindowIsRepaintedByTheWindowBeneath) {
    ASSERT_TRUE(start([](LPCWSTR) {
                    return showWindowAndWait(u"Below", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                                             RECT{0, 0, 240, 320}, true);
                }).ok());
    machine->runFor(50);
    ASSERT_TRUE(start([](LPCWSTR) {
                    return showWindowAndWait(u"Above", static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                                             RECT{50, 50, 100, 100}, false);
                }).ok());
    machine->runFor(50);
    // Takes a new screen image on each call, so the same point can be compared before and after
    // the program ends. Pixels lie row by row.
    auto pixelAt = [&](int x, int y) {
        platform::ScreenImage image = machine->screenImage();
        return image.pixels[static_cast<std::size_t>(y) * image.width + x];
    };
    EXPECT_EQ(pixelAt(60, 60), 0x000000u);
    // Carries the clock past the upper program's 1000 ms but far short of the lower one's 100000,
    // so exactly one process has ended.
    machine->runFor(2000);
    ASSERT_EQ(machine->endedProcesses().size(), 1u);
    EXPECT_EQ(pixelAt(60, 60), 0xFFFFFFu);
    EXPECT_EQ(pixelAt(10, 10), 0xFFFFFFu);
}

} // namespace
