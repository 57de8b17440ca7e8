// The trackbar: its range and clamped position, and the scroll messages its parent gets when the
// stylus drags the thumb, taps the channel or the keys move it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/booted_machine.h"

using testing_support::BootedMachine;

namespace {

// Runs a small program with a parent window and two trackbars inside a booted machine, then drives
// the bars by stylus, keys and messages. The parent's window procedure turns each scroll message
// it receives into a line of text in a shared list, which the tests compare with the exact
// sequence they expect. The fixture launches the program and lets it go idle before a test body
// runs, because the window handles the tests use are set by the program itself. Stylus points are
// in screen coordinates, so the tests add a bar's origin to the rectangles it reports.
constexpr int kBarX = 20;
constexpr int kBarY = 60;
constexpr int kBarWidth = 147;
constexpr int kBarHeight = 21;

// Filled by the parent's window procedure and cleared by the tests, in arrival order. An entry
// reads direction, code, the high word of wParam, then the bar's own position, as in "h pagedown 0
// at 6".
std::vector<std::string> g_scrolls;
HWND g_bar = nullptr;
HWND g_vertical = nullptr;
HWND g_parent = nullptr;

// The table is indexed by the scroll code itself, so its order must match the TB_ values from 0 up
// to TB_ENDTRACK. A code outside it is shown as a number, which makes a mismatch readable.
std::string codeName(int code) {
    static const char* const names[] = {"lineup",     "linedown", "pageup", "pagedown", "thumbposition",
                                        "thumbtrack", "top",      "bottom", "endtrack"};
    return code >= 0 && code <= TB_ENDTRACK ? names[code] : std::to_string(code);
}

LRESULT parentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
        auto from = reinterpret_cast<HWND>(lParam);
        // Asking the bar while its message is being handled shows that the position has already
        // changed by the time the parent hears of it.
        int position = static_cast<int>(SendMessage(from, TBM_GETPOS, 0, 0));
        // A message whose lParam is neither bar gets a suffix, so it can't match an expected
        // entry.
        g_scrolls.push_back(std::string(message == WM_HSCROLL ? "h " : "v ") + codeName(LOWORD(wParam)) +
                            " " + std::to_string(HIWORD(wParam)) + " at " + std::to_string(position) +
                            (from == g_bar || from == g_vertical ? "" : " (stranger)"));
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

int testProgram(HINSTANCE, LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = parentProcedure;
    windowClass.lpszClassName = u"BarParent";
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClass(&windowClass);
    // The parent is a borderless popup at (0, 0), so the bars' offsets within it are also their
    // screen offsets.
    g_parent = CreateWindowEx(0, u"BarParent", u"parent", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr,
                              nullptr, nullptr, nullptr);
    g_bar = CreateWindowEx(0, TRACKBAR_CLASS, u"Slider1", WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, kBarX, kBarY,
                           kBarWidth, kBarHeight, g_parent,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(1014)), nullptr, nullptr);
    g_vertical = CreateWindowEx(0, TRACKBAR_CLASS, u"Slider2", WS_CHILD | WS_VISIBLE | TBS_VERT, 200, 100, 24,
                                120, g_parent, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(1015)),
                                nullptr, nullptr);
    // The low word is the minimum and the high word the maximum. The tests rely on this start: 0
    // to 10 at position 4, and 0 to 5 for the vertical bar.
    SendMessage(g_bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
    SendMessage(g_bar, TBM_SETPOS, TRUE, 4);
    SendMessage(g_vertical, TBM_SETRANGE, FALSE, MAKELPARAM(0, 5));
    SetForegroundWindow(g_parent);
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return 0;
}

// The machine is a member, so each test boots its own and starts from the positions set by the
// program.
class TrackbarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_scrolls.clear();
        machine->registerBuiltin(u"\\Windows\\bartest.exe", testProgram);
        ASSERT_TRUE(machine->launch(u"bartest", u"").ok());
        machine->runUntilIdle();
        ASSERT_NE(g_bar, nullptr);
        // Drops whatever was recorded during startup, so the expected lists hold only what the
        // test causes.
        g_scrolls.clear();
    }

    // A failed send fails the test and returns -999, a value no test expects as a result.
    int send(HWND bar, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        auto result = machine->send(bar, message, wParam, lParam);
        EXPECT_TRUE(result.ok());
        return result.ok() ? static_cast<int>(result.value()) : -999;
    }
    // The rectangle is relative to the bar, not to the screen.
    RECT thumb(HWND bar) {
        RECT rect{};
        send(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
    void tap(int x, int y) {
        machine->stylus(platform::StylusAction::Down, x, y);
        machine->stylus(platform::StylusAction::Up, x, y);
    }
    std::uint32_t screenPixel(int x, int y) {
        platform::ScreenImage image = machine->screenImage();
        return image.pixels[static_cast<std::size_t>(y * image.width + x)];
    }

    BootedMachine machine;
};

TEST_F(TrackbarTest, RangeAndPositionStayWithinTheirBounds) {
    EXPECT_EQ(send(g_bar, TBM_GETRANGEMIN), 0);
    EXPECT_EQ(send(g_bar, TBM_GETRANGEMAX), 10);
    EXPECT_EQ(send(g_bar, TBM_GETPOS), 4);
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        int min;
        int max;
        int position;
    };
    // The rows build on each other, so their order matters: position 7 from the third row is what
    // the range 0 to 5 pulls down to 5, and widening the maximum to 20 later leaves the position
    // at 2.
    const Case cases[] = {
        {TBM_SETPOS, TRUE, 12, 0, 10, 10},
        {TBM_SETPOS, TRUE, -3, 0, 10, 0},
        {TBM_SETPOS, FALSE, 7, 0, 10, 7},
        {TBM_SETRANGE, TRUE, MAKELPARAM(0, 5), 0, 5, 5}, // the position follows a shrinking range
        {TBM_SETRANGEMIN, TRUE, 2, 2, 5, 5},
        {TBM_SETPOS, TRUE, 1, 2, 5, 2},
        {TBM_SETRANGEMAX, TRUE, 20, 2, 20, 2},
        {TBM_SETRANGE, TRUE, MAKELPARAM(0, 10), 0, 10, 2},
    };
    for (const Case& c : cases) {
        send(g_bar, c.message, c.wParam, c.lParam);
        EXPECT_EQ(send(g_bar, TBM_GETRANGEMIN), c.min) << c.message << " " << c.lParam;
        EXPECT_EQ(send(g_bar, TBM_GETRANGEMAX), c.max) << c.message << " " << c.lParam;
        EXPECT_EQ(send(g_bar, TBM_GETPOS), c.position) << c.message << " " << c.lParam;
    }
    // Automatic ticks mark every step, or every second one.
    EXPECT_EQ(send(g_bar, TBM_GETNUMTICS), 11);
    send(g_bar, TBM_SETTICFREQ, 2);
    EXPECT_EQ(send(g_bar, TBM_GETNUMTICS), 6);
    EXPECT_EQ(send(g_bar, TBM_GETPAGESIZE), 2);
    // Setting the line size returns the previous one, 1, which is the step the key test counts on.
    EXPECT_EQ(send(g_bar, TBM_SETLINESIZE, 0, 3), 1);
    EXPECT_EQ(send(g_bar, TBM_GETLINESIZE), 3);
}

TEST_F(TrackbarTest, TappingTheChannelStepsAPageTowardsTheStylus) {
    RECT t = thumb(g_bar);
    int y = kBarY + (t.top + t.bottom) / 2;
    // With a page of 2, the tap near the right end takes 4 to 6 and the one near the left end
    // takes it back to 4.
    tap(kBarX + kBarWidth - 4, y);
    tap(kBarX + 3, y);
    std::vector<std::string> expected = {"h pagedown 0 at 6", "h endtrack 0 at 6", "h pageup 0 at 4",
                                         "h endtrack 0 at 4"};
    EXPECT_EQ(g_scrolls, expected);
    // Paging stops at the end of the range.
    g_scrolls.clear();
    // From 9 a full page would reach 11, so the bar stops at 10 and still reports the page step.
    send(g_bar, TBM_SETPOS, TRUE, 9);
    tap(kBarX + kBarWidth - 4, y);
    EXPECT_EQ(g_scrolls, (std::vector<std::string>{"h pagedown 0 at 10", "h endtrack 0 at 10"}));
}

TEST_F(TrackbarTest, DraggingTheThumbTracksItAndEndsAtTheDropPosition) {
    RECT start = thumb(g_bar);
    int y = kBarY + (start.top + start.bottom) / 2;
    int x = kBarX + (start.left + start.right) / 2;
    // Moves the thumb to 9 only to measure where it lies, then back to 4 before the drag. Setting
    // the position by message adds no entry to the list.
    send(g_bar, TBM_SETPOS, TRUE, 9);
    RECT nine = thumb(g_bar);
    send(g_bar, TBM_SETPOS, TRUE, 4);
    int nineX = kBarX + (nine.left + nine.right) / 2;
    machine->stylus(platform::StylusAction::Down, x, y);
    machine->stylus(platform::StylusAction::Move, x + 1, y);                  // not yet the next position
    machine->stylus(platform::StylusAction::Move, nineX, y + 30);             // capture keeps the drag
    machine->stylus(platform::StylusAction::Move, kBarX + kBarWidth + 50, y); // past the end
    machine->stylus(platform::StylusAction::Up, kBarX + kBarWidth + 50, y);
    // The one-pixel move reports nothing. The release repeats the final position as thumbposition,
    // and the closing endtrack carries 0 in its high word.
    std::vector<std::string> expected = {"h thumbtrack 9 at 9", "h thumbtrack 10 at 10",
                                         "h thumbposition 10 at 10", "h endtrack 0 at 10"};
    EXPECT_EQ(g_scrolls, expected);
    EXPECT_EQ(send(g_bar, TBM_GETPOS), 10);

    // The thumb is drawn where the position puts it.
    RECT end = thumb(g_bar);
    EXPECT_GT(end.left, start.left);
    std::uint32_t centre =
        screenPixel(kBarX + (end.left + end.right) / 2, kBarY + (end.top + end.bottom) / 2);
    std::uint32_t oldPlace =
        screenPixel(kBarX + (start.left + start.right) / 2, kBarY + (start.top + start.bottom) / 2);
    EXPECT_NE(centre, oldPlace);
    EXPECT_EQ(oldPlace, 0xFFFFFFu); // the empty channel
}

TEST_F(TrackbarTest, KeysMoveByLinesAndToTheEnds) {
    RECT t = thumb(g_bar);
    tap(kBarX + (t.left + t.right) / 2, kBarY + (t.top + t.bottom) / 2); // takes the focus
    // Discards anything the focusing tap itself reported.
    g_scrolls.clear();
    machine->key(VK_RIGHT);
    machine->key(VK_LEFT);
    machine->key(VK_LEFT);
    machine->key(0x23); // end
    // Each key gives a movement and an endtrack: 4 to 5, back to 4, then 3, then straight to 10.
    std::vector<std::string> expected = {"h linedown 0 at 5", "h endtrack 0 at 5", "h lineup 0 at 4",
                                         "h endtrack 0 at 4", "h lineup 0 at 3",   "h endtrack 0 at 3",
                                         "h bottom 0 at 10",  "h endtrack 0 at 10"};
    EXPECT_EQ(g_scrolls, expected);
}

TEST_F(TrackbarTest, AVerticalBarSendsVerticalScrollsFromTopToBottom) {
    RECT t = thumb(g_vertical);
    EXPECT_LT(t.bottom - t.top, t.right - t.left); // the thumb lies across the channel
    // The tap lands 10 pixels above the bar's lower end, below the thumb at position 0, so moving
    // down raises the position.
    tap(200 + (t.left + t.right) / 2, 100 + 110);
    EXPECT_EQ(g_scrolls, (std::vector<std::string>{"v pagedown 0 at 1", "v endtrack 0 at 1"}));
}

} // namespace
