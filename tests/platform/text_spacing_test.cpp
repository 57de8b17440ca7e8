// Letter spacing and weight of drawn text at the dialog font size: the gaps between the letters of
// a word follow the face's design, and bold text is drawn heavier than regular text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/booted_machine.h"

using testing_support::BootedMachine;

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 160;
constexpr LONG kDialogHeight = -11; // 8 points, the dialogs' font
constexpr int kScale = 10;          // the reference size is ten times larger

LOGFONT tahoma(LONG height, LONG weight) {
    LOGFONT font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfQuality = CLEARTYPE_QUALITY;
    std::u16string name = u"Tahoma";
    std::copy(name.begin(), name.end(), font.lfFaceName);
    return font;
}

/// A white bitmap to draw words on, in a booted machine.
class WordsOnBitmap : public testing::Test {
  protected:
    static void SetUpTestSuite() { s_machine = std::make_unique<BootedMachine>(); }
    static void TearDownTestSuite() { s_machine.reset(); }

    void SetUp() override {
        run([&] {
            HDC screen = GetDC(nullptr);
            m_dc = CreateCompatibleDC(screen);
            m_bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
            ReleaseDC(nullptr, screen);
            m_oldBitmap = SelectObject(m_dc, m_bitmap);
            SetBkMode(m_dc, TRANSPARENT);
            SetTextColor(m_dc, RGB(0, 0, 0));
        });
    }
    void TearDown() override {
        run([&] {
            SelectObject(m_dc, m_oldBitmap);
            DeleteObject(m_bitmap);
            DeleteDC(m_dc);
        });
    }

    void run(const std::function<void()>& work) { (*s_machine)->execute(work); }

    /// The ink per column of text drawn at (0, 0) (255 less the red level, summed down the
    /// column), read over the part of the bitmap a font of that height can reach.
    std::vector<long> draw(std::u16string_view text, LONG height, LONG weight) {
        int rows = std::min<int>(kHeight, static_cast<int>(-height) * 3 / 2);
        int columns =
            std::min<int>(kWidth, static_cast<int>(-height) * static_cast<int>(text.size()) * 3 / 2);
        std::vector<long> ink(columns, 0);
        run([&] {
            RECT all{0, 0, kWidth, kHeight};
            FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            LOGFONT logFont = tahoma(height, weight);
            HFONT font = CreateFontIndirect(&logFont);
            HGDIOBJ old = SelectObject(m_dc, font);
            ExtTextOut(m_dc, 0, 0, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
            SelectObject(m_dc, old);
            DeleteObject(font);
            for (int x = 0; x < columns; ++x) {
                for (int y = 0; y < rows; ++y) {
                    ink[x] += 255 - GetRValue(GetPixel(m_dc, x, y));
                }
            }
        });
        return ink;
    }

    static long total(const std::vector<long>& ink) { return std::accumulate(ink.begin(), ink.end(), 0L); }

    /// Where the centre of each letter of a word drawn whole lies, in pixels from the start: the
    /// centre of the ink each letter adds to the letters before it.
    std::vector<double> letterCentres(std::u16string_view word, LONG height, LONG weight) {
        std::vector<double> centres;
        std::vector<long> before(kWidth, 0);
        for (std::size_t i = 0; i < word.size(); ++i) {
            std::vector<long> after = draw(word.substr(0, i + 1), height, weight);
            double moment = 0;
            double mass = 0;
            for (std::size_t x = 0; x < after.size(); ++x) {
                double added = std::max(0L, after[x] - (x < before.size() ? before[x] : 0));
                moment += added * static_cast<double>(x);
                mass += added;
            }
            centres.push_back(mass > 0 ? moment / mass : 0);
            before = std::move(after);
        }
        return centres;
    }

    static std::unique_ptr<BootedMachine> s_machine;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
};

std::unique_ptr<BootedMachine> WordsOnBitmap::s_machine;

} // namespace

// Each letter of a word at the dialog size stands from the one before it as the face's design
// has it, which the same word drawn ten times larger shows, to within a pixel: no letter pair is
// pushed apart or squeezed together by fitting single glyphs to the pixel grid.
TEST_F(WordsOnBitmap, LettersOfAWordStandAtTheirDesignedDistances) {
    for (std::u16string word : {u"Power", u"System", u"volume", u"Outdoor", u"Profile", u"Ringer"}) {
        for (LONG weight : {FW_NORMAL, FW_BOLD}) {
            SCOPED_TRACE(std::string(word.begin(), word.end()) + (weight == FW_BOLD ? " bold" : ""));
            std::vector<double> small = letterCentres(word, kDialogHeight, weight);
            std::vector<double> large = letterCentres(word, kDialogHeight * kScale, weight);
            for (std::size_t i = 1; i < word.size(); ++i) {
                SCOPED_TRACE(std::string(1, static_cast<char>(word[i - 1])) + static_cast<char>(word[i]));
                EXPECT_NEAR(small[i] - small[i - 1], (large[i] - large[i - 1]) / kScale, 1.0);
            }
        }
    }
}

// Bold text comes from the bold face with its own stems: at the dialog size a bold word carries
// far more ink than the same word in the regular face, not merely a wider advance.
TEST_F(WordsOnBitmap, BoldWordsAreDrawnHeavierThanRegularOnes) {
    for (std::u16string word : {u"Normal Profile", u"Outdoor Profile", u"lllll"}) {
        SCOPED_TRACE(std::string(word.begin(), word.end()));
        long regular = total(draw(word, kDialogHeight, FW_NORMAL));
        long bold = total(draw(word, kDialogHeight, FW_BOLD));
        EXPECT_GT(bold * 10, regular * 14);
    }
}
