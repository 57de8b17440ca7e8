// A window's own scroll bars: the client area beside them, the range kept and shown, the messages
// a tap or a drag of the thumb sends, and the bar on the screen.
#include <string>
#include <vector>

#include "controls_fixture.h"

using namespace controls_testing;

namespace {

constexpr int kBarPx = 13;

/// A window that scrolls a view of 100 lines, 10 at a time, as a program would: it notes each
/// WM_VSCROLL and WM_SIZE and moves its bar's position for the request.
LRESULT scrollerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        g_notes.push_back("size " + std::to_string(LOWORD(lParam)) + "x" + std::to_string(HIWORD(lParam)));
        return 0;
    case WM_HSCROLL:
        g_notes.push_back("hscroll " + std::to_string(LOWORD(wParam)));
        return 0;
    case WM_VSCROLL: {
        int code = LOWORD(wParam);
        g_notes.push_back("vscroll " + std::to_string(code) + " " + std::to_string(HIWORD(wParam)));
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(window, SB_VERT, &info);
        int pos = info.nPos;
        switch (code) {
        case SB_LINEUP:
            --pos;
            break;
        case SB_LINEDOWN:
            ++pos;
            break;
        case SB_PAGEUP:
            pos -= static_cast<int>(info.nPage);
            break;
        case SB_PAGEDOWN:
            pos += static_cast<int>(info.nPage);
            break;
        case SB_THUMBTRACK:
            pos = info.nTrackPos;
            break;
        default:
            break;
        }
        SetScrollPos(window, SB_VERT, pos, TRUE);
        return 0;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

class WindowScrollBarsTest : public ControlsTest {
  protected:
    void SetUp() override {
        start([](HWND host) {
            WNDCLASS windowClass{};
            windowClass.lpfnWndProc = scrollerProcedure;
            windowClass.lpszClassName = u"Scroller";
            windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            RegisterClass(&windowClass);
            HWND scroller = CreateWindowEx(0, u"Scroller", nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 20,
                                           30, 100, 126, host, idOf(5), nullptr, nullptr);
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
            SetScrollInfo(scroller, SB_VERT, &info, TRUE);
        });
        scroller = control(5);
        g_notes.clear();
    }

    RECT client() {
        RECT rect{};
        machine->execute([&] { GetClientRect(scroller, &rect); });
        return rect;
    }

    int pos() {
        int value = 0;
        machine->execute([&] { value = GetScrollPos(scroller, SB_VERT); });
        return value;
    }

    void setInfo(UINT mask, int min, int max, UINT page, int position) {
        machine->execute([&] {
            SCROLLINFO info{sizeof(SCROLLINFO), mask, min, max, page, position, 0};
            SetScrollInfo(scroller, SB_VERT, &info, TRUE);
        });
        machine->runUntilIdle();
    }

    void stylus(platform::StylusAction action, int x, int y) { machine->stylus(action, 20 + x, 30 + y); }

    HWND scroller = nullptr;
};

} // namespace

TEST_F(WindowScrollBarsTest, TheBarTakesTheRightEdgeOfTheWindowAndComesAndGoesWithTheRange) {
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), kBarPx);
    EXPECT_EQ(client().right, 100 - kBarPx);
    EXPECT_EQ(client().bottom, 126);
    // The up arrow's outline and its triangle are drawn at the window's right edge.
    EXPECT_EQ(pixel(20 + 100 - kBarPx, 30), 0x000000u);
    EXPECT_EQ(pixel(20 + 100 - 7, 30 + 6), 0x000000u);
    // Everything shown: the bar goes, the client area takes the whole window and hears of it.
    setInfo(SIF_RANGE | SIF_PAGE, 0, 9, 10, 0);
    EXPECT_EQ(client().right, 100);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"size 100x126"}));
    EXPECT_EQ(pixel(20 + 100 - 7, 30 + 6), 0xFFFFFFu);
    // A position alone does not bring it back; a range that scrolls does, and keeps the position in it.
    setInfo(SIF_POS, 0, 0, 0, 5);
    EXPECT_EQ(client().right, 100);
    setInfo(SIF_RANGE | SIF_PAGE | SIF_POS, 0, 49, 10, 70);
    EXPECT_EQ(client().right, 100 - kBarPx);
    EXPECT_EQ(pos(), 40);
    // Asked to stay while there is nothing to scroll, it stays.
    setInfo(SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 5, 10, 0);
    EXPECT_EQ(client().right, 100 - kBarPx);
    EXPECT_EQ(pos(), 0);
    machine->execute([&] { ShowScrollBar(scroller, SB_VERT, FALSE); });
    EXPECT_EQ(client().right, 100);
}

TEST_F(WindowScrollBarsTest, ATapOnAnArrowOrTheTrackAsksForALineOrAPage) {
    struct TapCase {
        const char* what;
        int y;
        int code;
        int posAfter;
    };
    // The thumb is 10 pixels long at the top of the track (13 to 23) while the position is 0.
    const TapCase cases[] = {
        {"the down arrow", 126 - 5, SB_LINEDOWN, 1},
        {"the track below the thumb", 100, SB_PAGEDOWN, 11},
        {"the up arrow", 5, SB_LINEUP, 10},
        {"the track above the thumb", 14, SB_PAGEUP, 0},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_notes.clear();
        tapScreen(20 + 100 - 6, 30 + c.y);
        machine->runUntilIdle();
        EXPECT_EQ(g_notes,
                  (std::vector<std::string>{"vscroll " + std::to_string(c.code) + " 0", "vscroll 8 0"}));
        EXPECT_EQ(pos(), c.posAfter);
        // The stylus on the bar is not the window's: it saw no stylus message and has no capture.
        HWND capture = nullptr;
        machine->execute([&] { capture = GetCapture(); });
        EXPECT_EQ(capture, nullptr);
    }
}

TEST_F(WindowScrollBarsTest, TheDraggedThumbFollowsTheStylusAndEndsWhereItIsLifted) {
    // The track is 100 pixels for 91 positions; the thumb (10 pixels) starts at 13.
    stylus(platform::StylusAction::Down, 100 - 6, 15);
    machine->runUntilIdle();
    stylus(platform::StylusAction::Move, 100 - 6, 15 + 45);
    machine->runUntilIdle();
    int tracked = 0;
    machine->execute([&] {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(scroller, SB_VERT, &info);
        tracked = info.nTrackPos;
    });
    EXPECT_EQ(tracked, 45); // 45 of the 90 pixels the thumb can travel: half of the 90 steps
    EXPECT_EQ(pos(), 45);
    // Off the bar sideways the drag still follows, along the bar only; past the end it stops at the end.
    stylus(platform::StylusAction::Move, 10, 300);
    stylus(platform::StylusAction::Up, 10, 300);
    machine->runUntilIdle();
    EXPECT_EQ(g_notes,
              (std::vector<std::string>{"vscroll 5 45", "vscroll 5 90", "vscroll 4 90", "vscroll 8 0"}));
    EXPECT_EQ(pos(), 90);
    // The thumb is drawn at the end of the track: its outline just above the down arrow.
    EXPECT_EQ(pixel(20 + 100 - 6, 30 + 126 - kBarPx - 1), 0x000000u);
    EXPECT_EQ(pixel(20 + 100 - 6, 30 + 126 - kBarPx - 10), 0x000000u);
    // A tap in the client area after the drag is the window's own again.
    g_notes.clear();
    tapScreen(20 + 10, 30 + 10);
    machine->runUntilIdle();
    EXPECT_TRUE(g_notes.empty());
}

TEST_F(WindowScrollBarsTest, TheCallsCheckTheirWindowAndBar) {
    machine->execute([&] {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        EXPECT_FALSE(GetScrollInfo(scroller, SB_CTL + 5, &info));
        EXPECT_FALSE(GetScrollInfo(nullptr, SB_VERT, &info));
        EXPECT_FALSE(ShowScrollBar(scroller, 9, TRUE));
        EXPECT_TRUE(GetScrollInfo(scroller, SB_VERT, &info));
        EXPECT_EQ(info.nMin, 0);
        EXPECT_EQ(info.nMax, 99);
        EXPECT_EQ(info.nPage, 10u);
        int low = -1;
        int high = -1;
        EXPECT_TRUE(SetScrollRange(scroller, SB_VERT, 0, 20, TRUE));
        EXPECT_TRUE(GetScrollRange(scroller, SB_VERT, &low, &high));
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 20);
        EXPECT_EQ(SetScrollPos(scroller, SB_VERT, 50, TRUE), 0);
        EXPECT_EQ(GetScrollPos(scroller, SB_VERT), 11); // 20 - 10 + 1: the last page
    });
}

TEST_F(WindowScrollBarsTest, BothBarsTakeTheirEdgesAndMeetInACorner) {
    machine->execute([&] {
        ShowScrollBar(scroller, SB_HORZ, TRUE);
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 199, 50, 0, 0};
        SetScrollInfo(scroller, SB_HORZ, &info, TRUE);
    });
    machine->runUntilIdle();
    EXPECT_EQ(client().right, 100 - kBarPx);
    EXPECT_EQ(client().bottom, 126 - kBarPx);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"size 87x113"}));
    // The horizontal bar's right arrow stops where the vertical bar starts; the corner is the
    // button face.
    EXPECT_EQ(pixel(20 + 100 - kBarPx - 1, 30 + 126 - 1), 0x000000u);
    EXPECT_EQ(pixel(20 + 100 - 6, 30 + 126 - 6), 0xC0C0C0u);
    g_notes.clear();
    tapScreen(20 + 100 - kBarPx - 6, 30 + 126 - 6);
    tapScreen(20 + 6, 30 + 126 - 6);
    tapScreen(20 + 60, 30 + 126 - 6);
    // The corner belongs to neither bar.
    tapScreen(20 + 100 - 6, 30 + 126 - 6);
    machine->runUntilIdle();
    EXPECT_EQ(g_notes, (std::vector<std::string>{"hscroll 1", "hscroll 8", "hscroll 0", "hscroll 8",
                                                 "hscroll 3", "hscroll 8"}));
}
