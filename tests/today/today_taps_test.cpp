// Taps on the Today item: each tap area starts what it must (seen in the event log), the memory
// toggle's byte counts in pixel digits, the rotation and phone buttons, and the shortcut row with
// its scroll arrows.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_resident.h"
#include "today_fixture.h"

namespace {

class TodayTaps : public testing_support::TodayScreen {
  protected:
    void bootWithResident(std::string_view seed = {}) {
        boot(seed);
        m_machine->registerBuiltin(u"\\Windows\\norvplus.exe", testing_support::fakeResidentMain);
        ASSERT_TRUE(m_machine->launch(u"\\Windows\\norvplus.exe", u"").ok());
        m_machine->runFor(100);
        settle();
    }

    // Whether the square cell at (x, y) of the strip holds a picture: some of its pixels are not
    // the background's.
    bool cellHasPicture(int x, int y, int side) {
        int drawn = 0;
        for (int dy = 0; dy < side; ++dy)
            for (int dx = 0; dx < side; ++dx)
                drawn += itemPixel(x + dx, y + dy) != 0xFFFFFFu ? 1 : 0;
        return drawn > side;
    }

    // Closes the windows that opened since `before`, so that the Today screen is in front again.
    void closeNewWindows(const std::vector<platform::WindowInfo>& before) {
        for (const platform::WindowInfo& window : m_machine->topLevelWindows()) {
            bool old = std::any_of(before.begin(), before.end(), [&](const platform::WindowInfo& known) {
                return known.window == window.window;
            });
            if (!old && window.visible)
                m_machine->post(window.window, WM_CLOSE, 0, 0);
        }
        m_machine->runFor(300);
    }

    // The event lines of starts and of the resident program's messages after one tap; what the tap
    // opened is closed again.
    std::vector<std::string> afterTap(int x, int y, bool keepOpen = false) {
        std::size_t from = eventCount();
        std::vector<platform::WindowInfo> before = m_machine->topLevelWindows();
        tap(x, y);
        m_machine->runFor(300);
        if (!keepOpen)
            closeNewWindows(before);
        std::vector<std::string> seen = events("start ", from);
        for (const std::string& line : events("resident ", from))
            seen.push_back(line);
        for (const std::string& line : events("backlight ", from))
            seen.push_back(line);
        for (const std::string& line : events("phone ", from))
            seen.push_back(line);
        return seen;
    }
};

struct TapCase {
    const char* area;
    int x;
    int y;
    std::vector<std::string> seen;
};

TEST_F(TodayTaps, EachMainPageAreaStartsWhatItMust) {
    bootWithResident("key HKCU\\Software\\Norv\\NorvPlus\n"
                     "value \"Settings\" sz \"0000000000000100\"\n"
                     "value \"Flags\" sz \"1000\"\n"
                     "value \"ShowDate\" sz \"Y\"\n");
    query();
    const TapCase cases[] = {
        {"item icon", 10, 10, {"resident 1124 0 0"}},
        {"memory symbol", 10, 50, {"start \\Windows\\ctlpnl.exe \"cplmain.cpl,4\""}},
        {"battery symbol", 10, 30, {"start \\Windows\\ctlpnl.exe \"cplmain.cpl,3\""}},
        {"battery gauge", 30, 30, {"start \\Windows\\ctlpnl.exe \"cplmain.cpl,3\""}},
        {"divert, active", 160, 38, {"start \\Windows\\ctlpnl.exe \"cplmain.cpl,20,1\""}},
        {"divert profile name", 200, 30, {"resident 3004 0 513"}},
        {"phone profile name", 200, 50, {"resident 3005 0 513"}},
        {"Main tab on the Main page", 50, 10, {}},
        {"memory gauge", 30, 50, {}},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.area);
        EXPECT_EQ(afterTap(c.x, c.y), c.seen);
    }
}

TEST_F(TodayTaps, TheAlarmAndTheDateOpenTheClockPageAndTapItsTabs) {
    bootWithResident("key HKCU\\Software\\Norv\\NorvPlus\nvalue \"ShowDate\" sz \"Y\"\n");
    query();
    std::vector<platform::WindowInfo> before = m_machine->topLevelWindows();
    EXPECT_EQ(afterTap(70, 38, true),
              std::vector<std::string>{"start \\Windows\\ctlpnl.exe \"cplmain.cpl,16,1\""});
    // The alarm tap lands at x 80 of the page's tab strip: its second tab.
    HWND page = m_machine->findWindow(u"Dialog", u"Clock & Alarms");
    ASSERT_NE(page, nullptr);
    WCHAR tab[32] = {};
    m_machine->execute([&] { GetWindowText(GetDlgItem(page, 40640), tab, 32); });
    EXPECT_EQ(std::u16string(tab), u"Alarms");
    // The date tap lands at x 10: the first tab.
    closeNewWindows(before);
    ASSERT_EQ(m_machine->findWindow(u"Dialog", u"Clock & Alarms"), nullptr);
    EXPECT_EQ(afterTap(215, 10, true),
              std::vector<std::string>{"start \\Windows\\ctlpnl.exe \"cplmain.cpl,16,1\""});
    page = m_machine->findWindow(u"Dialog", u"Clock & Alarms");
    ASSERT_NE(page, nullptr);
    m_machine->execute([&] { GetWindowText(GetDlgItem(page, 40640), tab, 32); });
    EXPECT_EQ(std::u16string(tab), u"Time");
}

TEST_F(TodayTaps, TheDateTapDoesNothingWhileTheDateIsHidden) {
    bootWithResident();
    query();
    EXPECT_TRUE(afterTap(215, 10).empty());
}

TEST_F(TodayTaps, TheRotationButtonTurnsTheScreenAndBack) {
    bootWithResident();
    query();
    tap(95, 25);
    m_machine->runFor(300);
    EXPECT_EQ(m_machine->screenImage().width, 320);
    m_machine->runFor(2500);
    tap(95, 25);
    m_machine->runFor(300);
    EXPECT_EQ(m_machine->screenImage().width, 240);
}

TEST_F(TodayTaps, ThePhoneButtonBringsUpThePhonesDialog) {
    bootWithResident();
    query();
    // The phone application starts with the shell; its dialog stays hidden until command 22303.
    HWND dialog = m_machine->findWindow(u"Dialog", u"Phone");
    ASSERT_NE(dialog, nullptr);
    auto shown = [&] {
        for (const platform::WindowInfo& window : m_machine->topLevelWindows()) {
            if (window.window == dialog)
                return window.visible;
        }
        return false;
    };
    ASSERT_FALSE(shown());
    tap(120, 38);
    m_machine->runFor(300);
    EXPECT_TRUE(shown());
    EXPECT_EQ(m_machine->foregroundWindow(), dialog);
}

// The digit glyphs as the item's bitmap holds them, read from its pixel art.
std::vector<std::string> digitGlyphRows() {
    std::ifstream art(std::string(HANDSET_TEST_FIXTURES) + "/../../today/icons/digits.px");
    std::vector<std::string> rows;
    std::string line;
    bool inImage = false;
    while (std::getline(art, line)) {
        if (line.rfind("image", 0) == 0)
            inImage = true;
        else if (inImage && line.size() == 65)
            rows.push_back(line);
    }
    return rows;
}

// Which pixels of a 25 x 7 box the pixel text covers in black, laid out as the item lays it out.
std::vector<std::string> expectedPixelText(const std::string& text) {
    std::vector<std::string> rows = digitGlyphRows();
    std::vector<std::string> box(7, std::string(25, '.'));
    int total = 0;
    for (char c : text)
        total += c == '.' ? 2 : c == 'M' ? 6 : 5;
    int x = (25 - total) / 2;
    for (char c : text) {
        int glyph = c >= '0' && c <= '9' ? (c - '0') * 5 : c == '%' ? 50 : c == 'M' ? 55 : c == 'K' ? 60 : -1;
        if (glyph >= 0) {
            for (int gy = 0; gy < 7; ++gy)
                for (int gx = 0; gx < 5; ++gx)
                    if (rows[static_cast<std::size_t>(gy)][static_cast<std::size_t>(glyph + gx)] == 'k' &&
                        x + gx < 25)
                        box[static_cast<std::size_t>(gy)][static_cast<std::size_t>(x + gx)] = 'k';
            x += c == 'M' ? 6 : 5;
        } else if (c == '.') {
            box[6][static_cast<std::size_t>(x)] = 'k';
            x += 2;
        }
    }
    return box;
}

TEST_F(TodayTaps, TheMemoryToggleShowsBytesInPixelDigits) {
    bootWithResident();
    ASSERT_EQ(digitGlyphRows().size(), 7u);
    auto shownText = [&] {
        m_machine->runFor(50);
        std::vector<std::string> box(7, std::string(25, '.'));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 25; ++x)
                if (itemPixel(25 + x, 47 + y) == 0)
                    box[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = 'k';
        return box;
    };
    setNumber(u"MEM", 57);
    const std::pair<DWORD, const char*> counts[] = {{1024, "1024"}, {1025, "1.0K"}, {1048577, "1.0M"}};
    for (const auto& [bytes, text] : counts) {
        SCOPED_TRACE(text);
        setNumber(u"AVAIL", bytes);
        query();
        itemPixels();
        EXPECT_EQ(shownText(), expectedPixelText(text));
    }
    // The toggle shows the percent instead, and back.
    tap(30, 50);
    EXPECT_EQ(shownText(), expectedPixelText("57%"));
    tap(30, 50);
    EXPECT_EQ(shownText(), expectedPixelText("1.0M"));
}

TEST_F(TodayTaps, EachShortcutOfTheDefaultRowStartsWhatItMust) {
    bootWithResident();
    query();
    tap(120, 10); // the Applications page
    RECT item = itemRect();
    const TapCase cases[] = {
        {"card exchange", 20, 38, {"resident 3106 0 " + std::to_string(MAKELPARAM(20, item.top + 38))}},
        {"File Explorer link", 55, 38, {"start \\Windows\\fexplore.exe \"\""}},
        {"Calculator link", 90, 38, {"start \\Windows\\calc.exe \"\""}},
        {"Beam", 125, 38, {"start \\Windows\\ctlpnl.exe \"cplmain.cpl,15,0\""}},
        {"Backlight", 160, 38, {"start \\Windows\\BackLight.exe \"\"", "backlight tap 196 240"}},
        {"an empty slot", 195, 38, {}},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.area);
        EXPECT_EQ(afterTap(c.x, c.y), c.seen);
    }
}

std::string rowSeed(const std::vector<std::string>& entries, bool largeIcons) {
    std::ostringstream seed;
    seed << "key HKCU\\Software\\Norv\\NorvPlus\n";
    seed << "value \"OPTION\" sz \"" << (largeIcons ? "B" : "S") << "\"\n";
    seed << "value \"NoOfApp\" dword " << entries.size() << "\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
        seed << "value \"App" << i << "\" sz \"" << entries[i] << "\"\n";
    return seed.str();
}

TEST_F(TodayTaps, EightLargeIconsShowSixAndScrollOnBySix) {
    bootWithResident(rowSeed({"*.1", "*.2", "*.3", "*.4", "*.6", "*.5", "*.9", "\\Windows\\calc.exe"}, true));
    query();
    tap(120, 10);
    m_machine->runFor(50);
    // Six icons, the down arrow (blue) and no up arrow.
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_TRUE(cellHasPicture(4 + 34 * slot, 22, 32)) << slot;
    EXPECT_EQ(itemPixel(230, 47), 0x2050C0u);
    EXPECT_EQ(itemPixel(230, 30), 0xFFFFFFu);
    EXPECT_EQ(afterTap(4 + 34 * 4 + 16, 38),
              std::vector<std::string>{"start \\Windows\\ctlpnl.exe \"cplmain.cpl,19,0\""});
    // Scrolling on shows entry 6 first, and the up arrow; "*.9" has no icon and does nothing.
    tap(230, 50);
    m_machine->runFor(50);
    EXPECT_EQ(itemPixel(230, 30), 0x2050C0u);
    EXPECT_FALSE(cellHasPicture(4, 22, 32));
    EXPECT_TRUE(afterTap(20, 38).empty());
    EXPECT_EQ(afterTap(55, 38), std::vector<std::string>{"start \\Windows\\calc.exe \"\""});
    tap(230, 30);
    EXPECT_EQ(afterTap(20, 38), std::vector<std::string>{"start \\Windows\\ctlpnl.exe \"cplmain.cpl,13,0\""});
}

TEST_F(TodayTaps, SmallIconsFillElevenColumnsOfTwoAndScrollByTwentyTwo) {
    struct RowCase {
        int count;
        bool arrow;
    };
    for (RowCase c : {RowCase{22, false}, RowCase{23, true}}) {
        SCOPED_TRACE(c.count);
        std::vector<std::string> entries(static_cast<std::size_t>(c.count - 1), "*.4");
        entries.push_back("\\Windows\\fexplore.exe");
        bootWithResident(rowSeed(entries, false));
        query();
        tap(120, 10);
        m_machine->runFor(50);
        // The eleventh column's lower icon, left of the scroll column, is entry 21.
        EXPECT_TRUE(cellHasPicture(4 + 20 * 10, 42, 16));
        EXPECT_EQ(itemPixel(230, 47), c.arrow ? 0x2050C0u : 0xFFFFFFu);
        if (c.arrow) {
            tap(230, 50);
            EXPECT_EQ(afterTap(10, 30), std::vector<std::string>{"start \\Windows\\fexplore.exe \"\""});
        }
        m_machine.reset();
    }
}

} // namespace

namespace {

int controlPanelWithoutPages(HINSTANCE, LPCWSTR) {
    return 0;
}

TEST_F(TodayTaps, TheAlarmTapGivesUpWaitingForAClockPageThatNeverOpens) {
    bootWithResident();
    query();
    m_machine->registerBuiltin(u"\\Windows\\ctlpnl.exe", controlPanelWithoutPages);
    std::uint64_t tapped = m_machine->uptimeMs();
    tap(70, 38);
    // The item answers again once its wait is over.
    auto answered = m_machine->send(itemWindow(), WM_NULL, 0, 0);
    ASSERT_TRUE(answered.ok()) << answered.error();
    std::uint64_t waited = m_machine->uptimeMs() - tapped;
    EXPECT_GE(waited, 5000u);
    EXPECT_LT(waited, 5300u);
}

} // namespace
