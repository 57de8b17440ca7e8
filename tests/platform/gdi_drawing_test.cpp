// Drawing into bitmaps, checked pixel by pixel: lines, pens, rectangles, fills, blits and their
// raster operations, transparent blits, icons, image lists and the handles of graphics objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/platform.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

/// A memory context with a 32-bit bitmap, filled white.
class Canvas {
  public:
    Canvas(int width, int height) : m_width(width), m_height(height) {
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateBitmap(width, height, 1, 32, nullptr);
        m_previous = SelectObject(m_dc, m_bitmap);
        fill(kWhite);
    }
    ~Canvas() {
        SelectObject(m_dc, m_previous);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }
    COLORREF at(int x, int y) const { return GetPixel(m_dc, x, y); }
    void fill(COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        RECT all{0, 0, m_width, m_height};
        FillRect(m_dc, &all, brush);
        DeleteObject(brush);
    }
    /// The row as text: one character per pixel, from a legend of colours ('?' for others).
    std::string row(int y, int from = 0, int to = -1) const {
        std::string out;
        for (int x = from; x < (to < 0 ? m_width : to); ++x) {
            COLORREF c = at(x, y);
            out.push_back(c == kWhite   ? '.'
                          : c == kBlack ? '#'
                          : c == kRed   ? 'r'
                          : c == kBlue  ? 'b'
                          : c == kGreen ? 'g'
                                        : '?');
        }
        return out;
    }
    std::string column(int x, int from, int to) const {
        std::string out;
        for (int y = from; y < to; ++y) {
            out.push_back(at(x, y) == kWhite ? '.' : '#');
        }
        return out;
    }

  private:
    int m_width;
    int m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_previous;
};

/// A 32-bit bitmap from rows of characters: '.' white, '#' black, 'r' red, 'b' blue, 'g' green.
HBITMAP bitmapFrom(const std::vector<std::string>& rows) {
    int width = static_cast<int>(rows[0].size());
    std::vector<std::uint32_t> pixels;
    for (const std::string& row : rows) {
        for (char c : row) {
            pixels.push_back(c == '.'   ? 0xFFFFFF
                             : c == 'r' ? 0xFF0000
                             : c == 'b' ? 0x0000FF
                             : c == 'g' ? 0x00FF00
                                        : 0);
        }
    }
    return CreateBitmap(width, static_cast<int>(rows.size()), 1, 32, pixels.data());
}

/// A monochrome bitmap from rows: '1' white (set bit), '0' black.
HBITMAP maskFrom(const std::vector<std::string>& rows) {
    int width = static_cast<int>(rows[0].size());
    int stride = (width + 15) / 16 * 2;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * rows.size(), 0);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < width; ++x) {
            if (rows[y][static_cast<std::size_t>(x)] == '1') {
                bits[y * stride + static_cast<std::size_t>(x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return CreateBitmap(width, static_cast<int>(rows.size()), 1, 1, bits.data());
}

TEST(GdiDrawingTest, LinesDrawTheStartPointButNotTheEndPoint) {
    Canvas canvas(12, 12);
    MoveToEx(canvas.dc(), 2, 1, nullptr);
    LineTo(canvas.dc(), 8, 1);
    EXPECT_EQ(canvas.row(1), "..######....");
    POINT position{};
    MoveToEx(canvas.dc(), 0, 0, &position);
    EXPECT_EQ(position.x, 8);
    EXPECT_EQ(position.y, 1);

    // A diagonal: one pixel per step, from 2,3 up to but not including 6,7.
    MoveToEx(canvas.dc(), 2, 3, nullptr);
    LineTo(canvas.dc(), 6, 7);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(canvas.at(2 + i, 3 + i), kBlack) << i;
    }
    EXPECT_EQ(canvas.at(6, 7), kWhite);

    // A polyline draws each corner once and leaves out only its last point.
    Canvas corner(8, 8);
    POINT points[] = {{1, 1}, {5, 1}, {5, 5}};
    ASSERT_TRUE(Polyline(corner.dc(), points, 3));
    EXPECT_EQ(corner.row(1), ".#####..");
    EXPECT_EQ(corner.column(5, 0, 7), ".####..");
    EXPECT_FALSE(Polyline(corner.dc(), points, 1));
}

TEST(GdiDrawingTest, PensHaveTheirColourWidthAndDashPattern) {
    Canvas canvas(30, 12);
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(canvas.dc(), red);
    MoveToEx(canvas.dc(), 0, 0, nullptr);
    LineTo(canvas.dc(), 4, 0);
    EXPECT_EQ(canvas.row(0, 0, 6), "rrrr..");

    // Dashes: 6 on, 3 off. In the opaque mode the gaps take the background colour.
    HPEN dash = CreatePen(PS_DASH, 1, kBlack);
    SelectObject(canvas.dc(), dash);
    SetBkColor(canvas.dc(), kBlue);
    MoveToEx(canvas.dc(), 0, 2, nullptr);
    LineTo(canvas.dc(), 20, 2);
    EXPECT_EQ(canvas.row(2, 0, 21), "######bbb######bbb##.");
    SetBkMode(canvas.dc(), TRANSPARENT);
    MoveToEx(canvas.dc(), 0, 4, nullptr);
    LineTo(canvas.dc(), 20, 4);
    EXPECT_EQ(canvas.row(4, 0, 21), "######...######...##.");

    // A pen 3 wide draws three rows centred on the line.
    HPEN wide = CreatePen(PS_SOLID, 3, kBlack);
    SelectObject(canvas.dc(), wide);
    MoveToEx(canvas.dc(), 2, 8, nullptr);
    LineTo(canvas.dc(), 6, 8);
    EXPECT_EQ(canvas.column(3, 6, 11), ".###.");
    EXPECT_EQ(canvas.row(8, 0, 9), ".######..");

    // The null pen draws nothing.
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    MoveToEx(canvas.dc(), 0, 11, nullptr);
    LineTo(canvas.dc(), 20, 11);
    EXPECT_EQ(canvas.row(11, 0, 21), std::string(21, '.'));

    SelectObject(canvas.dc(), old);
    for (HPEN pen : {red, dash, wide}) {
        EXPECT_TRUE(DeleteObject(pen));
    }
    EXPECT_EQ(CreatePen(42, 1, 0), nullptr);
}

// Level and upright lines in either direction, thin and wide, and running off the bitmap: each
// point from the start up to (not including) the end gets a square of the pen's width centred
// on it, and nothing else is drawn.
TEST(GdiDrawingTest, LevelAndUprightLinesCoverTheSquaresOfTheirPointsInEitherDirection) {
    struct Line {
        POINT from;
        POINT to;
        int width;
    };
    const Line lines[] = {
        {{2, 5}, {9, 5}, 1},  {{9, 5}, {2, 5}, 1},   {{4, 1}, {4, 10}, 1}, {{4, 10}, {4, 1}, 1},
        {{2, 5}, {9, 5}, 3},  {{9, 5}, {2, 5}, 3},   {{4, 1}, {4, 10}, 2}, {{4, 10}, {4, 1}, 4},
        {{-5, 0}, {6, 0}, 3}, {{11, 3}, {20, 3}, 1}, {{6, 6}, {6, 6}, 3},  {{0, 11}, {0, -4}, 1},
    };
    for (const Line& line : lines) {
        Canvas canvas(12, 12);
        HPEN pen = CreatePen(PS_SOLID, line.width, kBlack);
        HGDIOBJ old = SelectObject(canvas.dc(), pen);
        MoveToEx(canvas.dc(), line.from.x, line.from.y, nullptr);
        LineTo(canvas.dc(), line.to.x, line.to.y);
        SelectObject(canvas.dc(), old);
        DeleteObject(pen);

        std::vector<bool> inked(12 * 12, false);
        int stepX = line.to.x > line.from.x ? 1 : line.to.x < line.from.x ? -1 : 0;
        int stepY = line.to.y > line.from.y ? 1 : line.to.y < line.from.y ? -1 : 0;
        int from = -(line.width / 2);
        for (POINT p = line.from; p.x != line.to.x || p.y != line.to.y; p.x += stepX, p.y += stepY) {
            for (int y = p.y + from; y < p.y + from + line.width; ++y) {
                for (int x = p.x + from; x < p.x + from + line.width; ++x) {
                    if (x >= 0 && x < 12 && y >= 0 && y < 12) {
                        inked[static_cast<std::size_t>(y * 12 + x)] = true;
                    }
                }
            }
        }
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                ASSERT_EQ(canvas.at(x, y), inked[static_cast<std::size_t>(y * 12 + x)] ? kBlack : kWhite)
                    << "line " << line.from.x << "," << line.from.y << " to " << line.to.x << "," << line.to.y
                    << " width " << line.width << ", pixel " << x << "," << y;
            }
        }
    }
}

TEST(GdiDrawingTest, RectangleOutlinesWithThePenFillsWithTheBrushAndExcludesRightAndBottom) {
    Canvas canvas(10, 8);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(canvas.dc(), red);
    ASSERT_TRUE(Rectangle(canvas.dc(), 1, 1, 6, 5));
    EXPECT_EQ(canvas.row(0, 0, 8), "........");
    EXPECT_EQ(canvas.row(1, 0, 8), ".#####..");
    EXPECT_EQ(canvas.row(2, 0, 8), ".#rrr#..");
    EXPECT_EQ(canvas.row(3, 0, 8), ".#rrr#..");
    EXPECT_EQ(canvas.row(4, 0, 8), ".#####..");
    EXPECT_EQ(canvas.row(5, 0, 8), "........");

    // With the null pen the filled rectangle is a pixel smaller each way.
    canvas.fill(kWhite);
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    Rectangle(canvas.dc(), 1, 1, 6, 5);
    EXPECT_EQ(canvas.row(1, 0, 8), ".rrrr...");
    EXPECT_EQ(canvas.row(3, 0, 8), ".rrrr...");
    EXPECT_EQ(canvas.row(4, 0, 8), "........");

    // The null brush leaves the inside alone.
    canvas.fill(kBlue);
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    Rectangle(canvas.dc(), 0, 0, 4, 3);
    EXPECT_EQ(canvas.row(1, 0, 5), "#bb#b");
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(red));
}

TEST(GdiDrawingTest, FillsTakeCreatedStockAndSystemColourBrushes) {
    Canvas canvas(8, 4);
    RECT left{0, 0, 2, 4};
    RECT middle{2, 0, 4, 4};
    RECT right{4, 0, 6, 4};
    RECT last{6, 0, 8, 4};
    HBRUSH blue = CreateSolidBrush(kBlue);
    EXPECT_EQ(FillRect(canvas.dc(), &left, blue), 1);
    EXPECT_EQ(FillRect(canvas.dc(), &middle, GetSysColorBrush(COLOR_INFOBK)), 1);
    // A class brush may be a system colour index plus one.
    EXPECT_EQ(FillRect(canvas.dc(), &right, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1)), 1);
    EXPECT_EQ(FillRect(canvas.dc(), &last, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))), 1);
    EXPECT_EQ(canvas.at(1, 3), kBlue);
    EXPECT_EQ(canvas.at(2, 0), GetSysColor(COLOR_INFOBK));
    EXPECT_EQ(canvas.at(5, 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(canvas.at(7, 0), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_INFOTEXT), kBlack);
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), kWhite);

    // Outside the bitmap nothing is drawn and nothing is read.
    EXPECT_EQ(SetPixel(canvas.dc(), 8, 0, kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(canvas.dc(), -1, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(canvas.dc(), 3, 3, kRed), kRed);

    // PatBlt paints with the selected brush.
    SelectObject(canvas.dc(), blue);
    ASSERT_TRUE(PatBlt(canvas.dc(), 0, 0, 8, 1, PATCOPY));
    EXPECT_EQ(canvas.row(0), "bbbbbbbb");
    ASSERT_TRUE(PatBlt(canvas.dc(), 0, 0, 2, 1, DSTINVERT));
    EXPECT_EQ(canvas.at(0, 0), RGB(255, 255, 0));
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(blue);
}

TEST(GdiDrawingTest, BlitsCombineSourceAndDestinationByTheirRasterOperation) {
    struct Case {
        DWORD rop;
        COLORREF expected;
    };
    // Destination 0x0F0F0F (as COLORREF) and source 0x3355AA give each operation's result.
    const COLORREF destination = RGB(0x0F, 0x0F, 0x0F);
    const COLORREF source = RGB(0xAA, 0x55, 0x33);
    const Case cases[] = {
        {SRCCOPY, source},
        {SRCAND, RGB(0x0A, 0x05, 0x03)},
        {SRCPAINT, RGB(0xAF, 0x5F, 0x3F)},
        {SRCINVERT, RGB(0xA5, 0x5A, 0x3C)},
        {BLACKNESS, kBlack},
        {WHITENESS, kWhite},
    };
    Canvas from(2, 2);
    from.fill(source);
    for (const Case& c : cases) {
        Canvas to(4, 4);
        to.fill(destination);
        ASSERT_TRUE(BitBlt(to.dc(), 1, 1, 2, 2, from.dc(), 0, 0, c.rop)) << std::hex << c.rop;
        EXPECT_EQ(to.at(1, 1), c.expected) << std::hex << c.rop;
        EXPECT_EQ(to.at(2, 2), c.expected) << std::hex << c.rop;
        EXPECT_EQ(to.at(3, 3), destination) << std::hex << c.rop;
        EXPECT_EQ(to.at(0, 0), destination) << std::hex << c.rop;
    }
    Canvas to(2, 2);
    EXPECT_FALSE(BitBlt(to.dc(), 0, 0, 2, 2, from.dc(), 0, 0, 0x00123456));
    EXPECT_FALSE(BitBlt(to.dc(), 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
}

TEST(GdiDrawingTest, StretchingAndScrollingWithinOneBitmap) {
    HBITMAP picture = bitmapFrom({"rb", "g#"});
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, picture);
    Canvas canvas(8, 8);
    ASSERT_TRUE(StretchBlt(canvas.dc(), 0, 0, 4, 4, source, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(canvas.row(0, 0, 5), "rrbb.");
    EXPECT_EQ(canvas.row(1, 0, 5), "rrbb.");
    EXPECT_EQ(canvas.row(2, 0, 5), "gg##.");
    EXPECT_EQ(canvas.row(4, 0, 5), ".....");

    // A blit onto an overlapping part of the same bitmap reads what was there before.
    ASSERT_TRUE(BitBlt(canvas.dc(), 1, 0, 4, 4, canvas.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(canvas.row(0, 0, 6), "rrrbb.");
    EXPECT_EQ(canvas.row(3, 0, 6), "ggg##.");

    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(picture);
}

TEST(GdiDrawingTest, MonochromeAndColourConvertThroughTheContextColours) {
    // Colour to monochrome: the source's background colour becomes white, all else black.
    HBITMAP picture = bitmapFrom({"rbr"});
    HDC colorDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldColor = SelectObject(colorDc, picture);
    SetBkColor(colorDc, kRed);
    HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldMono = SelectObject(monoDc, mono);
    ASSERT_TRUE(BitBlt(monoDc, 0, 0, 3, 1, colorDc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(monoDc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(monoDc, 1, 0), kBlack);
    EXPECT_EQ(GetPixel(monoDc, 2, 0), kWhite);
    EXPECT_EQ(GetDeviceCaps(monoDc, BITSPIXEL), 1);

    // Monochrome to colour: black takes the text colour, white the background colour.
    Canvas canvas(3, 1);
    SetTextColor(canvas.dc(), kGreen);
    SetBkColor(canvas.dc(), kBlue);
    ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 3, 1, monoDc, 0, 0, SRCCOPY));
    EXPECT_EQ(canvas.row(0), "bgb");

    // A fresh memory context holds a 1 x 1 monochrome bitmap, so a bitmap made compatible with it
    // is monochrome too.
    HDC fresh = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(fresh, BITSPIXEL), 1);
    EXPECT_EQ(GetDeviceCaps(fresh, HORZRES), 1);
    EXPECT_EQ(GetDeviceCaps(fresh, LOGPIXELSX), 96);
    HBITMAP compatible = CreateCompatibleBitmap(fresh, 5, 5);
    BITMAP info{};
    ASSERT_EQ(GetObject(compatible, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmWidthBytes, 2);
    EXPECT_TRUE(DeleteDC(fresh));

    SelectObject(colorDc, oldColor);
    SelectObject(monoDc, oldMono);
    DeleteDC(colorDc);
    DeleteDC(monoDc);
    for (HBITMAP b : {picture, mono, compatible}) {
        EXPECT_TRUE(DeleteObject(b));
    }
}

TEST(GdiDrawingTest, TransparentBlitsLeaveOutTheKeyColour) {
    HBITMAP picture = bitmapFrom({"grg", "rrr"});
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, picture);
    Canvas canvas(6, 4);
    canvas.fill(kBlue);
    ASSERT_TRUE(TransparentBlt(canvas.dc(), 0, 0, 3, 2, source, 0, 0, 3, 2, kGreen));
    EXPECT_EQ(canvas.row(0), "brbbbb");
    EXPECT_EQ(canvas.row(1), "rrrbbb");
    // TransparentImage takes a bitmap as well as a context, and stretches.
    SelectObject(source, old);
    ASSERT_TRUE(TransparentImage(canvas.dc(), 0, 2, 6, 2, picture, 0, 0, 3, 1, kGreen));
    EXPECT_EQ(canvas.row(2), "bbrrbb");
    EXPECT_EQ(canvas.row(3), "bbrrbb");
    EXPECT_FALSE(
        TransparentImage(canvas.dc(), 0, 0, 1, 1, reinterpret_cast<HANDLE>(0x1234560), 0, 0, 1, 1, 0));
    DeleteDC(source);
    DeleteObject(picture);
}

// A picture drawn at its own size from a part of a strip (as digits are), with the part reaching
// past the picture's edges and the destination past the bitmap's: each pixel comes from the
// matching point of the picture when the picture has it and it is not the key colour.
TEST(GdiDrawingTest, TransparentImageAtItsOwnSizeCopiesWhatThePictureHasOfThePart) {
    const std::vector<std::string> strip = {"rgbr#g", "g#rrbg", "brg#rb"};
    HBITMAP picture = bitmapFrom(strip);
    struct Case {
        int x, y, width, height, sourceX, sourceY;
    };
    const Case cases[] = {{1, 1, 3, 2, 0, 0}, {2, 0, 3, 3, 3, 0},   {0, 1, 4, 3, -2, -1},
                          {5, 2, 4, 3, 4, 1}, {-2, -1, 5, 3, 1, 0}, {1, 1, 2, 2, 6, 0}};
    for (const Case& c : cases) {
        Canvas canvas(7, 5);
        ASSERT_TRUE(TransparentImage(canvas.dc(), c.x, c.y, c.width, c.height, picture, c.sourceX, c.sourceY,
                                     c.width, c.height, kGreen));
        std::vector<std::string> want(5, std::string(7, '.'));
        for (int v = 0; v < c.height; ++v) {
            for (int u = 0; u < c.width; ++u) {
                int sx = c.sourceX + u, sy = c.sourceY + v, dx = c.x + u, dy = c.y + v;
                if (sx < 0 || sy < 0 || sx >= 6 || sy >= 3 || dx < 0 || dy < 0 || dx >= 7 || dy >= 5) {
                    continue;
                }
                char source = strip[static_cast<std::size_t>(sy)][static_cast<std::size_t>(sx)];
                if (source != 'g') {
                    want[static_cast<std::size_t>(dy)][static_cast<std::size_t>(dx)] = source;
                }
            }
        }
        for (int y = 0; y < 5; ++y) {
            EXPECT_EQ(canvas.row(y), want[static_cast<std::size_t>(y)])
                << "part at " << c.sourceX << "," << c.sourceY << " drawn at " << c.x << "," << c.y
                << ", row " << y;
        }
    }
    DeleteObject(picture);
}

class GdiIconTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A 4 x 4 icon: a red square with transparent corners.
        mask = maskFrom({"1001", "0000", "0000", "1001"});
        color = bitmapFrom({"#rr#", "rrrr", "rrrr", "#rr#"});
        ICONINFO info{TRUE, 0, 0, mask, color};
        icon = CreateIconIndirect(&info);
        ASSERT_NE(icon, nullptr);
    }
    void TearDown() override {
        DestroyIcon(icon);
        DeleteObject(mask);
        DeleteObject(color);
    }
    HBITMAP mask = nullptr;
    HBITMAP color = nullptr;
    HICON icon = nullptr;
};

TEST_F(GdiIconTest, IconsShowTheBackgroundThroughTheirMaskAtAnySize) {
    Canvas canvas(12, 12);
    canvas.fill(kBlue);
    ASSERT_TRUE(DrawIcon(canvas.dc(), 0, 0, icon));
    EXPECT_EQ(canvas.row(0, 0, 5), "brrbb");
    EXPECT_EQ(canvas.row(1, 0, 5), "rrrrb");
    EXPECT_EQ(canvas.row(3, 0, 5), "brrbb");

    // Cut by the bitmap's edges on either side, it shows the part that lies on the bitmap.
    canvas.fill(kBlue);
    ASSERT_TRUE(DrawIcon(canvas.dc(), -1, 0, icon));
    ASSERT_TRUE(DrawIcon(canvas.dc(), 9, 0, icon));
    EXPECT_EQ(canvas.row(0), "rrbbbbbbbbrr");
    EXPECT_EQ(canvas.row(1), "rrrbbbbbbrrr");

    // Stretched to 8 x 8: each pixel of the icon becomes 2 x 2.
    canvas.fill(kBlue);
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 2, 2, icon, 8, 8, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(canvas.row(2, 0, 11), "bbbbrrrrbbb");
    EXPECT_EQ(canvas.row(3, 0, 11), "bbbbrrrrbbb");
    EXPECT_EQ(canvas.row(4, 0, 11), "bbrrrrrrrrb");
    EXPECT_EQ(canvas.row(10, 0, 11), "bbbbbbbbbbb");

    // The mask alone blackens the opaque part.
    canvas.fill(kBlue);
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_MASK));
    EXPECT_EQ(canvas.row(0, 0, 4), "b##b");
}

TEST_F(GdiIconTest, IconInfoGivesCopiesAndADestroyedIconIsGone) {
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP maskInfo{};
    BITMAP colorInfo{};
    ASSERT_TRUE(GetObject(info.hbmMask, sizeof maskInfo, &maskInfo));
    ASSERT_TRUE(GetObject(info.hbmColor, sizeof colorInfo, &colorInfo));
    EXPECT_EQ(maskInfo.bmBitsPixel, 1);
    EXPECT_EQ(colorInfo.bmBitsPixel, 32);
    EXPECT_EQ(colorInfo.bmWidth, 4);
    EXPECT_NE(info.hbmColor, color);
    EXPECT_TRUE(DeleteObject(info.hbmMask));
    EXPECT_TRUE(DeleteObject(info.hbmColor));

    // Deleted bitmaps make no icon.
    EXPECT_EQ(CreateIconIndirect(&info), nullptr);
    ASSERT_TRUE(DestroyIcon(icon));
    Canvas canvas(4, 4);
    EXPECT_FALSE(DrawIcon(canvas.dc(), 0, 0, icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(canvas.row(0), "....");
    EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
}

TEST_F(GdiIconTest, ImageListsDrawTheirImagesThroughTheirMasks) {
    HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR32 | ILC_MASK, 4, 4);
    ASSERT_NE(list, nullptr);
    // A strip of two 2 x 2 images; green is the mask colour.
    HBITMAP strip = bitmapFrom({"grbb", "rgbg"});
    EXPECT_EQ(ImageList_AddMasked(list, strip, kGreen), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    EXPECT_EQ(ImageList_AddIcon(list, icon), 2);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &width, &height));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);

    Canvas canvas(8, 2);
    canvas.fill(kWhite);
    ASSERT_TRUE(ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_TRANSPARENT));
    ASSERT_TRUE(ImageList_Draw(list, 1, canvas.dc(), 2, 0, ILD_NORMAL));
    ASSERT_TRUE(ImageList_Draw(list, 2, canvas.dc(), 4, 0, ILD_TRANSPARENT));
    EXPECT_EQ(canvas.row(0), ".rbb.r..");
    EXPECT_EQ(canvas.row(1), "r.b.rr..");

    // The icon made of an image draws the same.
    HICON fromList = ImageList_GetIcon(list, 0, ILD_NORMAL);
    ASSERT_NE(fromList, nullptr);
    canvas.fill(kBlue);
    DrawIcon(canvas.dc(), 0, 0, fromList);
    EXPECT_EQ(canvas.row(0, 0, 2), "br");
    DestroyIcon(fromList);

    ASSERT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    EXPECT_FALSE(ImageList_Draw(list, 2, canvas.dc(), 0, 0, ILD_NORMAL));
    EXPECT_EQ(ImageList_ReplaceIcon(list, 5, icon), -1);
    ASSERT_TRUE(ImageList_Remove(list, -1));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    ASSERT_TRUE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), -1);
    DeleteObject(strip);
}

TEST(GdiHandleTest, StaleForgedAndWrongKindHandlesFailCleanly) {
    Canvas canvas(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    ASSERT_TRUE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(canvas.dc(), pen), nullptr);
    EXPECT_FALSE(DeleteObject(pen));
    // A new pen in the same slot gets a new handle; the old one stays dead.
    HPEN again = CreatePen(PS_SOLID, 1, kRed);
    EXPECT_NE(again, pen);
    EXPECT_EQ(SelectObject(canvas.dc(), pen), nullptr);

    const auto forged = reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(0x77770004));
    EXPECT_EQ(SelectObject(canvas.dc(), forged), nullptr);
    EXPECT_FALSE(DeleteObject(forged));
    EXPECT_EQ(GetObject(forged, 0, nullptr), 0);
    EXPECT_EQ(SetPixel(reinterpret_cast<HDC>(forged), 0, 0, 0), CLR_INVALID);
    EXPECT_FALSE(LineTo(reinterpret_cast<HDC>(forged), 1, 1));
    EXPECT_FALSE(BitBlt(reinterpret_cast<HDC>(forged), 0, 0, 1, 1, canvas.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(GetTextColor(reinterpret_cast<HDC>(forged)), CLR_INVALID);

    // A handle of one kind is not taken for another.
    EXPECT_EQ(SetPixel(reinterpret_cast<HDC>(again), 0, 0, 0), CLR_INVALID);
    EXPECT_EQ(FillRect(canvas.dc(), nullptr, reinterpret_cast<HBRUSH>(canvas.dc())), 0);
    RECT all{0, 0, 4, 4};
    EXPECT_EQ(FillRect(canvas.dc(), &all, reinterpret_cast<HBRUSH>(again)), 0);
    EXPECT_FALSE(DeleteObject(canvas.dc()));
    EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(again)));

    // Stock objects are never deleted; selected objects are kept until selected out.
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_FALSE(DeleteObject(GetStockObject(SYSTEM_FONT)));
    EXPECT_FALSE(DeleteObject(GetSysColorBrush(COLOR_WINDOW)));
    EXPECT_EQ(GetStockObject(9), nullptr);
    SelectObject(canvas.dc(), again);
    EXPECT_FALSE(DeleteObject(again));
    EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(BLACK_PEN)), again);
    EXPECT_TRUE(DeleteObject(again));
    EXPECT_FALSE(DeleteObject(canvas.bitmap()));

    // GetObject describes stock and created pens and brushes alike.
    LOGPEN penInfo{};
    ASSERT_EQ(GetObject(GetStockObject(WHITE_PEN), sizeof penInfo, &penInfo),
              static_cast<int>(sizeof penInfo));
    EXPECT_EQ(penInfo.lopnColor, kWhite);
    EXPECT_EQ(penInfo.lopnStyle, static_cast<UINT>(PS_SOLID));
    LOGBRUSH brush{};
    ASSERT_EQ(GetObject(GetStockObject(NULL_BRUSH), sizeof brush, &brush), static_cast<int>(sizeof brush));
    EXPECT_EQ(brush.lbStyle, static_cast<UINT>(BS_NULL));
    ASSERT_EQ(GetObject(GetSysColorBrush(COLOR_INFOBK), sizeof brush, &brush),
              static_cast<int>(sizeof brush));
    EXPECT_EQ(brush.lbColor, GetSysColor(COLOR_INFOBK));
    EXPECT_EQ(GetObject(GetStockObject(BLACK_BRUSH), 2, &brush), 0);

    // A bitmap is selected into one memory context at a time.
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, canvas.bitmap()), nullptr);
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_FALSE(DeleteDC(other));
}

} // namespace
