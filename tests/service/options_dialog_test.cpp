// The Options dialog driven as a user drives it: the Options message the quick menu posts, taps on
// its tabs, check boxes and buttons, the title bar's ok button, the close that cancels, and turns
// of the screen; seen through the settings and the shortcut list in the registry, the controls'
// states and places, and the screen.
#include <string>
#include <vector>

#include "options_dialog_fixture.h"

namespace {

using namespace options_testing;

TEST_F(OptionsDialog, EachPageShowsExactlyItsControlsOverTheTabStrip) {
    boot();
    HWND dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(send(item(dialog, TABS), TCM_GETITEMCOUNT, 0, 0), 5);
    EXPECT_EQ(windowText(item(dialog, ABOUT_TEXT)).substr(0, 18), u"Norv Plus for Palk");
    // The first page shows first; then each tab is tapped in turn, and again the first.
    for (int page : {0, 1, 2, 3, 4, 0}) {
        if (page != 0 || send(item(dialog, TABS), TCM_GETCURSEL, 0, 0) != 0)
            showPage(dialog, page);
        EXPECT_EQ(send(item(dialog, TABS), TCM_GETCURSEL, 0, 0), page);
        for (std::size_t other = 0; other < PAGE_CONTROLS.size(); ++other) {
            for (int id : PAGE_CONTROLS[other])
                EXPECT_EQ(visible(item(dialog, id)), static_cast<int>(other) == page)
                    << "control " << id << " on page " << page;
        }
        for (int id : {TITLE, SEPARATOR, TABS})
            EXPECT_TRUE(visible(item(dialog, id))) << "control " << id << " on page " << page;
    }
}

TEST_F(OptionsDialog, OkWritesTheSettingsFromTheTicksAndCancelWritesNothing) {
    boot();
    std::optional<std::u16string> settingsBefore = text(u"Settings");
    std::optional<std::u16string> dateBefore = text(u"ShowDate");
    HWND dialog = openOptions();
    // Every option is on: every box is ticked, the large icons too.
    EXPECT_TRUE(ticked(dialog, ALARM));
    EXPECT_TRUE(ticked(dialog, MESSENGER_ON_GPRS));
    EXPECT_TRUE(ticked(dialog, LARGE_ICONS));
    EXPECT_FALSE(ticked(dialog, SHOW_DATE));

    // Ticks on three pages, then Cancel: nothing is written.
    tapControl(dialog, ALARM);
    showPage(dialog, 1);
    tapControl(dialog, CALCULATOR);
    showPage(dialog, 2);
    tapControl(dialog, SHOW_DATE);
    EXPECT_FALSE(ticked(dialog, ALARM));
    close(dialog);
    EXPECT_FALSE(exists(dialog));
    EXPECT_EQ(text(u"Settings"), settingsBefore);
    EXPECT_EQ(text(u"ShowDate"), dateBefore);

    // The same ticks, then OK: Alarm (1st), Calculator (11th) off; the date on.
    dialog = openOptions();
    EXPECT_TRUE(ticked(dialog, ALARM));
    tapControl(dialog, ALARM);
    showPage(dialog, 1);
    tapControl(dialog, CALCULATOR);
    showPage(dialog, 2);
    tapControl(dialog, SHOW_DATE);
    tapControl(dialog, VIBRATE);
    ok(dialog);
    EXPECT_FALSE(exists(dialog));
    EXPECT_EQ(text(u"Settings"), u"0111111110011111");
    EXPECT_EQ(text(u"ShowDate"), u"Y");
    // No shortcut was touched: the default list is still not stored.
    EXPECT_EQ(number(u"NoOfApp"), std::nullopt);
}

TEST_F(OptionsDialog, OkWithoutAChangeStillSavesTheSettings) {
    boot();
    m_machine->execute([] {
        HKEY key = nullptr;
        RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", 0, KEY_ALL_ACCESS, &key);
        RegDeleteValue(key, u"Settings");
        RegCloseKey(key);
    });
    ASSERT_EQ(text(u"Settings"), std::nullopt);
    ok(openOptions());
    EXPECT_TRUE(text(u"Settings").has_value());
    EXPECT_EQ(number(u"NoOfApp"), std::nullopt);
}

TEST_F(OptionsDialog, TheLargeIconToggleSavesTheListOnlyWhenItEndsChanged) {
    boot();
    HWND dialog = openOptions();
    showPage(dialog, 3);
    tapControl(dialog, LARGE_ICONS);
    tapControl(dialog, LARGE_ICONS);
    ok(dialog);
    EXPECT_EQ(number(u"NoOfApp"), std::nullopt);
    EXPECT_EQ(number(u"appchg"), std::nullopt);

    dialog = openOptions();
    showPage(dialog, 3);
    tapControl(dialog, LARGE_ICONS);
    ok(dialog);
    // The default list is stored, and the Today screen was told (its item has taken the mark
    // since, which leaves 0 where nothing was before).
    EXPECT_EQ(number(u"NoOfApp"), 5u);
    EXPECT_EQ(text(u"App0"), u"*.*");
    EXPECT_EQ(text(u"App4"), u"\\Windows\\BackLight.exe");
    EXPECT_TRUE(number(u"appchg").has_value());
    EXPECT_EQ(text(u"OPTION"), u"S");
}

// Rows tapped and deleted one after another, by their row on the screen at the time.
struct DeleteCase {
    const char* name;
    std::vector<int> deletedRows;
    std::vector<std::u16string> rowsLeft;
    std::vector<std::u16string> storedLeft;
};

class OptionsDelete : public OptionsDialog, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(OptionsDelete, EveryRowStaysBoundToItsOwnEntry) {
    boot(std::string(testing_support::EVERY_OPTION_ON) + THREE_SHORTCUTS);
    HWND dialog = openOptions();
    showPage(dialog, 3);
    HWND list = item(dialog, APPLICATION_LIST);
    ASSERT_EQ(rows(list), (std::vector<std::u16string>{u"Today", u"Regional Settings", u"Remove Programs"}));
    for (int row : GetParam().deletedRows) {
        tapRow(list, row);
        tapControl(dialog, DELETE_BUTTON);
    }
    EXPECT_EQ(rows(list), GetParam().rowsLeft);
    ok(dialog);
    EXPECT_EQ(storedList(), GetParam().storedLeft);
}

INSTANTIATE_TEST_SUITE_P(
    FirstSecondOrLast, OptionsDelete,
    ::testing::Values(DeleteCase{"FirstThenSecond", {0, 0}, {u"Remove Programs"}, {u"*.3"}},
                      DeleteCase{"FirstThenThird", {0, 1}, {u"Regional Settings"}, {u"*.2"}},
                      DeleteCase{"SecondThenThird", {1, 1}, {u"Today"}, {u"*.1"}},
                      DeleteCase{"LastThenTheOthers", {2, 0, 0}, {}, {}}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

TEST_F(OptionsDialog, DeleteWithNothingSelectedChangesNothingAndCancelKeepsTheStoredList) {
    boot(std::string(testing_support::EVERY_OPTION_ON) + THREE_SHORTCUTS);
    HWND dialog = openOptions();
    showPage(dialog, 3);
    HWND list = item(dialog, APPLICATION_LIST);
    tapControl(dialog, DELETE_BUTTON);
    EXPECT_EQ(rows(list).size(), 3u);
    ok(dialog);
    // Nothing changed, so nothing was written: the list is stored as it was seeded.
    EXPECT_EQ(number(u"appchg"), std::nullopt);

    dialog = openOptions();
    showPage(dialog, 3);
    list = item(dialog, APPLICATION_LIST);
    tapRow(list, 0);
    tapControl(dialog, DELETE_BUTTON);
    EXPECT_EQ(rows(list).size(), 2u);
    close(dialog);
    EXPECT_EQ(storedList(), (std::vector<std::u16string>{u"*.1", u"*.2", u"*.3"}));
}

TEST_F(OptionsDialog, TheApplicationsListShowsEachEntryByItsName) {
    boot(std::string(testing_support::EVERY_OPTION_ON) +
         "key HKCU\\Software\\Norv\\NorvPlus\n"
         "value \"NoOfApp\" dword 5\n"
         "value \"App0\" sz \"*.*\"\n"
         "value \"App1\" sz \"Programs\\\\File Explorer.lnk\"\n"
         "value \"App3\" sz \"\\\\My Documents\\\\a.b.txt\"\n"
         "value \"App4\" sz \"*.bt\"\n");
    HWND dialog = openOptions();
    HWND list = item(dialog, APPLICATION_LIST);
    // The empty position 2 has no row; the rows carry their list positions.
    EXPECT_EQ(rows(list), (std::vector<std::u16string>{u"Business Card Exchange", u"File Explorer", u"a.b",
                                                       u"Bluetooth"}));
    std::vector<LPARAM> positions;
    for (int row = 0; row < 4; ++row) {
        LVITEM lvItem = {};
        lvItem.mask = LVIF_PARAM;
        lvItem.iItem = row;
        send(list, LVM_GETITEM, 0, &lvItem);
        positions.push_back(lvItem.lParam);
    }
    EXPECT_EQ(positions, (std::vector<LPARAM>{0, 1, 3, 4}));
    close(dialog);
}

TEST_F(OptionsDialog, TheChineseInterfaceGivesTheListItsOwnFont) {
    for (DWORD language : {1033u, 1028u}) {
        m_machine.reset();
        boot(std::string(testing_support::EVERY_OPTION_ON) + "key HKCU\\MUI\nvalue \"CurLang\" dword " +
             std::to_string(language) + "\n");
        HWND dialog = openOptions();
        HFONT listFont = reinterpret_cast<HFONT>(send(item(dialog, APPLICATION_LIST), WM_GETFONT, 0, 0));
        HFONT dialogFont = reinterpret_cast<HFONT>(send(dialog, WM_GETFONT, 0, 0));
        LOGFONT description = {};
        m_machine->execute([&] { GetObject(listFont, sizeof(description), &description); });
        if (language == 1028) {
            EXPECT_NE(listFont, dialogFont);
            EXPECT_EQ(description.lfHeight, -11);
        } else {
            EXPECT_EQ(listFont, dialogFont);
        }
        ok(dialog);
    }
}

TEST_F(OptionsDialog, LandscapeRaisesTheFirstOthersBoxByAMinus2AndTheListByAPlus2) {
    boot();
    HWND dialog = openOptions();
    RECT alarm = screenRect(item(dialog, ALARM));
    int a = alarm.bottom - alarm.top;
    int vibrateTop = screenRect(item(dialog, VIBRATE)).top;
    int listTop = screenRect(item(dialog, APPLICATION_LIST)).top;
    ASSERT_TRUE(m_machine->rotate(90).ok());
    m_machine->runFor(500);
    ASSERT_TRUE(exists(dialog));
    RECT turnedAlarm = screenRect(item(dialog, ALARM));
    EXPECT_EQ(turnedAlarm.top, alarm.top);
    EXPECT_EQ(screenRect(item(dialog, VIBRATE)).top, vibrateTop - (a - 2));
    EXPECT_EQ(screenRect(item(dialog, APPLICATION_LIST)).top, listTop - (a + 2));
    // The dialog and its tab strip take the turned screen's width.
    EXPECT_EQ(screenRect(dialog).right - screenRect(dialog).left, 320);
    EXPECT_EQ(screenRect(item(dialog, TABS)).right - screenRect(item(dialog, TABS)).left, 324);
    ASSERT_TRUE(m_machine->rotate(0).ok());
    m_machine->runFor(500);
    EXPECT_EQ(screenRect(item(dialog, VIBRATE)).top, vibrateTop);
    EXPECT_EQ(screenRect(item(dialog, APPLICATION_LIST)).top, listTop);
    ok(dialog);
}

TEST_F(OptionsDialog, TheCheckBoxPagesAreFramedAndTheOthersAreNot) {
    boot();
    HWND dialog = openOptions();
    RECT client = {};
    POINT origin = {0, 0};
    m_machine->execute([&] {
        GetClientRect(dialog, &client);
        ClientToScreen(dialog, &origin);
    });
    // The title line, the bottom line, and the frame's bottom side below the last box, where the
    // Applications and About pages have nothing.
    auto black = [&](int x, int y) {
        platform::ScreenImage screen = m_machine->screenImage();
        return screen.pixels[(origin.y + y) * screen.width + origin.x + x] == 0;
    };
    for (int page : {0, 1, 2, 3, 4}) {
        showPage(dialog, page);
        EXPECT_TRUE(black(client.right / 2, 20)) << "page " << page;
        EXPECT_TRUE(black(client.right / 2, client.bottom - 1)) << "page " << page;
        EXPECT_EQ(black(20, client.bottom - 28), page <= 2) << "page " << page;
    }
    ok(dialog);
}

} // namespace
