// The font engine on its own: sizes, widths, metrics, rendering modes, the CJK fallback and what
// happens without font files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "gdi/font_engine.h"
#include "gdi/font_files.h"
#include "support/booted_machine.h"

using platform::gdi::FontEngine;
using platform::gdi::FontRequest;
using platform::gdi::Rendering;

namespace {

constexpr LONG kTipHeight = -(9 * 96) / 72; // 9 points at 96 dots per inch: -12

FontRequest request(LONG height, LONG weight = FW_NORMAL, Rendering rendering = Rendering::AntiAliased) {
    FontRequest r;
    r.faceName = u"Tahoma";
    r.height = height;
    r.weight = weight;
    r.rendering = rendering;
    return r;
}

/// Sets the font folders for the life of the object, restoring the previous setting after.
class FontPathOverride {
  public:
    explicit FontPathOverride(const std::string& value) {
        if (const char* old = std::getenv(platform::gdi::kFontPathVariable)) {
            m_old = old;
        }
        setenv(platform::gdi::kFontPathVariable, value.c_str(), 1);
    }
    ~FontPathOverride() {
        if (m_old) {
            setenv(platform::gdi::kFontPathVariable, m_old->c_str(), 1);
        } else {
            unsetenv(platform::gdi::kFontPathVariable);
        }
    }
    FontPathOverride(const FontPathOverride&) = delete;
    FontPathOverride& operator=(const FontPathOverride&) = delete;

  private:
    std::optional<std::string> m_old;
};

} // namespace

// The hinted widths of the Tahoma-compatible faces at the tips window's size; layouts of the
// resident program's windows are checked against these.
TEST(FontEngine, MeasuresKnownStringsAtTheTipSizeBoldWiderThanNormal) {
    struct Case {
        std::u16string text;
        int normalPx;
        int boldPx;
    };
    const Case cases[] = {
        {u"Battery: 87%", 71, 82},
        {u"Applications", 65, 75},
        {u"Free memory: 12.3 MB", 122, 137},
    };
    auto normal = FontEngine::instance().font(request(kTipHeight));
    auto bold = FontEngine::instance().font(request(kTipHeight, FW_BOLD));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(normal->width(c.text), c.normalPx);
        EXPECT_EQ(bold->width(c.text), c.boldPx);
        EXPECT_GT(bold->width(c.text), normal->width(c.text));
    }
    EXPECT_EQ(normal->width(u""), 0);
}

TEST(FontEngine, TipFontMetricsAreSaneAndStable) {
    auto font = FontEngine::instance().font(request(kTipHeight));
    const auto& m = font->metrics();
    EXPECT_EQ(font->emPx(), 12);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_EQ(m.ascent, 12);
    EXPECT_EQ(m.descent, 2);
    EXPECT_EQ(m.internalLeading, m.height - 12);
    EXPECT_GE(m.externalLeading, 0);
    EXPECT_GT(m.aveCharWidth, 0);
    EXPECT_GE(m.maxCharWidth, m.aveCharWidth);
    EXPECT_EQ(m.weight, FW_NORMAL);
    EXPECT_EQ(FontEngine::instance().font(request(kTipHeight, FW_BOLD))->metrics().weight, FW_BOLD);

    // The same request gives the same cached font, and text measures the same every time.
    EXPECT_EQ(FontEngine::instance().font(request(kTipHeight)), font);
    int first = font->width(u"Battery: 87%");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(font->width(u"Battery: 87%"), first);
    }
    // Laying out a string is the sum of its characters' advances (the face has no kerning pairs).
    int sum = 0;
    for (char16_t c : std::u16string(u"Battery: 87%")) {
        sum += font->width(std::u16string(1, c));
    }
    EXPECT_EQ(sum, first);
}

TEST(FontEngine, ReadsHeightsAsTheCharacterOrTheCellHeight) {
    struct Case {
        LONG height;
        int emPx;
        int cellPx;
    };
    const Case cases[] = {
        {-12, 12, 14},                            // character height: the em size
        {-11, 11, 13}, {-9, 9, 11}, {14, 12, 14}, // cell height: the em size is scaled down to fit
        {0, 10, 12},                              // the default cell height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        auto font = FontEngine::instance().font(request(c.height));
        EXPECT_EQ(font->emPx(), c.emPx);
        EXPECT_EQ(font->metrics().height, c.cellPx);
    }
}

TEST(FontEngine, RendersGreyCoverageAntiAliasedAndBinaryCoverageMonochromeWithTheSameWidths) {
    auto grey = FontEngine::instance().font(request(kTipHeight, FW_NORMAL, Rendering::AntiAliased));
    auto mono = FontEngine::instance().font(request(kTipHeight, FW_NORMAL, Rendering::Monochrome));
    auto coverageOf = [](platform::gdi::SizedFont& font) {
        std::vector<std::uint8_t> all;
        for (const auto& placed : font.layout(u"Battery: 87%").glyphs) {
            all.insert(all.end(), placed.glyph->coverage.begin(), placed.glyph->coverage.end());
        }
        return all;
    };
    std::vector<std::uint8_t> greyCoverage = coverageOf(*grey);
    std::vector<std::uint8_t> monoCoverage = coverageOf(*mono);
    auto partial = [](std::uint8_t c) { return c != 0 && c != 255; };
    EXPECT_TRUE(std::any_of(greyCoverage.begin(), greyCoverage.end(), partial));
    EXPECT_TRUE(std::none_of(monoCoverage.begin(), monoCoverage.end(), partial));
    EXPECT_TRUE(std::count(monoCoverage.begin(), monoCoverage.end(), 255) > 20);
    // Quality changes the pictures, never the layout.
    for (std::u16string text : {u"Battery: 87%", u"Applications", u"iiiilllWWW"}) {
        EXPECT_EQ(grey->width(text), mono->width(text));
    }
}

TEST(FontEngine, DrawsChineseFromTheFallbackFaceOnTheSameBaseline) {
    auto font = FontEngine::instance().font(request(-11));
    auto run = font->layout(u"A\u6A94\u6848"); // "A檔案"
    ASSERT_EQ(run.glyphs.size(), 3u);
    EXPECT_FALSE(run.glyphs[0].glyph->fromFallback);
    for (std::size_t i = 1; i < 3; ++i) {
        const auto& glyph = *run.glyphs[i].glyph;
        EXPECT_TRUE(glyph.fromFallback);
        EXPECT_GT(glyph.advance, 5);
        EXPECT_TRUE(
            std::any_of(glyph.coverage.begin(), glyph.coverage.end(), [](auto c) { return c > 128; }));
        EXPECT_LE(glyph.top, font->metrics().ascent + 1);
    }
}

TEST(FontEngine, HandlesSurrogatePairsAndSpacingArrays) {
    auto font = FontEngine::instance().font(request(kTipHeight));
    // One character outside the basic plane is one glyph, whatever the faces make of it.
    EXPECT_EQ(font->layout(u"\U0001F600").glyphs.size(), 1u);
    EXPECT_EQ(font->layout(u"a\xD800").glyphs.size(), 2u); // a lone surrogate is a replacement
    const int dx[] = {10, 20, 5};
    auto run = font->layout(u"abc", dx);
    ASSERT_EQ(run.glyphs.size(), 3u);
    EXPECT_EQ(run.glyphs[1].x, 10);
    EXPECT_EQ(run.glyphs[2].x, 30);
    EXPECT_EQ(run.width, 35);
    // Tabs to the next stop when asked, from wherever the pen is.
    EXPECT_EQ(font->width(u"\t", 40), 40);
    EXPECT_EQ(font->width(u"ab\t", 40), 40);
    EXPECT_EQ(font->width(u"ab\tc", 40), 40 + font->width(u"c"));
}

TEST(FontEngine, MissingFontFilesFailSoftWithOneMessage) {
    testing_support::TemporaryFolder empty;
    FontPathOverride path(empty.path().string());
    EXPECT_FALSE(platform::gdi::findFontFile("tahoma.ttf"));

    testing::internal::CaptureStderr();
    auto font = FontEngine::instance().font(request(kTipHeight));
    auto again = FontEngine::instance().font(request(kTipHeight, FW_NORMAL, Rendering::Monochrome));
    std::string messages = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(font->hasFace());
    EXPECT_EQ(font->width(u"Battery: 87%"), 0);
    EXPECT_EQ(again->width(u"\u6A94"), 0);
    EXPECT_GT(font->metrics().height, 0); // lines keep a height
    EXPECT_NE(messages.find("tahoma.ttf not found"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("tahoma.ttf"), messages.rfind("tahoma.ttf not found"))
        << "reported once: " << messages;
}

TEST(FontEngine, EmboldensTheRegularFaceWhenTheBoldFileIsMissing) {
    testing_support::TemporaryFolder folder;
    std::filesystem::copy_file(*platform::gdi::findFontFile("tahoma.ttf"), folder.path() / "tahoma.ttf");
    auto real = FontEngine::instance().font(request(kTipHeight));
    FontPathOverride path(folder.path().string());
    testing::internal::CaptureStderr();
    auto bold = FontEngine::instance().font(request(kTipHeight, FW_BOLD));
    auto normal = FontEngine::instance().font(request(kTipHeight));
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bold->hasFace());
    EXPECT_EQ(bold->metrics().weight, FW_BOLD);
    EXPECT_GT(bold->width(u"Battery: 87%"), normal->width(u"Battery: 87%"));
    EXPECT_EQ(normal->width(u"Battery: 87%"), real->width(u"Battery: 87%"));
    EXPECT_NE(messages.find("tahomabd.ttf"), std::string::npos);
}
