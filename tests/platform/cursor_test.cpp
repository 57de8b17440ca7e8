// The wait cursor a program shows while it fills a long list: drawn over the middle of the screen
// while set, still there after the windows beneath repaint, gone again when the cursor before it
// comes back.
#include <gtest/gtest.h>

#include "controls_fixture.h"

namespace {

using controls_testing::ControlsTest;
using controls_testing::g_host;

class CursorTest : public ControlsTest {
  protected:
    void SetUp() override {
        start([](HWND) {});
    }
    /// Whether anything but the host's white shows in the middle of the screen.
    bool middleMarked() {
        platform::ScreenImage image = machine->screenImage();
        for (int y = image.height / 2 - 12; y < image.height / 2 + 12; ++y) {
            for (int x = image.width / 2 - 12; x < image.width / 2 + 12; ++x) {
                if (image.pixels[static_cast<std::size_t>(y * image.width + x)] != 0xFFFFFFu) {
                    return true;
                }
            }
        }
        return false;
    }
    HCURSOR setCursor(HCURSOR cursor) {
        HCURSOR previous = nullptr;
        machine->execute([&] { previous = SetCursor(cursor); });
        machine->runUntilIdle();
        return previous;
    }
};

TEST_F(CursorTest, TheWaitCursorShowsWhileSetAndGoesWithTheCursorBefore) {
    HCURSOR wait = nullptr;
    HCURSOR arrow = nullptr;
    HCURSOR unknown = reinterpret_cast<HCURSOR>(1);
    machine->execute([&] {
        wait = LoadCursor(nullptr, IDC_WAIT);
        arrow = LoadCursor(nullptr, IDC_ARROW);
        unknown = LoadCursor(nullptr, MAKEINTRESOURCE(32513));
    });
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(wait, arrow);
    EXPECT_EQ(unknown, nullptr);
    machine->execute([&] { EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), wait) << "one system cursor"; });
    EXPECT_FALSE(middleMarked());

    EXPECT_EQ(setCursor(wait), nullptr);
    EXPECT_TRUE(middleMarked());
    // The window beneath repaints all of itself; the cursor stays on top.
    machine->execute([&] { InvalidateRect(g_host, nullptr, TRUE); });
    machine->runUntilIdle();
    EXPECT_TRUE(middleMarked());
    machine->execute([&] { EXPECT_EQ(GetCursor(), wait); });

    EXPECT_EQ(setCursor(nullptr), wait);
    EXPECT_FALSE(middleMarked()) << "the window beneath painted its place again";
    setCursor(wait);
    EXPECT_EQ(setCursor(arrow), wait);
    EXPECT_FALSE(middleMarked()) << "the arrow is never drawn";
}

} // namespace
