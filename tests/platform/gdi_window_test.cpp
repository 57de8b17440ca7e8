// Painting on the screen: window device contexts clipped by the windows above, by the parent and
// by the children, erasing with the class brush, and repainting what a window uncovers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gdi/screen.h"
#include "platform/platform.h"
#include "support/test_program.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr std::uint32_t kRedPixel = 0xFF0000;
constexpr std::uint32_t kWhitePixel = 0xFFFFFF;
constexpr std::uint32_t kBlackPixel = 0x000000;
constexpr std::uint32_t kInfoPixel = 0xFFFFE1;

std::vector<std::string> g_paints;

std::string nameOf(HWND window) {
    WCHAR text[32] = {};
    GetWindowText(window, text, 32);
    std::string out;
    for (WCHAR* c = text; *c; ++c) {
        out.push_back(static_cast<char>(*c));
    }
    return out;
}

/// Windows of this class record each WM_PAINT with its update rectangle, then let the default
/// procedure erase with the class brush.
LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        const RECT& r = paint.rcPaint;
        g_paints.push_back(nameOf(window) + " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                           std::to_string(r.right) + "," + std::to_string(r.bottom));
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void registerClass(const char16_t* name, HBRUSH brush) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = recordingProcedure;
    windowClass.lpszClassName = name;
    windowClass.hbrBackground = brush;
    RegisterClass(&windowClass);
}

HWND popup(const char16_t* className, const char16_t* name, int x, int y, int width, int height) {
    return CreateWindowEx(0, className, name, WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                          nullptr, nullptr);
}

void pump() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&message);
    }
}

std::uint32_t screenAt(int x, int y) {
    return platform::gdi::screen().pixel(x, y);
}

void fillClient(HWND window, COLORREF color) {
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{-1000, -1000, 1000, 1000};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
}

class GdiWindowTest : public testing_support::TestProgramFixture {
  protected:
    GdiWindowTest() : TestProgramFixture(u"painter") {}
    void SetUp() override {
        g_paints.clear();
        TestProgramFixture::SetUp();
    }
    void run(std::function<void()> body) {
        auto pid = start(std::move(body));
        ASSERT_TRUE(pid.ok()) << (pid.ok() ? "" : pid.error());
        machine->runFor(1000);
        ASSERT_EQ(machine->endedProcesses().size(), 1u);
    }
};

TEST_F(GdiWindowTest, WindowsEraseWithTheirClassBrushAndOnlyOnScreen) {
    run([] {
        registerClass(u"Info", reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1));
        registerClass(u"Black", static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        registerClass(u"Plain", nullptr);
        HWND info = popup(u"Info", u"info", 10, 10, 50, 40);
        HWND black = popup(u"Black", u"black", 100, 10, 20, 20);
        HWND plain = popup(u"Plain", u"plain", 0, 100, 20, 20);
        // The resident program keeps its window off the screen; hidden windows never paint.
        HWND away = popup(u"Black", u"away", 640, 640, 100, 100);
        HWND hidden = CreateWindowEx(0, u"Black", u"hidden", WS_POPUP, 0, 200, 30, 30, nullptr, nullptr,
                                     nullptr, nullptr);
        pump();
        EXPECT_EQ(screenAt(10, 10), kInfoPixel);
        EXPECT_EQ(screenAt(59, 49), kInfoPixel);
        EXPECT_EQ(screenAt(60, 49), kBlackPixel);
        EXPECT_EQ(screenAt(9, 10), kBlackPixel);
        EXPECT_EQ(screenAt(119, 29), kBlackPixel);
        EXPECT_EQ(screenAt(5, 105), kBlackPixel); // no brush: what lay beneath stays
        EXPECT_EQ(screenAt(5, 205), kBlackPixel);
        fillClient(away, kRed);
        fillClient(hidden, kRed);
        for (std::uint32_t pixel : platform::gdi::screen().pixels()) {
            ASSERT_NE(pixel, kRedPixel);
        }
        // The windows got their paint, each with its client area to paint.
        EXPECT_NE(std::find(g_paints.begin(), g_paints.end(), "info 0,0,50,40"), g_paints.end());
        for (HWND w : {info, black, plain, away, hidden}) {
            DestroyWindow(w);
        }
    });
}

TEST_F(GdiWindowTest, AWindowContextLeavesOutTheWindowsAboveAndItsChildrenAndStaysInItsParent) {
    run([] {
        registerClass(u"White", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        registerClass(u"Info", reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1));
        HWND below = popup(u"White", u"below", 0, 0, 100, 100);
        HWND child = CreateWindowEx(0, u"Info", u"child", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, below,
                                    nullptr, nullptr, nullptr);
        HWND above = popup(u"White", u"above", 50, 50, 100, 100);
        pump();
        ASSERT_EQ(screenAt(15, 15), kInfoPixel);

        fillClient(below, kRed);
        EXPECT_EQ(screenAt(0, 0), kRedPixel);
        EXPECT_EQ(screenAt(49, 99), kRedPixel);
        EXPECT_EQ(screenAt(50, 50), kWhitePixel); // the window above
        EXPECT_EQ(screenAt(99, 99), kWhitePixel);
        EXPECT_EQ(screenAt(15, 15), kInfoPixel);  // the child
        EXPECT_EQ(screenAt(100, 0), kBlackPixel); // outside

        // A child reaching beyond its parent is cut to it.
        HWND wide = CreateWindowEx(0, u"White", u"wide", WS_CHILD | WS_VISIBLE, 80, 0, 60, 20, below, nullptr,
                                   nullptr, nullptr);
        pump();
        fillClient(wide, RGB(0, 0, 255));
        EXPECT_EQ(screenAt(85, 5), 0x0000FFu);
        EXPECT_EQ(screenAt(99, 5), 0x0000FFu);
        EXPECT_EQ(screenAt(100, 5), kBlackPixel);

        // The screen context draws over everything.
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 240);
        EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 320);
        SetPixel(screen, 60, 60, kRed);
        EXPECT_EQ(GetPixel(screen, 60, 60), kRed);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(screenAt(60, 60), kRedPixel);
        DestroyWindow(above);
        DestroyWindow(below);
        (void)child;
    });
}

// Overlapping children of one parent: the one created first lies above, and a sibling below it
// (or a child of that sibling) cannot draw over it, whatever order they paint in.
TEST_F(GdiWindowTest, AChildLeavesOutTheShownSiblingsAboveItAndAboveItsAncestors) {
    run([] {
        registerClass(u"White", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        registerClass(u"Info", reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1));
        HWND parent = popup(u"White", u"parent", 0, 0, 200, 200);
        auto child = [](HWND owner, const char16_t* name, DWORD visible, int x, int y, int size) {
            return CreateWindowEx(0, u"Info", name, WS_CHILD | visible, x, y, size, size, owner, nullptr,
                                  nullptr, nullptr);
        };
        HWND top = child(parent, u"top", WS_VISIBLE, 10, 10, 40);
        HWND hidden = child(parent, u"hidden", 0, 90, 30, 15);
        HWND lower = child(parent, u"lower", WS_VISIBLE, 30, 30, 80);
        HWND inner = child(lower, u"inner", WS_VISIBLE, 10, 0, 30);
        pump();

        // The lower sibling paints last, after the screen turned, say: the top one stays whole.
        fillClient(top, RGB(0, 0, 255));
        fillClient(lower, kRed);
        EXPECT_EQ(screenAt(35, 35), 0x0000FFu); // the top sibling where they overlap
        EXPECT_EQ(screenAt(35, 55), kRedPixel);
        EXPECT_EQ(screenAt(95, 35), kRedPixel); // a hidden sibling covers nothing
        // The lower sibling's own child is cut by its parent's siblings too.
        fillClient(inner, RGB(0, 255, 0));
        EXPECT_EQ(screenAt(45, 45), 0x0000FFu);
        EXPECT_EQ(screenAt(60, 55), 0x00FF00u);
        DestroyWindow(parent);
        (void)hidden;
    });
}

TEST_F(GdiWindowTest, UncoveredAreasArePaintedAgainParentsBeforeChildren) {
    run([] {
        registerClass(u"Info", reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1));
        registerClass(u"White", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HWND below = popup(u"Info", u"below", 0, 0, 100, 100);
        HWND child = CreateWindowEx(0, u"White", u"child", WS_CHILD | WS_VISIBLE, 0, 0, 30, 30, below,
                                    nullptr, nullptr, nullptr);
        HWND above = popup(u"White", u"above", 20, 20, 40, 40);
        pump();
        fillClient(above, kRed);
        ASSERT_EQ(screenAt(40, 40), kRedPixel);

        // Hiding the window above repaints what it covered, and only that.
        g_paints.clear();
        ShowWindow(above, SW_HIDE);
        pump();
        std::vector<std::string> expected = {"below 20,20,60,60", "child 20,20,30,30"};
        EXPECT_EQ(g_paints, expected);
        EXPECT_EQ(screenAt(40, 40), kInfoPixel);
        EXPECT_EQ(screenAt(25, 25), kWhitePixel);

        // Moving it away uncovers its old place; destroying it uncovers its new one.
        ShowWindow(above, SW_SHOW);
        pump();
        fillClient(above, kRed);
        g_paints.clear();
        MoveWindow(above, 50, 50, 40, 40, TRUE);
        pump();
        EXPECT_EQ(screenAt(30, 40), kInfoPixel);
        EXPECT_EQ(screenAt(55, 55), kWhitePixel); // the moved window painted itself again
        EXPECT_NE(std::find(g_paints.begin(), g_paints.end(), "below 20,20,60,60"), g_paints.end());
        fillClient(above, kRed);
        DestroyWindow(above);
        pump();
        EXPECT_EQ(screenAt(55, 55), kInfoPixel);
        EXPECT_EQ(screenAt(100, 55), kBlackPixel);

        // An invalidated part of a parent repaints the child over it after the parent.
        g_paints.clear();
        RECT part{10, 10, 40, 40};
        InvalidateRect(below, &part, TRUE);
        pump();
        expected = {"below 10,10,40,40", "child 10,10,30,30"};
        EXPECT_EQ(g_paints, expected);
        DestroyWindow(below);
        (void)child;
    });
}

TEST_F(GdiWindowTest, BeginPaintClipsToTheUpdateRectangleAndRaisingAWindowRepaintsIt) {
    run([] {
        registerClass(u"Info", reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1));
        HWND window = popup(u"Info", u"window", 0, 0, 50, 50);
        HWND other = popup(u"Info", u"other", 30, 30, 50, 50);
        pump();
        fillClient(window, kRed);
        fillClient(other, kRed);

        RECT part{0, 0, 10, 10};
        InvalidateRect(window, &part, TRUE);
        RECT more{5, 5, 20, 12};
        InvalidateRect(window, &more, FALSE);
        g_paints.clear();
        pump();
        // The update rectangle is the union; the erase painted only inside it.
        std::vector<std::string> expected = {"window 0,0,20,12"};
        EXPECT_EQ(g_paints, expected);
        EXPECT_EQ(screenAt(19, 11), kInfoPixel);
        EXPECT_EQ(screenAt(20, 11), kRedPixel);
        EXPECT_EQ(screenAt(0, 12), kRedPixel);

        // Brought to the top, the window repaints what it now shows over the other.
        g_paints.clear();
        SetForegroundWindow(window);
        pump();
        EXPECT_EQ(screenAt(40, 40), kInfoPixel);
        EXPECT_EQ(screenAt(60, 60), kRedPixel);
        DestroyWindow(other);
        DestroyWindow(window);
    });
}

} // namespace

// A context kept across layout changes draws where the windows are now, whichever call changed
// them: each step changes the layout, fills the kept context with a colour of its own, and names
// a point that must take the colour and one that must not.
TEST_F(GdiWindowTest, AKeptWindowContextFollowsEveryKindOfLayoutChange) {
    run([] {
        registerClass(u"White", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HWND target = popup(u"White", u"target", 0, 0, 100, 100);
        HWND cover = popup(u"White", u"cover", 50, 50, 50, 50);
        HWND child = nullptr;
        pump();
        HDC kept = GetDC(target);
        struct Step {
            const char* what;
            std::function<void()> change;
            POINT painted;
            POINT untouched;
        };
        std::vector<Step> steps = {
            {"nothing yet", [] {}, {25, 25}, {75, 75}},
            {"the cover moves", [&] { MoveWindow(cover, 0, 0, 50, 50, TRUE); }, {75, 75}, {25, 25}},
            {"the cover hides", [&] { ShowWindow(cover, SW_HIDE); }, {25, 25}, {150, 150}},
            {"the cover shows", [&] { ShowWindow(cover, SW_SHOW); }, {75, 75}, {25, 25}},
            {"the target is raised",
             [&] { SetWindowPos(target, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
             {25, 25},
             {150, 150}},
            {"a child is made",
             [&] {
                 child = CreateWindowEx(0, u"White", u"child", WS_CHILD | WS_VISIBLE, 60, 60, 20, 20, target,
                                        nullptr, nullptr, nullptr);
             },
             {90, 90},
             {70, 70}},
            {"the child is destroyed", [&] { DestroyWindow(child); }, {70, 70}, {150, 150}},
            {"the target grows",
             [&] { SetWindowPos(target, nullptr, 0, 0, 150, 150, SWP_NOZORDER | SWP_NOMOVE); },
             {120, 120},
             {160, 160}},
            {"the target's style hides it",
             [&] { SetWindowLong(target, GWL_STYLE, GetWindowLong(target, GWL_STYLE) & ~WS_VISIBLE); },
             {-1, -1},
             {10, 10}},
        };
        int shade = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.change();
            shade += 25;
            COLORREF color = RGB(shade, 0, 200);
            std::uint32_t pixel = (static_cast<std::uint32_t>(shade) << 16) | 200u;
            HBRUSH brush = CreateSolidBrush(color);
            RECT all{-1000, -1000, 1000, 1000};
            FillRect(kept, &all, brush);
            DeleteObject(brush);
            if (step.painted.x >= 0) {
                EXPECT_EQ(screenAt(step.painted.x, step.painted.y), pixel);
            }
            EXPECT_NE(screenAt(step.untouched.x, step.untouched.y), pixel);
        }
        ReleaseDC(target, kept);
        DestroyWindow(cover);
        DestroyWindow(target);
    });
}
