// The Today item on the Today screen: its window and entry points, the refresh query and when it
// asks for a repaint, and the strip it paints.
#include <string>
#include <vector>

#include "device/shell/shell_image.h"
#include "fake_resident.h"
#include "platform/host/hardware.h"
#include "today_fixture.h"

namespace {

using testing_support::ITEM_REPAINT;
using testing_support::REFRESH_PERIOD_MS;

class TodayItem : public testing_support::TodayScreen {};

constexpr std::uint32_t LINE_COLOR = 0x6080C0;
constexpr std::uint32_t ITEM_ICON_BLUE = 0x2050C0;

TEST_F(TodayItem, EnabledItemIsStackedBelowTheBuiltInItems) {
    boot();
    std::vector<HWND> items = itemWindows();
    ASSERT_EQ(items.size(), 1u);
    RECT rect = itemRect();
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 240);
    EXPECT_EQ(rect.bottom - rect.top, 60);
    // Below the taskbar and the date and owner lines.
    EXPECT_EQ(rect.top, 26 + 42);
    EXPECT_EQ(events("today item \"Norv Plus\" shown", 0).size(), 1u);

    // The item's icon, the tab line in the screen's line colour and the gauge frame.
    EXPECT_EQ(itemPixel(9, 9), ITEM_ICON_BLUE);
    EXPECT_EQ(itemPixel(10, 20), LINE_COLOR);
    EXPECT_EQ(itemPixel(23, 24), 0x000000u);
}

TEST_F(TodayItem, FirstQueryRepaintsAndSetsTheHeightThenNothingChangedAnswersZero) {
    boot();
    EXPECT_EQ(query(0), 1);
    EXPECT_EQ(m_record.cyp, 60u);
    // The next query reads the levels from the registry rather than measuring them; from then on
    // a query with nothing changed asks for nothing.
    query();
    EXPECT_EQ(query(), 0);
    // A height the screen changed is put back and repainted.
    EXPECT_EQ(query(45), 1);
    EXPECT_EQ(m_record.cyp, 60u);
}

TEST_F(TodayItem, RepaintsWithinOnePeriodOfAPublishedChangeAndNotWhileNothingChanges) {
    boot();
    auto pid = m_machine->launch(u"\\Windows\\norvplus.exe", u"");
    ASSERT_TRUE(pid.ok()) << pid.error();
    // The resident program's first status cycles and the operator's name from the network, then
    // the screen's refreshes settle.
    m_machine->runFor(20000);
    std::size_t steady = eventCount();
    m_machine->runFor(5 * REFRESH_PERIOD_MS);
    EXPECT_TRUE(events(ITEM_REPAINT, steady).empty());

    // What the resident program publishes: it measures the battery at its next status cycle.
    auto published = [&](const std::u16string& name, DWORD value) {
        for (int step = 0; step < 200; ++step) {
            if (testing_support::registryNumber(*m_machine, HKEY_CURRENT_USER, testing_support::NORV_KEY,
                                                name) == std::optional<DWORD>(value))
                return true;
            m_machine->runFor(100);
        }
        return false;
    };
    struct Change {
        const char* what;
        std::function<void()> make;
        std::u16string value;
        DWORD number;
    };
    const Change changes[] = {
        {"battery level",
         [&] { m_machine->execute([] { platform::hardware::hardware().setBatteryPercent(40); }); }, u"BTRY",
         40},
        {"phone profile", [&] { setNumber(u"phnProfile", 1); }, u"phnProfile", 1},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        ASSERT_TRUE(published(change.value, change.number));
        std::size_t from = eventCount();
        m_machine->runFor(REFRESH_PERIOD_MS);
        EXPECT_EQ(events(ITEM_REPAINT, from).size(), 1u);
        std::size_t after = eventCount();
        m_machine->runFor(4 * REFRESH_PERIOD_MS);
        EXPECT_TRUE(events(ITEM_REPAINT, after).empty());
    }
}

TEST_F(TodayItem, OperatorNamesDifferingOnlyInLetterCaseAreNotTakenOver) {
    boot();
    setText(u"Opr", u"Network One");
    settle();
    setText(u"Opr", u"NETWORK one");
    EXPECT_EQ(query(), 0);
    std::vector<std::uint32_t> shown = itemPixels();
    setText(u"Opr", u"Network One");
    EXPECT_EQ(query(), 0);
    EXPECT_EQ(firstDifference(itemPixels(), shown), "");
}

TEST_F(TodayItem, ANewOperatorOnTheApplicationsPageIsStoredAndShownOnTheMainPage) {
    boot();
    settle();
    tap(120, 10); // the Applications tab
    setText(u"Opr", u"Network Two");
    EXPECT_EQ(query(), 0);
    tap(50, 10); // the Main tab
    std::vector<std::uint32_t> shown = itemPixels();
    // The same strip as one that took the name over on the Main page.
    setText(u"Opr", u"Network Three");
    EXPECT_EQ(query(), 1);
    setText(u"Opr", u"Network Two");
    EXPECT_EQ(query(), 1);
    EXPECT_EQ(firstDifference(itemPixels(), shown), "");
}

// Pairs of registry states that must look the same on the strip.
struct SameLook {
    const char* what;
    std::function<void()> first;
    std::function<void()> second;
};

TEST_F(TodayItem, EdgeCasesOfTheDataLookAsTheyMust) {
    boot();
    const std::u16string p3 = testing_support::NORV_KEY + u"\\P3";
    const std::u16string c2 = testing_support::NORV_KEY + u"\\C2";
    setText(u"Name", u"Home", c2);
    setText(u"NA", u"+100", c2);
    const SameLook cases[] = {
        {"no phone profile reads five stars", [&] { deleteValue(u"phnProfile"); },
         [&] {
             setNumber(u"phnProfile", 3);
             setText(u"Name", u"*****", p3);
         }},
        {"a divert in progress shows no divert",
         [&] {
             setNumber(u"fwdProfile", 2);
             setNumber(u"fwdinprogress", 1);
             setText(u"Flags", u"1000");
         },
         [&] {
             setNumber(u"fwdProfile", 2);
             setNumber(u"fwdinprogress", 1);
             setText(u"Flags", u"0000");
         }},
        {"a given-up divert shows no name",
         [&] {
             setNumber(u"fwdinprogress", 0);
             setNumber(u"fwdProfile", 255);
             setText(u"Flags", u"1000");
         },
         [&] {
             setText(u"Name", u"", c2);
             setNumber(u"fwdProfile", 255);
             setText(u"Flags", u"0000");
         }},
        {"battery absent on a query that does not measure is full",
         [&] {
             deleteValue(u"BTRY");
             deleteValue(u"MEM");
         },
         [&] {
             setNumber(u"BTRY", 100);
             setNumber(u"MEM", 100);
         }},
    };
    for (const SameLook& c : cases) {
        SCOPED_TRACE(c.what);
        skipMeasuringQueries(2);
        c.first();
        query();
        std::vector<std::uint32_t> first = itemPixels();
        c.second();
        query();
        EXPECT_EQ(firstDifference(itemPixels(), first), "");
    }
}

TEST_F(TodayItem, TheBatteryLevelComesFromTheRegistryExceptOnEveryEighthQuery) {
    boot();
    // The first query measures (a full battery); the next seven read "BTRY".
    setNumber(u"BTRY", 40);
    EXPECT_EQ(query(), 1);
    EXPECT_EQ(query(), 1);
    EXPECT_EQ(query(), 0);
    deleteValue(u"BTRY");
    EXPECT_EQ(query(), 1);
    setNumber(u"BTRY", 40);
    for (int i = 0; i < 4; ++i)
        query();
    // The ninth query measures again: the probe's full battery replaces the stored 40.
    EXPECT_EQ(query(), 1);
}

TEST_F(TodayItem, ADateChangeRepaintsOnEitherPage) {
    boot();
    settle();
    m_machine->setDeviceUnixMs(m_machine->deviceUnixMs() + 86400000);
    EXPECT_EQ(query(), 1);
    tap(120, 10);
    EXPECT_EQ(query(), 0);
    m_machine->setDeviceUnixMs(m_machine->deviceUnixMs() + 86400000);
    EXPECT_EQ(query(), 1);
    EXPECT_EQ(query(), 0);
}

TEST_F(TodayItem, AChangedShortcutListIsReloadedButOnTheMainPageAsksNoRepaint) {
    boot();
    settle();
    setNumber(u"NoOfApp", 1);
    setText(u"App0", u"*.6");
    setNumber(u"appchg", 1);
    EXPECT_EQ(query(), 0);
    EXPECT_EQ(
        testing_support::registryNumber(*m_machine, HKEY_CURRENT_USER, testing_support::NORV_KEY, u"appchg"),
        std::optional<DWORD>(0));
    // The one entry of the new list is the row's first.
    m_machine->runFor(10);
    tap(120, 10);
    std::size_t from = eventCount();
    tap(20, 40);
    EXPECT_EQ(events("start \\Windows\\ctlpnl.exe \"cplmain.cpl,19,0\"", from).size(), 1u);
    // On the Applications page the same change asks for a repaint.
    setNumber(u"appchg", 1);
    EXPECT_EQ(query(), 1);
}

TEST_F(TodayItem, TheItemListBroadcastDropsAndRestoresTheItem) {
    boot();
    HWND today = todayWindow();
    auto setEnabled = [&](DWORD enabled) {
        m_machine->execute([&] {
            HKEY key = nullptr;
            RegOpenKeyEx(HKEY_LOCAL_MACHINE, device::shell::kNorvPlusTodayItem, 0, KEY_ALL_ACCESS, &key);
            RegSetValueEx(key, u"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enabled),
                          sizeof(enabled));
            RegCloseKey(key);
        });
        ASSERT_TRUE(m_machine->send(today, WM_WININICHANGE, 0xF2, 0).ok());
        m_machine->runFor(100);
    };
    setEnabled(0);
    EXPECT_TRUE(itemWindows().empty());
    setEnabled(1);
    EXPECT_EQ(itemWindows().size(), 1u);
    // The list survives with the library: a new item window after the broadcast still shows it.
    EXPECT_EQ(query(0), 1);
}

// Ordinal 240 and 241 called directly, as another host of the item would.
HWND driverParent = nullptr;
std::vector<HWND> driverResults;
int driverChildren = 0;

int ordinalDriver(HINSTANCE instance, LPCWSTR) {
    HMODULE library = LoadLibrary(u"\\Windows\\palktoday.dll");
    auto initialize =
        reinterpret_cast<PFNCUSTOMINITIALIZEITEM>(GetProcAddress(library, MAKEINTRESOURCE(240)));
    if (!initialize || GetProcAddress(library, u"InitializeCustomItem") != nullptr)
        return 1;
    WNDCLASS windowClass = {};
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"ItemParent";
    RegisterClass(&windowClass);
    driverParent =
        CreateWindowEx(0, u"ItemParent", u"", WS_POPUP, 0, 0, 240, 200, nullptr, nullptr, instance, nullptr);
    TODAYLISTITEM record = {};
    record.hinstDLL = library;
    record.fEnabled = TRUE;
    driverResults.push_back(initialize(&record, driverParent));
    driverResults.push_back(initialize(&record, driverParent));
    record.fEnabled = FALSE;
    driverResults.push_back(initialize(&record, driverParent));
    driverChildren = 0;
    for (HWND child = GetWindow(driverParent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[64] = {};
        GetClassName(child, name, 64);
        if (lstrcmpi(name, u"palktoday") == 0)
            ++driverChildren;
    }
    DestroyWindow(driverParent);
    FreeLibrary(library);
    return 0;
}

TEST_F(TodayItem, OrdinalTwoHundredFortyTwiceLeavesOneWindowAndNoneWhenSwitchedOff) {
    boot();
    m_machine->registerBuiltin(u"\\Windows\\ordinaldriver.exe", ordinalDriver);
    driverResults.clear();
    auto pid = m_machine->launch(u"\\Windows\\ordinaldriver.exe", u"");
    ASSERT_TRUE(pid.ok()) << pid.error();
    m_machine->runFor(500);
    ASSERT_EQ(testing_support::exitCodeOf(*m_machine, pid.value()), std::optional<DWORD>(0));
    ASSERT_EQ(driverResults.size(), 3u);
    EXPECT_NE(driverResults[0], nullptr);
    EXPECT_NE(driverResults[1], nullptr);
    EXPECT_EQ(driverResults[2], nullptr);
    // The second call replaced the first window; the switched-off call left it in place.
    EXPECT_EQ(driverChildren, 1);
}

TEST_F(TodayItem, TheOptionsEntryStartsTheResidentProgramAndPostsOptions) {
    boot();
    m_machine->registerBuiltin(u"\\Windows\\norvplus.exe", testing_support::fakeResidentMain);
    auto pid = m_machine->launch(u"\\Windows\\ctlpnl.exe", u"cplmain.cpl,13,0");
    ASSERT_TRUE(pid.ok()) << pid.error();
    m_machine->runFor(300);
    HWND page = m_machine->findWindow(u"Dialog", u"Today");
    ASSERT_NE(page, nullptr);
    std::size_t from = eventCount();
    ASSERT_TRUE(m_machine->clickButton(u"Options...").ok());
    m_machine->runFor(1000);
    EXPECT_EQ(events("start \\Windows\\norvplus.exe", from).size(), 1u);
    // MSG_OPTIONS with the Today settings page as the owner to be.
    std::vector<std::string> posted = events("resident ", from);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], "resident 1125 0 " + std::to_string(reinterpret_cast<std::uintptr_t>(page)));
}

} // namespace
