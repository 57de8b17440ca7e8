// Popup menus: where the alignment flags put them, the owner's WM_INITMENUPOPUP before they show,
// grayed items, the command returned or posted, dismissing by a tap outside, and submenus.
#include <algorithm>
#include <optional>

#include "controls_fixture.h"
#include "user/popup_menu.h"

using namespace controls_testing;

namespace {

// Each test opens a popup menu by posting this command to the host window, whose handler calls
// TrackPopupMenuEx with the placement that open() left in g_track. That call returns once an item
// is chosen or the menu is dismissed, and the handler then adds "result N" to g_notes. Meanwhile
// the test taps, presses keys or turns the screen from outside the machine. Comparing g_notes
// afterwards checks both what happened and in which order.
constexpr int kTrackCommand = 900;

struct Track {
    UINT flags = 0;
    int x = 120;
    int y = 160;
};

// Written by the test and read by the command handler, so it must be set before the command is
// posted.
Track g_track;
HMENU g_menu = nullptr;
HMENU g_submenu = nullptr;

class PopupMenuTest : public ControlsTest {
  protected:
    void SetUp() override {
        g_onCommand = [](WPARAM wParam) {
            // The menu's own choices arrive here as commands too, such as 3 for Vibrate, and must
            // not open the menu again.
            if (LOWORD(wParam) != kTrackCommand) {
                return;
            }
            // With TPM_RETURNCMD the result is the chosen id, or 0 when nothing is chosen; without
            // it, a choice gives 1.
            BOOL result = TrackPopupMenuEx(g_menu, g_track.flags, g_track.x, g_track.y, g_host, nullptr);
            g_notes.push_back("result " + std::to_string(result));
        };
        start([](HWND) {
            g_menu = CreatePopupMenu();
            AppendMenu(g_menu, MF_STRING, 1, u"&Open");
            AppendMenu(g_menu, MF_STRING, 2, u"Save");
            AppendMenu(g_menu, MF_SEPARATOR, 0, nullptr);
            // The tests look this item up as "Vibrate" and the first as "Open", so the lookup
            // leaves out the tab part and the ampersand.
            AppendMenu(g_menu, MF_STRING | MF_CHECKED, 3, u"Vibrate\tCtrl+V");
            g_submenu = CreatePopupMenu();
            AppendMenu(g_submenu, MF_STRING, 11, u"Ring");
            AppendMenu(g_submenu, MF_STRING | MF_GRAYED, 12, u"Silent");
            AppendMenu(g_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(g_submenu), u"Profiles");
        });
        // Drops whatever was noted during start-up, so each test compares its own notes alone.
        g_notes.clear();
    }

    void TearDown() override {
        // The menu was made inside the machine and has to be destroyed there, before the base
        // TearDown. Its submenu goes with it.
        machine->execute([] { DestroyMenu(g_menu); });
        g_track = Track{};
        ControlsTest::TearDown();
    }

    /// Opens the menu from the host's own loop; returns with it open.
    void open(UINT flags, int x = 120, int y = 160) {
        g_track = Track{flags, x, y};
        // Posted rather than called directly, because the handler does not return while the menu
        // is open; the machine goes idle with the menu waiting for input.
        machine->post(g_host, WM_COMMAND, kTrackCommand, 0);
        machine->runUntilIdle();
        // The command that opens the menu is noted as well; removing it leaves the notes caused by
        // the menu.
        g_notes.erase(std::remove(g_notes.begin(), g_notes.end(), "command 900 0"), g_notes.end());
    }

    RECT menuRect() {
        HWND menu = machine->findWindow(u"PopupMenu", std::nullopt);
        // With no menu open this gives an empty rectangle.
        return menu ? screenRect(menu) : RECT{};
    }

    std::optional<platform::user::OpenMenuItem> item(const char16_t* text) {
        std::optional<platform::user::OpenMenuItem> found;
        machine->execute([&] { found = platform::user::findOpenPopupMenuItem(text); });
        return found;
    }

    void tapItem(const char16_t* text) {
        auto found = item(text);
        // Returns from this helper alone; the calling test goes on.
        ASSERT_TRUE(found.has_value());
        tapScreen((found->screenRect.left + found->screenRect.right) / 2,
                  (found->screenRect.top + found->screenRect.bottom) / 2);
    }
};

TEST_F(PopupMenuTest, TheAlignmentFlagsPlaceTheMenuAboutThePointInsideTheScreen) {
    // No alignment flag means left and top, so the menu's corner falls on the point itself. The
    // size measured here gives the expected places below.
    open(TPM_RETURNCMD);
    RECT base = menuRect();
    int width = base.right - base.left;
    int height = base.bottom - base.top;
    ASSERT_GT(width, 40);
    ASSERT_GT(height, 40);
    EXPECT_EQ(base.left, 120);
    EXPECT_EQ(base.top, 160);
    // A tap outside closes this menu so that the next open() starts with none showing.
    tapScreen(5, 5);
    struct Case {
        UINT flags;
        int x;
        int y;
        int left;
        int top;
    };
    // With a width of 80, centring on 120 puts the left edge at 80 and right alignment puts it at
    // 40. Near the edges the place is clamped: at x 235 on a 240 wide screen the left edge becomes
    // 160, and right alignment at x 5 would give -75, so it becomes 0.
    const Case cases[] = {
        {TPM_CENTERALIGN | TPM_TOPALIGN, 120, 160, 120 - width / 2, 160},
        {TPM_RIGHTALIGN | TPM_TOPALIGN, 120, 160, 120 - width, 160},
        {TPM_LEFTALIGN | TPM_VCENTERALIGN, 120, 160, 120, 160 - height / 2},
        {TPM_LEFTALIGN | TPM_BOTTOMALIGN, 120, 160, 120, 160 - height},
        {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 120, 160, 120 - width, 160 - height},
        {TPM_CENTERALIGN | TPM_VCENTERALIGN, 120, 160, 120 - width / 2, 160 - height / 2},
        // Near an edge the menu stays on the screen.
        {TPM_LEFTALIGN | TPM_TOPALIGN, 235, 315, 240 - width, 320 - height},
        {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 5, 5, 0, 0},
    };
    for (const Case& c : cases) {
        open(c.flags | TPM_RETURNCMD, c.x, c.y);
        RECT rect = menuRect();
        EXPECT_EQ(rect.left, c.left) << "flags " << c.flags << " at " << c.x << "," << c.y;
        EXPECT_EQ(rect.top, c.top) << "flags " << c.flags << " at " << c.x << "," << c.y;
        EXPECT_EQ(rect.right - rect.left, width);
        // Taps the far corner from the menu: 230,310 for the case at 5,5 and 2,2 for the others.
        tapScreen(c.x < 120 ? 230 : 2, c.y < 160 ? 310 : 2);
        EXPECT_EQ(machine->findWindow(u"PopupMenu", std::nullopt), nullptr);
    }
}

TEST_F(PopupMenuTest, TheOwnerPreparesTheMenuBeforeItShowsAndGrayedItemsCannotBeChosen) {
    bool shownDuringInit = true;
    g_onInitMenuPopup = [&](HMENU menu) {
        // This runs inside the machine during the owner's message, so it can call FindWindow
        // directly. The flag starts true, so a handler that never ran would fail the check.
        shownDuringInit = FindWindow(u"PopupMenu", nullptr) != nullptr;
        if (menu == g_menu) {
            EnableMenuItem(menu, 2, MF_BYCOMMAND | MF_GRAYED);
        }
    };
    open(TPM_RETURNCMD);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"initmenupopup"}));
    EXPECT_FALSE(shownDuringInit);
    ASSERT_TRUE(item(u"Save").has_value());
    EXPECT_TRUE(item(u"Save")->grayed);
    tapItem(u"Save");
    // A tap on a grayed item neither chooses it nor closes the menu.
    EXPECT_NE(machine->findWindow(u"PopupMenu", std::nullopt), nullptr);
    // The separator is no item either.
    RECT save = item(u"Save")->screenRect;
    // Three pixels below Save lies the separator, which likewise must leave the menu open.
    tapScreen(save.left + 20, save.bottom + 3);
    EXPECT_NE(machine->findWindow(u"PopupMenu", std::nullopt), nullptr);
    tapItem(u"Open");
    EXPECT_EQ(machine->findWindow(u"PopupMenu", std::nullopt), nullptr);
    // With TPM_RETURNCMD the id is the result and the owner gets no command.
    EXPECT_EQ(g_notes, (std::vector<std::string>{"initmenupopup", "result 1"}));
}

TEST_F(PopupMenuTest, WithoutReturnCmdTheOwnerGetsTheCommandAndADismissalSendsNothing) {
    open(0);
    tapItem(u"Vibrate");
    // The result is 1 for success, not the id; the id 3 arrives as a command after the call has
    // returned, so it is posted and not sent.
    EXPECT_EQ(g_notes, (std::vector<std::string>{"initmenupopup", "result 1", "command 3 0"}));
    g_notes.clear();
    open(TPM_RETURNCMD);
    RECT rect = menuRect();
    // Taps just left of the menu, or just right of it when there is no room on the left.
    tapScreen(rect.left - 5 >= 0 ? rect.left - 5 : rect.right + 5, rect.top + 5);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"initmenupopup", "result 0"}));
    g_notes.clear();
    open(TPM_RETURNCMD);
    machine->key(VK_ESCAPE);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"initmenupopup", "result 0"}));
}

// A menu laid out for the screen as it was closes when the screen turns, choosing nothing, as a
// tap outside it would; the input panel going up or down leaves it open.
TEST_F(PopupMenuTest, TurningTheScreenClosesAnOpenMenuWithNothingChosen) {
    open(TPM_RETURNCMD, 120, 300);
    machine->execute([] {
        HWND menu = FindWindow(u"PopupMenu", nullptr);
        SendMessage(menu, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    });
    machine->runUntilIdle();
    EXPECT_NE(machine->findWindow(u"PopupMenu", std::nullopt), nullptr);
    ASSERT_TRUE(machine->rotate(90).ok());
    machine->runUntilIdle();
    EXPECT_EQ(machine->findWindow(u"PopupMenu", std::nullopt), nullptr);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"initmenupopup", "result 0"}));
    // Turned back before the fixture tears down.
    ASSERT_TRUE(machine->rotate(0).ok());
}

TEST_F(PopupMenuTest, ASubmenuOpensBesideItsItemAndItsItemsAreChosenAsAnyOther) {
    // Opening near the top left corner leaves room for the submenu on the right.
    open(TPM_RETURNCMD, 10, 10);
    RECT parent = menuRect();
    tapItem(u"Profiles");
    // The owner is told once for each popup, so opening the submenu adds a second note.
    EXPECT_EQ(g_notes, (std::vector<std::string>{"initmenupopup", "initmenupopup"}));
    auto ring = item(u"Ring");
    ASSERT_TRUE(ring.has_value());
    // The submenu may overlap its parent by up to four pixels.
    EXPECT_GE(ring->screenRect.left, parent.right - 4);
    EXPECT_TRUE(item(u"Silent")->grayed);
    tapItem(u"Ring");
    // The one outer TrackPopupMenuEx call returns the id chosen in the submenu.
    EXPECT_EQ(g_notes.back(), "result 11");
    bool open = true;
    // Choosing in the submenu must close the whole chain, parent included.
    machine->execute([&] { open = platform::user::popupMenuOpen(); });
    EXPECT_FALSE(open);
}

} // namespace
