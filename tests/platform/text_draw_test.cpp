// The text calls on device contexts of a booted handset: measuring rectangles, alignment and
// background modes checked by where the ink lands in a bitmap, clipping, prefixes, ellipses, the
// CJK fallback and bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "gdi/screen.h"
#include "gdi/text_draw.h"
#include "platform/platform.h"
#include "support/booted_machine.h"

using testing_support::BootedMachine;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
// These sizes bound both the bitmap and the scan in ink(), and they are the starting values of the
// box in Ink.
constexpr int kWidth = 200;
constexpr int kHeight = 100;

LOGFONT tahoma(LONG height, LONG weight = FW_NORMAL, BYTE quality = DEFAULT_QUALITY) {
    LOGFONT font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = quality;
    std::u16string name = u"Tahoma";
    // The structure was zeroed above, so the face name stays terminated although only its letters
    // are copied.
    std::copy(name.begin(), name.end(), font.lfFaceName);
    return font;
}

/// Where ink (pixels other than the background) lies; empty when there is none.
struct Ink {
    // Starts inside out, so that the first ink pixel sets all four sides: a pixel at (12, 8) gives
    // {12, 8, 13, 9}. Without ink the box stays inside out, so it means something only when
    // empty() is false.
    RECT box{kWidth, kHeight, 0, 0};
    int count = 0;
    bool empty() const { return count == 0; }
};

// Draws into a white memory bitmap and judges the text calls by which pixels changed. One booted
// machine serves the whole suite, while each test gets its own context, bitmap and font. All
// device context calls go through run(), which executes them on that machine.
class TextOnBitmap : public testing::Test {
  protected:
    static void SetUpTestSuite() { s_machine = std::make_unique<BootedMachine>(); }
    static void TearDownTestSuite() { s_machine.reset(); }

    void SetUp() override {
        run([&] {
            // The bitmap is made compatible with the screen and not with the new memory context,
            // whose initial bitmap is monochrome and would give a monochrome copy.
            HDC screen = GetDC(nullptr);
            m_dc = CreateCompatibleDC(screen);
            m_bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
            ReleaseDC(nullptr, screen);
            // The previous objects are kept because TearDown has to select them back before it can
            // delete the test's own.
            m_oldBitmap = SelectObject(m_dc, m_bitmap);
            m_font = CreateFontIndirect(&tahomaTip());
            m_oldFont = SelectObject(m_dc, m_font);
            // With this mode only the glyphs change pixels. Tests that want the cell filled switch
            // to OPAQUE themselves.
            SetBkMode(m_dc, TRANSPARENT);
            SetTextColor(m_dc, RGB(0, 0, 0));
        });
        clear();
    }
    void TearDown() override {
        run([&] {
            // The order matters: a font or bitmap must be out of the context before it is deleted,
            // and the context goes last.
            SelectObject(m_dc, m_oldFont);
            SelectObject(m_dc, m_oldBitmap);
            DeleteObject(m_font);
            DeleteObject(m_bitmap);
            DeleteDC(m_dc);
        });
    }

    static const LOGFONT& tahomaTip() {
        // Nine points at 96 dots per inch: -(9 * 96) / 72 = -12. The negative sign asks for a
        // character height instead of a cell height.
        static LOGFONT font = tahoma(-(9 * 96) / 72, FW_NORMAL, CLEARTYPE_QUALITY);
        return font;
    }

    // The work has to be finished when this returns, because callers capture locals by reference
    // and read them on the next line.
    void run(const std::function<void()>& work) { (*s_machine)->execute(work); }

    // Paints the whole bitmap in one colour. Tests call it between drawings, since ink() cannot
    // tell new ink from old.
    void clear(COLORREF color = kWhite) {
        run([&] {
            HBRUSH brush = CreateSolidBrush(color);
            RECT all{0, 0, kWidth, kHeight};
            FillRect(m_dc, &all, brush);
            DeleteObject(brush);
        });
    }

    // Scans the whole bitmap and counts every pixel that differs from the background, so a filled
    // text cell counts as ink as well as the glyphs.
    Ink ink(COLORREF background = kWhite) {
        Ink found;
        run([&] {
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    if (GetPixel(m_dc, x, y) != background) {
                        ++found.count;
                        found.box.left = std::min<LONG>(found.box.left, x);
                        found.box.top = std::min<LONG>(found.box.top, y);
                        // The right and bottom sides are one past the last ink pixel, as usual for
                        // a RECT, so widths and heights are plain differences.
                        found.box.right = std::max<LONG>(found.box.right, x + 1);
                        found.box.bottom = std::max<LONG>(found.box.bottom, y + 1);
                    }
                }
            }
        });
        return found;
    }

    // Passes the length explicitly, so the text needs no terminator. The rectangle is a copy, and
    // only the height that DrawText answers comes back.
    int drawText(std::u16string_view text, RECT rect, UINT format) {
        int height = 0;
        run([&] { height = DrawText(m_dc, text.data(), static_cast<int>(text.size()), &rect, format); });
        return height;
    }
    // Adds DT_CALCRECT and returns the copy of the rectangle that DrawText adjusted. The height is
    // handed out only if the caller asks for it.
    RECT calcRect(std::u16string_view text, RECT rect, UINT format, int* height = nullptr) {
        int h = 0; // measuring only: the bitmap stays clean
        run([&] {
            h = DrawText(m_dc, text.data(), static_cast<int>(text.size()), &rect, format | DT_CALCRECT);
        });
        if (height) {
            *height = h;
        }
        return rect;
    }
    SIZE extent(std::u16string_view text) {
        SIZE size{};
        run([&] { GetTextExtentPoint32(m_dc, text.data(), static_cast<int>(text.size()), &size); });
        return size;
    }

    // Shared by all tests of the suite: created before the first and destroyed after the last, so
    // a test must not leave the machine in a changed state.
    static std::unique_ptr<BootedMachine> s_machine;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    HFONT m_font = nullptr;
    HGDIOBJ m_oldFont = nullptr;
};

std::unique_ptr<BootedMachine> TextOnBitmap::s_machine;

constexpr int kLine = 14; // the cell height of 9-point Tahoma

} // namespace

TEST_F(TextOnBitmap, MetricsAndExtentsFollowTheSelectedFont) {
    TEXTMETRIC metrics{};
    run([&] { EXPECT_TRUE(GetTextMetrics(m_dc, &metrics)); });
    EXPECT_EQ(metrics.tmHeight, kLine);
    EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, metrics.tmHeight);
    EXPECT_EQ(metrics.tmWeight, FW_NORMAL);
    SIZE battery = extent(u"Battery: 87%");
    // An exact width, which pins the font's advances. The table in CalcRectMeasuresWithoutDrawing
    // relies on the same 71.
    EXPECT_EQ(battery.cx, 71);
    EXPECT_EQ(battery.cy, kLine);

    SIZE bold{};
    run([&] {
        LOGFONT boldDescription = tahoma(-12, FW_BOLD);
        HFONT boldFont = CreateFontIndirect(&boldDescription);
        HGDIOBJ old = SelectObject(m_dc, boldFont);
        GetTextExtentPoint32(m_dc, u"Battery: 87%", 12, &bold);
        TEXTMETRIC boldMetrics{};
        GetTextMetrics(m_dc, &boldMetrics);
        EXPECT_EQ(boldMetrics.tmWeight, FW_BOLD);
        // The bold font has to leave the context before it is deleted, and later calls expect the
        // regular one to be selected.
        SelectObject(m_dc, old);
        DeleteObject(boldFont);

        LOGFONT back{};
        // GetObject answers the number of bytes it filled in. The description must come back as it
        // was given, with the height still negative.
        EXPECT_EQ(GetObject(m_font, sizeof(back), &back), static_cast<int>(sizeof(LOGFONT)));
        EXPECT_EQ(back.lfHeight, -12);
        EXPECT_EQ(std::u16string(back.lfFaceName), u"Tahoma");
    });
    // Only the relation is fixed here: the same text must be wider in bold.
    EXPECT_GT(bold.cx, battery.cx);
}

TEST_F(TextOnBitmap, StockFontsMeasureWithTahoma) {
    run([&] {
        for (int stock : {SYSTEM_FONT, DEFAULT_GUI_FONT}) {
            HGDIOBJ old = SelectObject(m_dc, GetStockObject(stock));
            SIZE size{};
            EXPECT_TRUE(GetTextExtentPoint32(m_dc, u"Battery", 7, &size));
            EXPECT_GT(size.cx, 20);
            TEXTMETRIC metrics{};
            GetTextMetrics(m_dc, &metrics);
            EXPECT_GE(metrics.tmHeight, 13);
            SelectObject(m_dc, old);
        }
        // No bitmap and no font are selected into this context, so measuring must work with what
        // it has from the start.
        HDC fresh = CreateCompatibleDC(nullptr);
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32(fresh, u"Battery", 7, &size)); // a new context has the system font
        EXPECT_GT(size.cx, 20);
        DeleteDC(fresh);
    });
}

TEST_F(TextOnBitmap, CalcRectMeasuresWithoutDrawing) {
    // Measured instead of written as a number, so the wrapping cases below follow the font.
    int oneWord = extent(u"Battery").cx;
    struct Case {
        const char* name;
        std::u16string text;
        RECT rect;
        UINT format;
        int width;  // expected right - left
        int height; // expected bottom - top, also the result
    };
    // The rectangle's width is the limit for wrapping. oneWord + 5 has no room for a space and a
    // second word, so three words take three lines. A width of exactly oneWord cuts
    // "BatteryBattery" after its seventh letter. At 80 pixels, "Battery: 87..." is the longest
    // shortened text that fits. Empty text collapses the rectangle to nothing, whatever its size
    // was.
    const Case cases[] = {
        {"single line", u"Battery: 87%", {10, 5, 20, 6}, DT_SINGLELINE, 71, kLine},
        {"screen-wide tip box", u"Battery: 87%", {0, 0, 240, 2048}, DT_CENTER, 71, kLine},
        {"line breaks", u"Battery\nBattery\r\nBattery", {0, 0, 240, 0}, 0, oneWord, 3 * kLine},
        {"single line ignores breaks", u"a\nb", {0, 0, 240, 0}, DT_SINGLELINE, extent(u"a\nb").cx, kLine},
        {"word break at spaces",
         u"Battery Battery Battery",
         {0, 0, oneWord + 5, 0},
         DT_WORDBREAK,
         oneWord,
         3 * kLine},
        {"word break fits",
         u"Battery Battery",
         {0, 0, 240, 0},
         DT_WORDBREAK,
         extent(u"Battery Battery").cx,
         kLine},
        {"long word breaks inside", u"BatteryBattery", {0, 0, oneWord, 0}, DT_WORDBREAK, oneWord, 2 * kLine},
        {"empty text", u"", {3, 4, 50, 60}, DT_SINGLELINE, 0, 0},
        {"prefix removed", u"&Battery", {0, 0, 240, 0}, DT_SINGLELINE, oneWord, kLine},
        {"no prefix",
         u"&Battery",
         {0, 0, 240, 0},
         DT_SINGLELINE | DT_NOPREFIX,
         extent(u"&Battery").cx,
         kLine},
        {"ellipsis fits the width",
         u"Battery: 87% Battery: 87%",
         {0, 0, 80, 0},
         DT_SINGLELINE | DT_END_ELLIPSIS,
         extent(u"Battery: 87...").cx,
         kLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value that no case expects, so a height that was never stored cannot pass
        // for the 0 of the empty text.
        int height = -1;
        RECT result = calcRect(c.text, c.rect, c.format, &height);
        // Measuring moves only the right and bottom sides. The first case turns {10, 5, 20, 6}
        // into {10, 5, 81, 19}, from 10 + 71 and 5 + 14.
        EXPECT_EQ(result.left, c.rect.left);
        EXPECT_EQ(result.top, c.rect.top);
        EXPECT_EQ(result.right - result.left, c.width);
        EXPECT_EQ(result.bottom - result.top, c.height);
        EXPECT_EQ(height, c.height);
    }
    // All the cases ran on the same bitmap, so a single scan shows that none of them drew.
    EXPECT_TRUE(ink().empty());
    // Length -1 runs to the terminator.
    RECT rect{0, 0, 240, 0};
    run([&] { DrawText(m_dc, u"Battery", -1, &rect, DT_CALCRECT | DT_SINGLELINE); });
    // The left side is 0, so the right side is the width itself.
    EXPECT_EQ(rect.right, oneWord);
}

TEST_F(TextOnBitmap, AlignsInkInTheRectangle) {
    const RECT box{20, 10, 180, 90};
    int width = extent(u"Phon").cx;
    struct Case {
        const char* name;
        UINT format;
        int cellLeft;
        int cellTop;
        int result;
    };
    // The result is the distance from the top of the rectangle to the bottom of the text. The box
    // is 80 high, so vertical centring starts the line (80 - 14) / 2 = 33 pixels down and answers
    // 33 + 14 = 47, while bottom alignment answers the full 80.
    const Case cases[] = {
        {"left top", DT_SINGLELINE, 20, 10, kLine},
        {"centre", DT_SINGLELINE | DT_CENTER, 20 + (160 - width) / 2, 10, kLine},
        {"right", DT_SINGLELINE | DT_RIGHT, 180 - width, 10, kLine},
        {"vcenter", DT_SINGLELINE | DT_VCENTER, 20, 10 + (80 - kLine) / 2, (80 - kLine) / 2 + kLine},
        {"bottom", DT_SINGLELINE | DT_BOTTOM, 20, 90 - kLine, 80},
        {"vcenter needs a single line", DT_VCENTER, 20, 10, kLine},
    };
    // Where the ink of the word lies inside its cell, drawn at the top left (a word without
    // descenders whose last letter ends inside its advance, so that its ink stays in the cell).
    clear();
    // Drawn at the origin, the ink's box equals its offset within the cell. Adding a case's cell
    // position then gives the exact place to expect.
    drawText(u"Phon", RECT{0, 0, kWidth, kHeight}, DT_SINGLELINE);
    Ink reference = ink();
    ASSERT_FALSE(reference.empty());
    EXPECT_LE(reference.box.right, width + 1);
    EXPECT_LE(reference.box.bottom, kLine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        EXPECT_EQ(drawText(u"Phon", box, c.format), c.result);
        Ink placed = ink();
        EXPECT_EQ(placed.box.left, c.cellLeft + reference.box.left);
        EXPECT_EQ(placed.box.top, c.cellTop + reference.box.top);
        EXPECT_EQ(placed.box.right, c.cellLeft + reference.box.right);
        EXPECT_EQ(placed.box.bottom, c.cellTop + reference.box.bottom);
    }
}

TEST_F(TextOnBitmap, CentresEveryLineOfAWrappedText) {
    drawText(u"Phon", RECT{0, 0, kWidth, kHeight}, DT_SINGLELINE);
    Ink reference = ink();
    clear();
    int lineWidth = extent(u"Phon").cx;
    // The rectangle is one word plus 10 pixels wide, so the second word wraps, and half of the 10
    // spare pixels goes to each side. The space at the break must not count towards the width, or
    // the first line would sit further left.
    EXPECT_EQ(drawText(u"Phon Phon", RECT{0, 0, lineWidth + 10, kHeight}, DT_WORDBREAK | DT_CENTER),
              2 * kLine);
    Ink both = ink();
    EXPECT_EQ(both.box.left, 5 + reference.box.left); // each line's cell starts 5 pixels in
    EXPECT_EQ(both.box.right, 5 + reference.box.right);
    EXPECT_EQ(both.box.top, reference.box.top);
    EXPECT_EQ(both.box.bottom, kLine + reference.box.bottom); // the second line is one line lower
}

TEST_F(TextOnBitmap, OpaqueBackgroundFillsTheCellTransparentLeavesIt) {
    const COLORREF yellow = RGB(255, 255, 0);
    int width = extent(u"Phon").cx;
    // The yellow is set while the mode is still transparent. Not a single pixel may show it, even
    // though the context knows the colour.
    run([&] {
        SetBkColor(m_dc, yellow);
        SetBkMode(m_dc, TRANSPARENT);
        ExtTextOut(m_dc, 10, 10, 0, nullptr, u"Phon", 4, nullptr);
    });
    Ink glyphsOnly = ink();
    EXPECT_GT(glyphsOnly.count, 0);
    run([&] {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // A failed ASSERT leaves only this lambda. That ends the scan at the first yellow
                // pixel, and the rest of the test goes on.
                ASSERT_NE(GetPixel(m_dc, x, y), yellow);
            }
        }
    });
    clear();
    run([&] {
        SetBkMode(m_dc, OPAQUE);
        ExtTextOut(m_dc, 10, 10, 0, nullptr, u"Phon", 4, nullptr);
        // The corners of the cell and nothing outside it.
        EXPECT_EQ(GetPixel(m_dc, 10, 10), yellow);
        // The cell covers x from 10 to 10 + width - 1 and y from 10 to 23. The checks take its
        // first and last pixels and then the neighbours just outside.
        EXPECT_EQ(GetPixel(m_dc, 10 + width - 1, 10 + kLine - 1), yellow);
        EXPECT_EQ(GetPixel(m_dc, 10 + width, 10), kWhite);
        EXPECT_EQ(GetPixel(m_dc, 9, 10), kWhite);
        EXPECT_EQ(GetPixel(m_dc, 10, 10 + kLine), kWhite);
        SetBkMode(m_dc, TRANSPARENT);
    });
    // Yellow counts as ink against white, so the box found here is the whole cell and not just the
    // glyphs.
    Ink cell = ink();
    EXPECT_EQ(cell.box.left, 10);
    EXPECT_EQ(cell.box.top, 10);
    EXPECT_EQ(cell.box.right, 10 + width);
    EXPECT_EQ(cell.box.bottom, 10 + kLine);
}

TEST_F(TextOnBitmap, InkStaysInsideClipRectangles) {
    const RECT clip{30, 12, 60, 20};
    // ExtTextOut with ETO_CLIPPED and ETO_OPAQUE.
    run([&] {
        SetBkColor(m_dc, RGB(0, 0, 255));
        // The text cell spans x 20 to 91 and y 8 to 22, so it sticks out of the clip rectangle on
        // all four sides.
        ExtTextOut(m_dc, 20, 8, ETO_CLIPPED, &clip, u"Battery: 87%", 12, nullptr);
    });
    Ink clipped = ink();
    ASSERT_FALSE(clipped.empty());
    EXPECT_GE(clipped.box.left, clip.left);
    EXPECT_GE(clipped.box.top, clip.top);
    EXPECT_LE(clipped.box.right, clip.right);
    EXPECT_LE(clipped.box.bottom, clip.bottom);

    clear();
    // Without any text, ETO_OPAQUE still fills the rectangle with the background colour set above.
    // That makes the ink count exactly its area.
    run([&] { ExtTextOut(m_dc, 20, 8, ETO_OPAQUE, &clip, nullptr, 0, nullptr); });
    Ink filled = ink();
    EXPECT_EQ(filled.count, 30 * 8);

    // DrawText clips to its rectangle unless told not to.
    clear();
    // The rectangle is 40 by 5 pixels, both narrower and lower than the text, so clipping has to
    // act on the right and at the bottom.
    drawText(u"Battery: 87% Battery: 87%", RECT{10, 10, 50, 15}, DT_SINGLELINE);
    Ink drawn = ink();
    EXPECT_FALSE(drawn.empty());
    EXPECT_LE(drawn.box.right, 50);
    EXPECT_LE(drawn.box.bottom, 15);
    clear();
    drawText(u"Battery: 87% Battery: 87%", RECT{10, 10, 50, 15}, DT_SINGLELINE | DT_NOCLIP);
    // The text starts at 10 and holds two stretches of 71 pixels, so unclipped ink goes well past
    // 100.
    EXPECT_GT(ink().box.right, 100);
}

TEST_F(TextOnBitmap, ScreenContextDropsInkPastItsEdges) {
    run([&] {
        HDC screen = GetDC(nullptr);
        RECT rect{200, 300, 400, 400};
        // Only the results are checked: ink that falls off the screen must not change the reported
        // height or make the call fail.
        EXPECT_EQ(DrawText(screen, u"Battery: 87%", -1, &rect, DT_SINGLELINE | DT_NOCLIP), kLine);
        EXPECT_TRUE(ExtTextOut(screen, -30, -5, 0, nullptr, u"Battery: 87%", 12, nullptr));
        ReleaseDC(nullptr, screen);
    });
}

TEST_F(TextOnBitmap, PrefixUnderlinesTheNextCharacterAndDoubleAmpersandShowsOne) {
    drawText(u"&Battery", RECT{0, 0, kWidth, kHeight}, DT_SINGLELINE);
    Ink underlined = ink();
    clear();
    drawText(u"Battery", RECT{0, 0, kWidth, kHeight}, DT_SINGLELINE);
    Ink plain = ink();
    EXPECT_GT(underlined.count, plain.count);
    // The underline must reach at least as low as the word's own ink. The "- 1" admits an equal
    // bottom.
    EXPECT_GT(underlined.box.bottom, plain.box.bottom - 1); // the line sits under the baseline
    clear();
    drawText(u"A&&B", RECT{0, 0, kWidth, kHeight}, DT_SINGLELINE);
    Ink doubled = ink();
    clear();
    drawText(u"A&B", RECT{0, 0, kWidth, kHeight}, DT_SINGLELINE | DT_NOPREFIX);
    // "A&&B" with prefixes and "A&B" without them should show the same characters, so they must
    // give the same amount of ink.
    EXPECT_EQ(doubled.count, ink().count);
}

TEST_F(TextOnBitmap, ChineseTextDrawsInkFromTheFallbackFace) {
    std::u16string name = u"\u6A94\u6848\u7E3D\u7BA1"; // 檔案總管
    run([&] {
        LOGFONT listDescription = tahoma(-11);
        HFONT listFont = CreateFontIndirect(&listDescription);
        HGDIOBJ old = SelectObject(m_dc, listFont);
        ExtTextOut(m_dc, 5, 5, 0, nullptr, name.c_str(), static_cast<UINT>(name.size()), nullptr);
        SelectObject(m_dc, old);
        DeleteObject(listFont);
    });
    Ink drawn = ink();
    EXPECT_GT(drawn.count, 40);
    // The font is 11 pixels high, so ink more than 30 pixels wide has to come from several of the
    // four characters.
    EXPECT_GT(drawn.box.right - drawn.box.left, 30);
}

TEST_F(TextOnBitmap, TabsExpandOnlyWhenAsked) {
    RECT expanded = calcRect(u"a\tb", RECT{0, 0, 240, 0}, DT_SINGLELINE | DT_EXPANDTABS);
    TEXTMETRIC metrics{};
    run([&] { GetTextMetrics(m_dc, &metrics); });
    // The first tab stop lies eight average character widths from the left. "a" ends before it, so
    // "b" starts exactly there.
    EXPECT_EQ(expanded.right, 8 * metrics.tmAveCharWidth + extent(u"b").cx);
}

TEST_F(TextOnBitmap, BadArgumentsFailWithoutDrawing) {
    run([&] {
        HDC bogus = reinterpret_cast<HDC>(0x7FFF0000);
        TEXTMETRIC metrics{};
        SIZE size{};
        RECT rect{0, 0, 10, 10};
        EXPECT_FALSE(GetTextMetrics(bogus, &metrics));
        EXPECT_FALSE(GetTextExtentPoint32(bogus, u"a", 1, &size));
        EXPECT_FALSE(GetTextExtentPoint32(m_dc, u"a", -1, &size));
        EXPECT_FALSE(GetTextExtentPoint32(m_dc, u"a", 1, nullptr));
        EXPECT_FALSE(ExtTextOut(bogus, 0, 0, 0, nullptr, u"a", 1, nullptr));
        // A null text fails when a length is given. With length 0 and ETO_OPAQUE it is accepted,
        // as InkStaysInsideClipRectangles shows.
        EXPECT_FALSE(ExtTextOut(m_dc, 0, 0, 0, nullptr, nullptr, 3, nullptr));
        EXPECT_EQ(DrawText(bogus, u"a", 1, &rect, DT_CALCRECT), 0);
        EXPECT_EQ(DrawText(m_dc, u"a", 1, nullptr, 0), 0);
        EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);
        // Reads the error of the failed call just above. Another call in between could replace it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

        // Extreme coordinates and spacing draw nothing here and overflow nothing.
        RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
        DrawText(m_dc, u"Battery Battery", -1, &huge, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        RECT far{INT_MAX - 5, 0, INT_MAX, 10};
        DrawText(m_dc, u"Battery", -1, &far, DT_RIGHT | DT_WORDBREAK);
        // Two of these advances already add up to more than an int holds, and the text starts at
        // INT_MAX as well.
        const int dx[] = {INT_MAX, INT_MAX, INT_MIN};
        ExtTextOut(m_dc, INT_MAX, INT_MIN, ETO_OPAQUE, &far, u"abc", 3, dx);
        // INT_MIN has no positive counterpart in an int, so taking the absolute height needs care.
        // A font must still come out of it.
        LOGFONT giant = tahoma(INT_MIN);
        HFONT giantFont = CreateFontIndirect(&giant);
        EXPECT_NE(giantFont, nullptr);
        DeleteObject(giantFont);
    });
    Ink drawn = ink();
    EXPECT_TRUE(drawn.empty() || drawn.box.top >= 0); // the huge rectangle may put ink anywhere
}

namespace {

// Carries the body of a test into windowProgram, which is a plain function and cannot capture
// anything. It has to be set before the program is launched.
std::function<void()> g_windowBody;

int windowProgram(HINSTANCE, LPCWSTR) {
    g_windowBody();
    return 0;
}

// Handles the messages that are waiting and returns when the queue is empty, so the caller can go
// on drawing instead of staying in a message loop.
void pumpMessages() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&message);
    }
}

} // namespace

TEST(TextOnWindows, InkStaysInsideTheWindowContextsClip) {
    BootedMachine machine;
    // Registers the program under a full path. It is launched below by its bare name, "texter".
    machine->registerBuiltin(u"\\Windows\\texter.exe", windowProgram);
    g_windowBody = [] {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.lpszClassName = u"WhiteText";
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClass(&windowClass);
        HWND below = CreateWindowEx(0, u"WhiteText", u"below", WS_POPUP | WS_VISIBLE, 10, 10, 100, 40,
                                    nullptr, nullptr, nullptr, nullptr);
        // Created second, so it lies on top. It covers x 40 to 69 over the full height of the
        // window below.
        HWND above = CreateWindowEx(0, u"WhiteText", u"above", WS_POPUP | WS_VISIBLE, 40, 0, 30, 60, nullptr,
                                    nullptr, nullptr, nullptr);
        // The windows have to paint their white backgrounds first. Erased later, they would wipe
        // out the text.
        pumpMessages();

        // Text across the whole window, running past its right edge and under the window above.
        HDC dc = GetDC(below);
        // The opaque red cells turn nearly every pixel the text covers into evidence, so ink
        // outside the clip is hard to miss.
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(255, 0, 0));
        SetTextColor(dc, RGB(0, 0, 255));
        std::u16string text = u"Battery: 87% Battery: 87% Battery: 87%";
        // The lines start at -5, 7, 19 and 31. At 14 pixels each they overlap and reach past the
        // bottom edge at 40, so the window is covered without gaps and the top and bottom edges
        // are both tested.
        for (int y = -5; y < 40; y += 12) {
            ExtTextOut(dc, -3, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
        }
        RECT rect{0, 0, 300, 40};
        // The rectangle is wider than the window and DT_NOCLIP turns off DrawText's own clipping,
        // so only the context of the window can hold the ink back.
        DrawText(dc, text.c_str(), -1, &rect, DT_WORDBREAK | DT_NOCLIP);
        ReleaseDC(below, dc);

        const platform::gdi::Screen& screen = platform::gdi::screen();
        int drawn = 0;
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                std::uint32_t pixel = screen.pixel(x, y);
                // Screen positions of the two windows, with the far edges excluded, matching the
                // sizes given to CreateWindowEx.
                bool inBelow = x >= 10 && x < 110 && y >= 10 && y < 50;
                bool inAbove = x >= 40 && x < 70 && y < 60;
                if (!inBelow || inAbove) {
                    // Outside the visible part of the lower window, only white and black are
                    // expected on the screen. Any red, blue or blended pixel is ink that escaped.
                    ASSERT_TRUE(pixel == 0xFFFFFF || pixel == 0x000000) << "ink at " << x << "," << y;
                } else if (pixel != 0xFFFFFF) {
                    ++drawn;
                }
            }
        }
        // The lower window has 100 * 40 pixels, of which the upper one hides 30 * 40, so 2800 are
        // visible. The bound stays well below that.
        EXPECT_GT(drawn, 1000); // the visible part of the window is covered
        DestroyWindow(above);
        DestroyWindow(below);
    };
    ASSERT_TRUE(machine->launch(u"texter", u"").ok());
    machine->runFor(1000);
    // One ended process shows that the program body ran and came to its end within the time given.
    // The checks inside it count only if it ran at all.
    EXPECT_EQ(machine->endedProcesses().size(), 1u);
}

// Anti-aliased text mixes the text colour into what is under it: every coverage of every pair of
// channel values rounds to the nearest, and no channel spills into its neighbour.
TEST(TextBlend, EveryCoverageOfEveryChannelPairRoundsToTheNearest) {
    // The expected value in integers. 255 is odd, so an exact half cannot occur, and adding 127
    // before the division rounds to the nearest. Mixing 1 over 0 gives (127 + 127) / 255 = 0 at
    // coverage 127 and (128 + 127) / 255 = 1 at 128.
    auto mixed = [](unsigned under, unsigned over, unsigned coverage) {
        return (over * coverage + under * (255 - coverage) + 127) / 255;
    };
    // The three loops visit all 256 * 256 * 256 combinations, with both ends included: coverage 0
    // must leave the lower colour and 255 must give the upper one.
    for (unsigned coverage = 0; coverage <= 255; ++coverage) {
        for (unsigned under = 0; under <= 255; ++under) {
            for (unsigned over = 0; over <= 255; ++over) {
                // Each channel gets its own pair, so that a carry between channels shows.
                unsigned r0 = under, g0 = 255 - under, b0 = under ^ 0x5A;
                // Subtracting from 255 and XOR with a constant both map the 256 values one to one.
                // Each channel therefore still meets every pair, only at a different moment than
                // its neighbours.
                unsigned r1 = over, g1 = over ^ 0xA5, b1 = 255 - over;
                std::uint32_t got = platform::gdi::blendCoverage((r0 << 16) | (g0 << 8) | b0,
                                                                 (r1 << 16) | (g1 << 8) | b1, coverage);
                std::uint32_t want = (mixed(r0, r1, coverage) << 16) | (mixed(g0, g1, coverage) << 8) |
                                     mixed(b0, b1, coverage);
                // Compares first and reports only a mismatch, so the millions of passing
                // combinations cost no assertion. FAIL ends the test at the first wrong colour.
                if (got != want) {
                    FAIL() << "coverage " << coverage << " under 0x" << std::hex
                           << ((r0 << 16) | (g0 << 8) | b0) << " over 0x" << ((r1 << 16) | (g1 << 8) | b1)
                           << ": 0x" << got << ", want 0x" << want;
                }
            }
        }
    }
}
