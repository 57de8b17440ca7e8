// List boxes and drop-down list combo boxes: sorting and finding, item data, hidden stores,
// choosing by the stylus and the keys, scrolling, and the combo's drop-down list.
#include <algorithm>

#include "controls_fixture.h"

using namespace controls_testing;

namespace {

// Drives list boxes and combo boxes inside a booted machine and checks their answers, their text
// and the notes the host records for WM_COMMAND. A test passes start() a callback that creates the
// controls in the host program, looks them up by id, then sends messages, taps or presses keys.
// Notes gather in the shared g_notes, so a test that checks an exact sequence clears it just
// before the step of interest. ComboTest builds on the same helper and opens with a ready-filled
// combo.
class ListsTest : public ControlsTest {
  protected:
    // The message is a parameter so that one helper serves both LB_GETTEXT and CB_GETLBTEXT.
    // Neither message carries a buffer size, so items read through here must stay under 64
    // characters including the terminator.
    std::u16string itemText(HWND list, UINT message, int index) {
        WCHAR buffer[64] = {};
        send(list, message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
};

TEST_F(ListsTest, ASortedListOrdersWithoutRegardToCaseAndFindsByPrefixFromAnIndexWrapping) {
    start([](HWND host) {
        CreateWindowEx(0, u"LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_SORT, 10, 10, 150, 100,
                       host, idOf(1), nullptr, nullptr);
    });
    HWND list = control(1);
    for (const char16_t* item : {u"banana", u"Apple", u"cherry", u"apple pie"}) {
        sendText(list, LB_ADDSTRING, 0, item);
    }
    std::vector<std::u16string> order;
    // The count is asked for again on each pass, and indexes run in display order, so the vector
    // shows the sorted order rather than the order of adding.
    for (int i = 0; i < send(list, LB_GETCOUNT); ++i) {
        order.push_back(itemText(list, LB_GETTEXT, i));
    }
    EXPECT_EQ(order, (std::vector<std::u16string>{u"Apple", u"apple pie", u"banana", u"cherry"}));

    struct Find {
        UINT message;
        int start;
        const char16_t* text;
        LRESULT found;
    };
    // The search starts at the item after the given index and looks at the start item last. With
    // Apple, apple pie, banana, cherry, "app" from 0 gives 1, while from 1 it passes 2 and 3 and
    // wraps to 0. The exact search for "apple" from 0 rejects "apple pie" and comes back round to
    // 0 itself.
    const Find finds[] = {
        {LB_FINDSTRING, -1, u"APP", 0},
        {LB_FINDSTRING, 0, u"app", 1},
        {LB_FINDSTRING, 1, u"app", 0},
        {LB_FINDSTRING, 2, u"ch", 3},
        {LB_FINDSTRING, -1, u"kiwi", LB_ERR},
        {LB_FINDSTRINGEXACT, -1, u"BANANA", 2},
        {LB_FINDSTRINGEXACT, -1, u"ban", LB_ERR},
        {LB_FINDSTRINGEXACT, 0, u"apple", 0},
    };
    for (const Find& find : finds) {
        EXPECT_EQ(sendText(list, find.message, static_cast<WPARAM>(find.start), find.text), find.found)
            << "start " << find.start;
    }
    EXPECT_EQ(sendText(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), u"Ch"), 3);
    EXPECT_EQ(send(list, LB_GETCURSEL), 3);
    EXPECT_EQ(send(list, LB_GETTEXTLEN, 1), 9);
    EXPECT_EQ(send(list, LB_GETTEXTLEN, 9), LB_ERR);
    // Inserting at a position keeps that position even in a sorted list; the selection moves along.
    EXPECT_EQ(sendText(list, LB_INSERTSTRING, 0, u"zebra"), 0);
    // "cherry" was selected at 3, and the row inserted above it pushes it to 4.
    EXPECT_EQ(send(list, LB_GETCURSEL), 4);
    // An index of -1 appends without sorting, so "aardvark" lands last, at 5.
    EXPECT_EQ(sendText(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), u"aardvark"), 5);
    // Row 4 is the selected "cherry". Deleting it returns the five rows left and leaves nothing
    // selected, instead of passing the selection to a neighbour.
    EXPECT_EQ(send(list, LB_DELETESTRING, 4), 5);
    EXPECT_EQ(send(list, LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(send(list, LB_SETCURSEL, 9), LB_ERR);
    EXPECT_EQ(send(list, LB_SETCURSEL, 2), 2);
    // Clearing the selection with -1 also answers LB_ERR, so this result alone does not tell
    // success from a bad index; the next query does.
    EXPECT_EQ(send(list, LB_SETCURSEL, static_cast<WPARAM>(-1)), LB_ERR);
    EXPECT_EQ(send(list, LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(send(list, LB_RESETCONTENT), 0);
    EXPECT_EQ(send(list, LB_GETCOUNT), 0);
    EXPECT_EQ(sendText(list, LB_FINDSTRING, static_cast<WPARAM>(-1), u"a"), LB_ERR);
}

TEST_F(ListsTest, AHiddenListBoxKeepsStringsAndItemData) {
    start([](HWND host) {
        CreateWindowEx(0, u"LISTBOX", nullptr, WS_CHILD, 0, 0, 10, 10, host, idOf(7), nullptr, nullptr);
    });
    HWND store = control(7);
    for (int i = 0; i < 50; ++i) {
        // The letters repeat after 26, so item 27 is "entry B" (27 % 26 = 1) and its data is 1027.
        // Without LBS_SORT the duplicates stay in the order they were added.
        std::u16string item = u"entry " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        LRESULT at = sendText(store, LB_ADDSTRING, 0, item.c_str());
        EXPECT_EQ(send(store, LB_SETITEMDATA, static_cast<WPARAM>(at), 1000 + i), TRUE);
    }
    EXPECT_EQ(send(store, LB_GETCOUNT), 50);
    EXPECT_EQ(itemText(store, LB_GETTEXT, 27), u"entry B");
    EXPECT_EQ(send(store, LB_GETITEMDATA, 27), 1027);
    // 50 is one past the last valid index, 49.
    EXPECT_EQ(send(store, LB_GETITEMDATA, 50), LB_ERR);
    EXPECT_EQ(send(store, LB_SETITEMDATA, 50, 1), LB_ERR);
}

// A worker fills a list box of the user-interface thread the way a background fill hands over its
// rows: each send waits for the list's own thread to answer, and the answer comes back.
DWORD fillFromWorker(LPVOID parameter) {
    auto list = static_cast<HWND>(parameter);
    for (const char16_t* name : {u"Contacts", u"Calculator", u"File Explorer"}) {
        // The list sorts, so the answers are not simply 0, 1, 2: "Contacts" goes to 0,
        // "Calculator" goes before it at 0 too, and "File Explorer" follows both at 2.
        LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        g_notes.push_back("added at " + std::to_string(at));
    }
    g_notes.push_back("count " + std::to_string(SendMessage(list, LB_GETCOUNT, 0, 0)));
    WCHAR text[32] = {};
    SendMessage(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    // Each wide character is narrowed to a char, which keeps the text intact only for plain ASCII
    // names.
    g_notes.push_back("second " + std::string(text, text + lstrlen(text)));
    return 0;
}

TEST_F(ListsTest, SendsFromAWorkerThreadToAListBoxAreAnsweredByItsOwnThread) {
    start([](HWND host) {
        HWND list = CreateWindowEx(0, u"LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | LBS_SORT, 0, 0, 100, 60,
                                   host, idOf(7), nullptr, nullptr);
        // The worker is started before the host reaches its message loop; its sends are answered
        // once the list's thread retrieves messages there. Closing the handle does not stop the
        // thread.
        HANDLE worker = CreateThread(nullptr, 0, fillFromWorker, list, 0, nullptr);
        CloseHandle(worker);
    });
    machine->runUntilIdle();
    EXPECT_EQ(g_notes, (std::vector<std::string>{"added at 0", "added at 0", "added at 2", "count 3",
                                                 "second Contacts"}));
    EXPECT_EQ(itemText(control(7), LB_GETTEXT, 0), u"Calculator");
}

TEST_F(ListsTest, TheStylusAndKeysChooseItemsAndTheScrollBarMovesTheView) {
    start([](HWND host) {
        // LBS_NOTIFY is what makes the list report to its parent; without it the notes checked
        // below would not appear.
        HWND list = CreateWindowEx(0, u"LISTBOX", nullptr,
                                   WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10, 10, 150,
                                   60, host, idOf(3), nullptr, nullptr);
        for (int i = 0; i < 20; ++i) {
            std::u16string item = u"item " + std::u16string(1, static_cast<char16_t>(u'a' + i));
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
    });
    HWND list = control(3);
    int rowHeight = 0;
    machine->execute([&] {
        HDC dc = GetDC(list);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRIC metrics{};
        GetTextMetrics(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(list, dc);
        // The tap positions and the visible row count below all rest on a row being the font
        // height plus 2, so they move together if the row layout changes.
        rowHeight = metrics.tmHeight + 2;
    });
    // The offset counts from the window's outer edge: 1 for the border, one whole row to skip row
    // 0, then half a row to hit the middle of row 1.
    tap(list, 20, 1 + rowHeight + rowHeight / 2);
    EXPECT_EQ(send(list, LB_GETCURSEL), 1);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"command 3 1"}));
    // Tapping the same item again, later, is no change.
    machine->runFor(600);
    tap(list, 20, 1 + rowHeight + rowHeight / 2);
    // Lets the double-tap time run out again, so the next tap starts a new pair.
    machine->runFor(600);
    EXPECT_EQ(g_notes.size(), 1u);
    // A double tap tells of the double tap as well.
    g_notes.clear();
    tap(list, 20, 1 + rowHeight / 2);
    tap(list, 20, 1 + rowHeight / 2);
    // The first tap moves the selection from 1 to 0 and the second only completes the double tap,
    // hence one note of each kind.
    EXPECT_EQ(g_notes, (std::vector<std::string>{"command 3 1", "command 3 2"}));
    machine->key(VK_DOWN);
    machine->key(VK_DOWN);
    EXPECT_EQ(send(list, LB_GETCURSEL), 2);
    // The down arrow of the scroll bar scrolls one line and leaves the selection; choosing the
    // last item brings it into view.
    EXPECT_EQ(send(list, LB_GETTOPINDEX), 0);
    tap(list, 150 - 6, 60 - 6);
    EXPECT_EQ(send(list, LB_GETTOPINDEX), 1);
    EXPECT_EQ(send(list, LB_GETCURSEL), 2);
    send(list, LB_SETCURSEL, 19);
    // The border takes 2 of the 60 pixels and the division drops a partly visible row. If rows
    // were 15 high, 58 / 15 gives 3 and the top index would be 17, with item 19 on the last full
    // row.
    int rows = (60 - 2) / rowHeight;
    EXPECT_EQ(send(list, LB_GETTOPINDEX), 20 - rows);
    send(list, LB_SETTOPINDEX, 0);
    EXPECT_EQ(send(list, LB_GETTOPINDEX), 0);
    // The selected row is drawn in the highlight colour only once it is in view.
    send(list, LB_SETCURSEL, 0);
    // The host sits at the screen origin, so the list at 10, 10 has its first row just inside the
    // border at 12, 12.
    EXPECT_EQ(pixel(12, 12), 0x000080u);
}

class ComboTest : public ListsTest {
  protected:
    void SetUp() override {
        // The height of 100 passed here is not the closed field's height, as the first combo test
        // checks.
        start([](HWND host) {
            HWND combo =
                CreateWindowEx(0, u"COMBOBOX", nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP,
                               10, 10, 120, 100, host, idOf(4), nullptr, nullptr);
            for (const char16_t* item : {u"Normal", u"Silent", u"Outdoor"}) {
                SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
            }
        });
        combo = control(4);
    }

    // The open list is a window of its own, found by class name; null means that it is closed.
    HWND dropDown() { return machine->findWindow(u"ComboLBox", std::nullopt); }

    HWND combo = nullptr;
};

TEST_F(ComboTest, ATapOpensTheListBelowTheFieldAndATapOnAnItemChoosesItAndClosesIt) {
    EXPECT_EQ(send(combo, CB_GETCURSEL), CB_ERR);
    RECT field = screenRect(combo);
    EXPECT_LT(field.bottom - field.top, 30); // the field, not the list's height
    tap(combo, 60, 5);
    EXPECT_EQ(send(combo, CB_GETDROPPEDSTATE), TRUE);
    HWND list = dropDown();
    ASSERT_NE(list, nullptr);
    RECT listRect = screenRect(list);
    EXPECT_EQ(listRect.top, field.bottom);
    EXPECT_EQ(listRect.left, field.left);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"command 4 3", "command 4 7"}));
    g_notes.clear();
    // Taking a third of the inner height works only while the list is sized to exactly its three
    // items.
    int rowHeight = (listRect.bottom - listRect.top - 2) / 3;
    tapScreen(listRect.left + 20, listRect.top + 1 + rowHeight + rowHeight / 2);
    EXPECT_EQ(send(combo, CB_GETDROPPEDSTATE), FALSE);
    EXPECT_EQ(dropDown(), nullptr);
    EXPECT_EQ(send(combo, CB_GETCURSEL), 1);
    EXPECT_EQ(text(combo), u"Silent");
    // The order is part of the check: the list reports that it closed (8) before the selection
    // change (1).
    EXPECT_EQ(g_notes, (std::vector<std::string>{"command 4 9", "command 4 8", "command 4 1"}));
    EXPECT_EQ(itemText(combo, CB_GETLBTEXT, 2), u"Outdoor");
    EXPECT_EQ(send(combo, CB_GETLBTEXTLEN, 2), 7);
}

TEST_F(ComboTest, ATapOutsideClosesTheListWithoutChangingTheSelection) {
    send(combo, CB_SETCURSEL, 2);
    // Opening the list creates a window, so this must run on the window's own thread rather than
    // through send().
    EXPECT_EQ(sendOnDevice(combo, CB_SHOWDROPDOWN, TRUE), TRUE);
    ASSERT_NE(dropDown(), nullptr);
    g_notes.clear();
    tapScreen(200, 300);
    EXPECT_EQ(dropDown(), nullptr);
    EXPECT_EQ(send(combo, CB_GETCURSEL), 2);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"command 4 8"}));
    sendOnDevice(combo, CB_SHOWDROPDOWN, TRUE);
    EXPECT_EQ(send(combo, CB_GETDROPPEDSTATE), TRUE);
    sendOnDevice(combo, CB_SHOWDROPDOWN, FALSE);
    EXPECT_EQ(dropDown(), nullptr);
}

TEST_F(ComboTest, KeysChangeTheSelectionAndTheListMessagesWorkAsTheListBoxes) {
    focus(combo);
    g_notes.clear();
    machine->key(VK_DOWN);
    EXPECT_EQ(send(combo, CB_GETCURSEL), 0);
    machine->key(VK_DOWN);
    machine->key(VK_DOWN);
    machine->key(VK_DOWN);
    EXPECT_EQ(send(combo, CB_GETCURSEL), 2);
    machine->key(VK_UP);
    EXPECT_EQ(send(combo, CB_GETCURSEL), 1);
    // Five presses give four notes: none to 0, 0 to 1, 1 to 2, then a press at the last item that
    // changes nothing, then 2 back to 1.
    EXPECT_EQ(g_notes,
              (std::vector<std::string>{"command 4 1", "command 4 1", "command 4 1", "command 4 1"}));
    EXPECT_EQ(sendText(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"outdoor"), 2);
    EXPECT_EQ(sendText(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), u"N"), 0);
    EXPECT_EQ(text(combo), u"Normal");
    EXPECT_EQ(send(combo, CB_SETITEMDATA, 1, 77), TRUE);
    EXPECT_EQ(send(combo, CB_GETITEMDATA, 1), 77);
    // Item 0 is the selected one, so its removal also empties the field's text.
    EXPECT_EQ(send(combo, CB_DELETESTRING, 0), 2);
    EXPECT_EQ(send(combo, CB_GETCURSEL), CB_ERR);
    EXPECT_EQ(text(combo), u"");
    EXPECT_EQ(send(combo, CB_SETCURSEL, 5), CB_ERR);
    EXPECT_EQ(send(combo, CB_GETCOUNT), 2);
}

} // namespace

namespace {

// Uses ListsTest because ComboTest's setup would already have made a CBS_DROPDOWNLIST combo with
// the same id.
TEST_F(ListsTest, ADropDownComboHasAnEditForItsTextThatFollowsTheChosenItem) {
    start([](HWND host) {
        HWND combo = CreateWindowEx(0, u"COMBOBOX", nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10,
                                    120, 100, host, idOf(4), nullptr, nullptr);
        for (const char16_t* item : {u"Normal", u"Silent"}) {
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        }
    });
    HWND combo = control(4);
    HWND edit = nullptr;
    machine->execute([&] { edit = GetWindow(combo, GW_CHILD); });
    ASSERT_NE(edit, nullptr);
    send(combo, CB_SETCURSEL, 1);
    EXPECT_EQ(text(edit), u"Silent");
    EXPECT_EQ(text(combo), u"Silent");
    // A selection set by the program sends the host nothing, even though the edit's text changed.
    EXPECT_TRUE(g_notes.empty());
    focus(combo);
    machine->typeText(u"x");
    // Focus given to the combo reaches its edit, and the caret is at the start of the text, so the
    // letter goes in front.
    EXPECT_EQ(text(combo), u"xSilent");
    // Looks for one note among the others, since focusing and typing may add more.
    EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), "command 4 5"), g_notes.end());
}

} // namespace
