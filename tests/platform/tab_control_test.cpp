// The tab control: its model and strip layout without a window, and the control at the bottom
// of a page as an options dialog uses it: tabs inserted, the selection changed by a tap (asked
// and told through WM_NOTIFY, refusable) and by message (nobody told), the focus left alone with
// TCS_FOCUSNEVER, and the picture of the open tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "platform/commctrl.h"
#include "user/common/tab_control_model.h"

using platform::user::layTabs;
using platform::user::TabControlModel;
using platform::user::TabItem;

namespace {

TabItem tabOf(std::u16string text) {
    TabItem tab;
    tab.text = std::move(text);
    return tab;
}

TEST(TabControlModelTest, SelectionFollowsItsTabThroughInsertsAndDeletes) {
    TabControlModel model;
    EXPECT_EQ(model.selection(), -1);
    EXPECT_EQ(model.insert(tabOf(u"b"), 0), 0);
    EXPECT_EQ(model.selection(), 0) << "the first tab is selected";
    EXPECT_EQ(model.insert(tabOf(u"a"), 0), 0);
    EXPECT_EQ(model.selection(), 1) << "an insert before the selection moves it with its tab";
    EXPECT_EQ(model.insert(tabOf(u"c"), 99), 2) << "an index past the end appends";
    EXPECT_EQ(model.insert(tabOf(u"x"), -1), -1);
    EXPECT_EQ(model.count(), 3);
    // The answer is the index that was selected before the call: 1, the tab "b".
    EXPECT_EQ(model.select(2), 1);
    // Removing "a", which lies before the selection, shifts the selected "c" from index 2 to 1.
    model.erase(0);
    EXPECT_EQ(model.selection(), 1);
    // The tabs are now "b" and "c", so this removes the selected one. "b" remains but is not
    // selected in its place.
    model.erase(1);
    EXPECT_EQ(model.selection(), -1) << "deleting the selected tab leaves none selected";
    EXPECT_EQ(model.select(7), -1);
    EXPECT_EQ(model.selection(), -1) << "an invalid index selects nothing";
}

TEST(TabControlModelTest, TabsLieInOrderInsideTheStripHoweverNarrowItIs) {
    const std::vector<int> contents = {46, 46, 32, 58, 28};
    struct Case {
        int stripWidth;
        int expectedPadding; // -1: the contents themselves are cut
    };
    // The contents add up to 210 and each of the five tabs is padded on both sides, so a padding
    // of p needs 210 + 10p pixels: 240 for 3 and 220 for 1, plus the margins of the strip. At 400
    // more than 6 would fit, so 6 is the upper limit. At 220 nothing is left for the margins with
    // a padding of 1, so the contents have to shrink.
    const Case cases[] = {{400, 6}, {244, 3}, {224, 1}, {220, -1}, {100, -1}, {4, -1}, {0, -1}};
    for (const Case& c : cases) {
        std::vector<RECT> tabs = layTabs(contents, c.stripWidth, 0, 21);
        ASSERT_EQ(tabs.size(), contents.size()) << c.stripWidth;
        // Carries the right edge of the previous tab, so the checks below demand that each tab
        // starts exactly where the last one ended, with no gap and no overlap.
        int x = platform::user::kTabStripMargin;
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            EXPECT_EQ(tabs[i].left, x) << c.stripWidth << " tab " << i;
            // A tab may shrink to zero width in a very narrow strip, but its edges must not cross.
            EXPECT_GE(tabs[i].right, tabs[i].left) << c.stripWidth << " tab " << i;
            EXPECT_EQ(tabs[i].top, 0);
            EXPECT_EQ(tabs[i].bottom, 21);
            // Once the contents themselves are cut, only order and bounds are checked, not how the
            // shortage is shared out.
            if (c.expectedPadding > 0) {
                EXPECT_EQ(tabs[i].right - tabs[i].left, contents[i] + 2 * c.expectedPadding) << c.stripWidth;
            }
            x = tabs[i].right;
        }
        // In a strip narrower than its margin, such as width 0, the right limit would fall to the
        // left of the starting point. The maximum then lets the tabs collapse at the left margin.
        EXPECT_LE(tabs.back().right,
                  std::max(c.stripWidth - platform::user::kTabStripMargin, platform::user::kTabStripMargin))
            << c.stripWidth;
    }
    EXPECT_TRUE(layTabs({}, 240, 0, 20).empty());
}

using controls_testing::ControlsTest;
using controls_testing::g_notes;
using controls_testing::g_onNotify;
using controls_testing::idOf;

constexpr int kTabId = 1038;
constexpr int kEditId = 1001;
// These strings must equal what the fixture puts into g_notes for a WM_NOTIFY: the control's id,
// then the code. The id is spelled out in the text, so it has to change together with kTabId.
const std::string kChanging = "notify 1038 " + std::to_string(static_cast<int>(TCN_SELCHANGING));
const std::string kChange = "notify 1038 " + std::to_string(static_cast<int>(TCN_SELCHANGE));
const std::string kClick = "notify 1038 " + std::to_string(static_cast<int>(NM_CLICK));

// Gives each test a host page with an edit field that holds the focus and a tab control with five
// tabs. The helpers send messages to the control or tap it, and the tests read the resulting
// notifications from g_notes.
class TabControlTest : public ControlsTest {
  protected:
    void SetUp() override {
        start([](HWND host) {
            CreateWindowEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 8, 40, 100, 20, host,
                           idOf(kEditId), nullptr, nullptr);
            // As an options page places it: one pixel-pair past each side of the screen.
            HWND tab = CreateWindowEx(0, WC_TABCONTROL, u"Tab1",
                                      WS_CHILD | WS_VISIBLE | TCS_BOTTOM | TCS_FLATBUTTONS | TCS_FOCUSNEVER,
                                      -2, 272, 244, 23, host, idOf(kTabId), nullptr, nullptr);
            const char16_t* names[] = {u"Indicators", u"Shortcuts", u"Others", u"Applications", u"About"};
            for (int i = 0; i < 5; ++i) {
                TCITEM item{};
                item.mask = TCIF_TEXT | TCIF_PARAM;
                item.pszText = const_cast<LPWSTR>(names[i]);
                // The data, 100 to 104, identifies a tab even after deletions have changed its
                // index.
                item.lParam = 100 + i;
                TabCtrl_InsertItem(tab, i, &item);
            }
            // StylesAndVersionAnswerWhatWasSetBefore expects this style back as the previous
            // value.
            TabCtrl_SetExtendedStyle(tab, TCS_EX_FLATSEPARATORS);
            // With the focus on another control, a tap that wrongly took it would be noticed.
            SetFocus(GetDlgItem(host, kEditId));
        });
        m_tab = control(kTabId);
        // Drops whatever was recorded while the page was being built, so that a test sees only the
        // notifications it causes.
        g_notes.clear();
    }

    // Narrows the result to int, so that an answer of -1 compares as -1.
    int sendInt(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return static_cast<int>(send(m_tab, message, wParam, lParam));
    }
    // The rectangle is relative to the control. Tests that read pixels have to add the control's
    // screen position.
    RECT tabRect(int index) {
        RECT rect{};
        send(m_tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
    // Taps the centre of the tab's current rectangle, so no test depends on how wide the texts
    // are.
    void tapTab(int index) {
        RECT rect = tabRect(index);
        tap(m_tab, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    HWND focused() {
        HWND found = nullptr;
        machine->execute([&] { found = GetFocus(); });
        return found;
    }

    HWND m_tab = nullptr;
};

TEST_F(TabControlTest, ATapAsksThenTellsTheParentAndNeverTakesTheFocus) {
    EXPECT_EQ(sendInt(TCM_GETITEMCOUNT), 5);
    EXPECT_EQ(sendInt(TCM_GETCURSEL), 0);
    tapTab(3);
    // The order matters: the parent is asked before the change, told after it, and the click comes
    // last.
    EXPECT_EQ(g_notes, (std::vector<std::string>{kChanging, kChange, kClick}));
    EXPECT_EQ(sendInt(TCM_GETCURSEL), 3);
    EXPECT_EQ(focused(), control(kEditId));

    // A tap on the selected tab changes nothing.
    g_notes.clear();
    tapTab(3);
    // Neither the question nor the report is sent when the selection would stay the same. The
    // click still is.
    EXPECT_EQ(g_notes, (std::vector<std::string>{kClick}));

    // A parent that refuses keeps the old tab.
    g_onNotify = [](const NMHDR& header) -> LRESULT { return header.code == TCN_SELCHANGING ? TRUE : FALSE; };
    g_notes.clear();
    tapTab(1);
    // Answering TRUE to TCN_SELCHANGING refuses the change, so TCN_SELCHANGE is missing and tab 3
    // stays selected. The click is reported even so.
    EXPECT_EQ(g_notes, (std::vector<std::string>{kChanging, kClick}));
    EXPECT_EQ(sendInt(TCM_GETCURSEL), 3);
}

TEST_F(TabControlTest, SelectingByMessageTellsNobodyAndAnswersThePreviousTab) {
    // The message answers the previous index: first 0, the tab selected since the page was built,
    // then 4 itself.
    EXPECT_EQ(sendInt(TCM_SETCURSEL, 4), 0);
    EXPECT_EQ(sendInt(TCM_SETCURSEL, 4), 4);
    // An index past the end answers -1 and leaves tab 4 selected, as the next line checks.
    EXPECT_EQ(sendInt(TCM_SETCURSEL, 9), -1);
    EXPECT_EQ(sendInt(TCM_GETCURSEL), 4);
    EXPECT_TRUE(g_notes.empty());
}

TEST_F(TabControlTest, ItemsKeepTheirTextAndDataThroughSetAndDelete) {
    auto textOf = [&](int index) {
        // Six units hold five letters and the terminator, so "Indicators" comes back as "Indic".
        WCHAR buffer[6] = {};
        TCITEM item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = buffer;
        item.cchTextMax = 6;
        EXPECT_TRUE(send(m_tab, TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
        return std::make_pair(std::u16string(buffer), item.lParam);
    };
    EXPECT_EQ(textOf(0), std::make_pair(std::u16string(u"Indic"), LPARAM{100})) << "cut to the buffer";
    TCITEM change{};
    // Without TCIF_PARAM in the mask, the zero lParam of this structure is ignored and the tab
    // keeps its 102.
    change.mask = TCIF_TEXT;
    change.pszText = const_cast<LPWSTR>(u"Menu");
    EXPECT_TRUE(send(m_tab, TCM_SETITEM, 2, reinterpret_cast<LPARAM>(&change)));
    EXPECT_EQ(textOf(2), std::make_pair(std::u16string(u"Menu"), LPARAM{102})) << "the data stays";
    sendInt(TCM_SETCURSEL, 2);
    EXPECT_TRUE(send(m_tab, TCM_DELETEITEM, 0));
    // Tab 2 was selected. Deleting tab 0 shifts it to index 1, and the data 102 read next proves
    // that it is the same tab.
    EXPECT_EQ(sendInt(TCM_GETCURSEL), 1);
    EXPECT_EQ(textOf(1).second, 102);
    // Four tabs are left, with indexes 0 to 3, so 4 is now out of range for deleting and for
    // reading.
    EXPECT_FALSE(send(m_tab, TCM_DELETEITEM, 4));
    EXPECT_FALSE(send(m_tab, TCM_GETITEM, 4, 0));
    EXPECT_TRUE(send(m_tab, TCM_DELETEALLITEMS));
    EXPECT_EQ(sendInt(TCM_GETITEMCOUNT), 0);
    EXPECT_EQ(sendInt(TCM_GETCURSEL), -1);
}

TEST_F(TabControlTest, GeometryFitsTheStripAndAdjustsTheDisplayArea) {
    RECT previous{};
    for (int i = 0; i < 5; ++i) {
        RECT rect = tabRect(i);
        EXPECT_GT(rect.right - rect.left, 20) << i;
        EXPECT_EQ(rect.top, 0) << i;
        // The control is 244 pixels wide. Tabs must stay between 2 and 242, and none may start
        // before the previous one ends.
        EXPECT_GE(rect.left, i == 0 ? 2 : previous.right) << i;
        EXPECT_LE(rect.right, 242) << i;
        TCHITTESTINFO hit{};
        hit.pt = POINT{(rect.left + rect.right) / 2, 8};
        EXPECT_EQ(sendInt(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), i);
        EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_ONITEM));
        previous = rect;
    }
    TCHITTESTINFO miss{};
    // x 243 is the last column of the control, to the right of the furthest edge a tab may reach,
    // so the point hits no tab.
    miss.pt = POINT{243, 8};
    EXPECT_EQ(sendInt(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&miss)), -1);
    EXPECT_EQ(miss.flags, static_cast<UINT>(TCHT_NOWHERE));

    // The display area is what the strip leaves, and back again.
    RECT area{0, 0, 240, 200};
    // FALSE turns the outer rectangle into the display area. The tabs are at the bottom, so only
    // the bottom edge moves up.
    send(m_tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area.top, 0);
    EXPECT_LT(area.bottom, 200);
    // TRUE goes the other way and has to restore the 200 exactly.
    send(m_tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area.bottom, 200);
}

TEST_F(TabControlTest, StylesAndVersionAnswerWhatWasSetBefore) {
    // Setting answers the style that was in force before. A mask of 0 replaces all the styles, so
    // the one given in SetUp is gone afterwards.
    EXPECT_EQ(sendInt(TCM_SETEXTENDEDSTYLE, 0, 0), TCS_EX_FLATSEPARATORS);
    EXPECT_EQ(sendInt(TCM_GETEXTENDEDSTYLE), 0);
    // The version follows the same pattern: the first call answers the initial 0, the second the
    // value just set.
    EXPECT_EQ(sendInt(CCM_SETVERSION, 0x20C), 0);
    EXPECT_EQ(sendInt(CCM_SETVERSION, 0x20C), 0x20C);
    EXPECT_EQ(sendInt(CCM_GETVERSION), 0x20C);
}

TEST_F(TabControlTest, TheSelectedTabIsOpenTowardsThePageAndTheOthersSitOnGrey) {
    tapTab(1);
    RECT screen = screenRect(m_tab);
    RECT open = tabRect(1);
    RECT shut = tabRect(3);
    std::uint32_t black = 0x000000;
    std::uint32_t white = 0xFFFFFF;
    int middle = (open.top + open.bottom) / 2;
    // Tab rectangles are relative to the control while pixel() takes screen positions, so the
    // control's corner is added here.
    auto at = [&](int x, int y) { return pixel(screen.left + x, screen.top + y); };
    // The page's edge runs across the strip, but not over the open tab.
    EXPECT_EQ(at(shut.left + 3, 0), black);
    // The strip hangs below its page, so its top row is the border between the two. White there
    // makes the open tab and the page one surface.
    EXPECT_EQ(at(open.left + 3, 0), white);
    // The open tab is framed at its sides and far edge and white inside.
    EXPECT_EQ(at(open.left, middle), black);
    EXPECT_EQ(at(open.right - 1, middle), black);
    EXPECT_EQ(at(open.left + 2, open.bottom - 1), black);
    EXPECT_EQ(at(open.left + 2, middle - 4), white);
    // The others are grey, parted by short lines.
    EXPECT_NE(at(shut.left + 2, middle - 4), white);
    // Compares the line with the tab's own filling instead of a fixed colour, so the exact shades
    // are left open.
    EXPECT_NE(at(shut.left, middle), at(shut.left + 2, middle));
    // Their texts are drawn in the strip.
    RECT text{screen.left + shut.left + 2, screen.top + 2, screen.left + shut.right - 2,
              screen.top + shut.bottom - 2};
    // The rectangle is inset by two pixels. Without that, the black page edge in row 0 would
    // satisfy the check even if no text were drawn.
    EXPECT_TRUE(anyPixel(text, black));
}

} // namespace
