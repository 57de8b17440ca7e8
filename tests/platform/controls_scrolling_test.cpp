// Controls that hold more than they show: a list box, a combo box's list, a multi-line edit and a
// list view in report view show the window's scroll bar while their content does not fit, scroll
// by taps on its arrows and track and by drags of its thumb, and move the thumb as keys move the
// view. The bar is read from the screen: its thumb's outline on the middle column of the track.
#include <string>

#include "controls_fixture.h"
#include "platform/commctrl.h"

using namespace controls_testing;

namespace {

constexpr int kBarPx = 13;
/// The height of a list's row in the default font, measured when the controls are made.
inline int g_rowHeight = 0;

int rowHeightOnDevice(HWND window) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return metrics.tmHeight + 2;
}

/// Adds count rows labelled with the prefix and a letter to a list view, on the device.
void insertRows(HWND list, const std::u16string& prefix, int count) {
    for (int i = 0; i < count; ++i) {
        std::u16string label = prefix + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        LVITEM item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = label.data();
        ListView_InsertItem(list, &item);
    }
}

class ScrollingTest : public ControlsTest {
  protected:
    /// The vertical bar of a control, on the screen.
    RECT bar(HWND window) {
        RECT rect = screenRect(window);
        return RECT{rect.right - kBarPx, rect.top, rect.right, rect.bottom};
    }

    int clientWidth(HWND window) {
        RECT client{};
        machine->execute([&] { GetClientRect(window, &client); });
        return client.right;
    }

    bool hasBar(HWND window) {
        return clientWidth(window) < screenRect(window).right - screenRect(window).left;
    }

    /// The top of the thumb's outline, in pixels below the top of the track; -1 when the track
    /// shows no thumb.
    int thumbOffset(HWND window) {
        RECT strip = bar(window);
        int x = strip.left + kBarPx / 2;
        for (int y = strip.top + kBarPx; y < strip.bottom - kBarPx; ++y) {
            if (pixel(x, y) == 0x000000u) {
                return y - (strip.top + kBarPx);
            }
        }
        return -1;
    }

    /// The room the thumb has to travel: the track less the thumb.
    int thumbTravel(HWND window) {
        RECT strip = bar(window);
        int x = strip.left + kBarPx / 2;
        int bottom = strip.bottom - kBarPx - 1;
        int thumbBottom = bottom;
        while (thumbBottom > strip.top + kBarPx && pixel(x, thumbBottom) != 0x000000u) {
            --thumbBottom;
        }
        int length = thumbBottom - (strip.top + kBarPx + thumbOffset(window)) + 1;
        return (strip.bottom - strip.top - 2 * kBarPx) - length;
    }

    void tapBar(HWND window, int y) {
        RECT strip = bar(window);
        tapScreen(strip.left + kBarPx / 2, strip.top + y);
        machine->runUntilIdle();
    }

    void tapDownArrow(HWND window) {
        RECT strip = bar(window);
        tapBar(window, strip.bottom - strip.top - kBarPx / 2);
    }

    /// Drags the thumb by dy pixels, from a point inside it.
    void dragThumb(HWND window, int dy) {
        RECT strip = bar(window);
        int x = strip.left + kBarPx / 2;
        int y = strip.top + kBarPx + thumbOffset(window) + 2;
        machine->stylus(platform::StylusAction::Down, x, y);
        machine->stylus(platform::StylusAction::Move, x, y + dy / 2);
        machine->stylus(platform::StylusAction::Move, x, y + dy);
        machine->stylus(platform::StylusAction::Up, x, y + dy);
        machine->runUntilIdle();
    }

    void addItems(HWND list, UINT message, int from, int to) {
        for (int i = from; i < to; ++i) {
            std::u16string item = u"item " + std::u16string(1, static_cast<char16_t>(u'a' + i));
            sendText(list, message, 0, item.c_str());
        }
    }
};

} // namespace

TEST_F(ScrollingTest, AListBoxShowsItsBarWhileItsItemsDoNotFitAndScrollsByIt) {
    start([](HWND host) {
        g_rowHeight = rowHeightOnDevice(host);
        CreateWindowEx(0, u"LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 10, 10, 100,
                       2 + 4 * g_rowHeight, host, idOf(1), nullptr, nullptr);
    });
    HWND list = control(1);
    addItems(list, LB_ADDSTRING, 0, 4);
    // Four rows fit: no bar, the frame's right edge where the bar would be.
    EXPECT_FALSE(hasBar(list));
    EXPECT_EQ(pixel(bar(list).left + kBarPx / 2, 10 + 2 * g_rowHeight), 0xFFFFFFu);
    addItems(list, LB_ADDSTRING, 4, 5);
    ASSERT_TRUE(hasBar(list));
    EXPECT_EQ(clientWidth(list), 100 - kBarPx + 1); // the bar's outline is the frame's last column
    EXPECT_EQ(thumbOffset(list), 0);
    send(list, LB_DELETESTRING, 4);
    EXPECT_FALSE(hasBar(list));
    addItems(list, LB_ADDSTRING, 4, 20);
    ASSERT_TRUE(hasBar(list));
    // The down arrow: a line; the track below the thumb: a page of four.
    tapDownArrow(list);
    EXPECT_EQ(send(list, LB_GETTOPINDEX), 1);
    tapBar(list, bar(list).bottom - bar(list).top - kBarPx - 2);
    EXPECT_EQ(send(list, LB_GETTOPINDEX), 5);
    EXPECT_EQ(send(list, LB_GETCURSEL), LB_ERR); // scrolling chooses nothing
    // The thumb dragged past the end shows the last four items, and is drawn at the end.
    dragThumb(list, 200);
    EXPECT_EQ(send(list, LB_GETTOPINDEX), 16);
    EXPECT_EQ(thumbOffset(list), thumbTravel(list));
    // Keys that move the selection out of view bring it back, and the thumb with it.
    tap(list, 20, 1 + g_rowHeight / 2);
    EXPECT_EQ(send(list, LB_GETCURSEL), 16);
    send(list, LB_SETTOPINDEX, 0);
    send(list, LB_SETCURSEL, 0);
    EXPECT_EQ(thumbOffset(list), 0);
    for (int i = 0; i < 6; ++i) {
        machine->key(VK_DOWN);
    }
    EXPECT_EQ(send(list, LB_GETCURSEL), 6);
    EXPECT_EQ(send(list, LB_GETTOPINDEX), 3);
    EXPECT_GT(thumbOffset(list), 0);
}

TEST_F(ScrollingTest, AComboBoxListScrollsByItsBarAndStaysOpenUntilAnItemIsChosen) {
    start([](HWND host) {
        g_rowHeight = rowHeightOnDevice(host);
        HWND combo =
            CreateWindowEx(0, u"COMBOBOX", nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 10,
                           10, 120, 120, host, idOf(2), nullptr, nullptr);
        for (int i = 0; i < 12; ++i) {
            std::u16string item = u"tone " + std::u16string(1, static_cast<char16_t>(u'a' + i));
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
    });
    HWND combo = control(2);
    // The bar is the list's: the field shows none.
    EXPECT_FALSE(hasBar(combo));
    tap(combo, 60, 5);
    HWND list = machine->findWindow(u"ComboLBox", std::nullopt);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(hasBar(list));
    tapDownArrow(list);
    tapDownArrow(list);
    EXPECT_EQ(send(combo, CB_GETDROPPEDSTATE), TRUE);
    EXPECT_GT(thumbOffset(list), 0);
    // The first row shown is now the third item.
    RECT shown = screenRect(list);
    tapScreen(shown.left + 20, shown.top + 1 + g_rowHeight / 2);
    machine->runUntilIdle();
    EXPECT_EQ(send(combo, CB_GETDROPPEDSTATE), FALSE);
    EXPECT_EQ(send(combo, CB_GETCURSEL), 2);
}

TEST_F(ScrollingTest, AMultiLineEditShowsItsBarWhileItsLinesDoNotFitAndScrollsByIt) {
    start([](HWND host) {
        CreateWindowEx(0, u"EDIT", u"short", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE,
                       10, 10, 120, 60, host, idOf(3), nullptr, nullptr);
    });
    HWND edit = control(3);
    EXPECT_FALSE(hasBar(edit));
    std::u16string text;
    for (int i = 0; i < 20; ++i) {
        text += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u"\r\n";
    }
    text += u"last";
    machine->execute([&] { SetWindowText(edit, text.c_str()); });
    machine->runUntilIdle();
    ASSERT_TRUE(hasBar(edit));
    EXPECT_EQ(send(edit, EM_GETLINECOUNT), 21);
    tapDownArrow(edit);
    EXPECT_EQ(send(edit, EM_GETFIRSTVISIBLELINE), 1);
    dragThumb(edit, 200);
    int rows = 21 - static_cast<int>(send(edit, EM_GETFIRSTVISIBLELINE));
    EXPECT_GT(rows, 1);
    EXPECT_LT(rows, 6);
    EXPECT_EQ(thumbOffset(edit), thumbTravel(edit));
    // The caret is still on the first line: a key that moves it brings it back into view.
    focus(edit);
    machine->key(VK_DOWN);
    EXPECT_EQ(send(edit, EM_GETFIRSTVISIBLELINE), 1);
    EXPECT_LT(thumbOffset(edit), thumbTravel(edit) / 4);
    // Short text again: the bar goes and the text takes the whole width.
    machine->execute([&] { SetWindowText(edit, u"short again"); });
    machine->runUntilIdle();
    EXPECT_FALSE(hasBar(edit));
    EXPECT_EQ(clientWidth(edit), 120);
}

TEST_F(ScrollingTest, AListViewsHeaderStopsAtItsBarAndItsRowsScrollByIt) {
    start([](HWND host) {
        HWND list = CreateWindowEx(0, WC_LISTVIEW, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT,
                                   10, 10, 200, 120, host, idOf(4), nullptr, nullptr);
        LVCOLUMN column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 120;
        column.pszText = const_cast<LPWSTR>(u"Name");
        ListView_InsertColumn(list, 0, &column);
        column.cx = 100; // reaches under the bar
        column.pszText = const_cast<LPWSTR>(u"Number");
        ListView_InsertColumn(list, 1, &column);
        insertRows(list, u"row ", 30);
    });
    HWND list = control(4);
    ASSERT_TRUE(hasBar(list));
    int perPage = static_cast<int>(send(list, LVM_GETCOUNTPERPAGE));
    RECT strip = bar(list);
    // The header is drawn up to the bar; the bar's up arrow, lit at its left, stands beside it.
    EXPECT_EQ(pixel(strip.left - 2, strip.top + 4), 0xC0C0C0u);
    EXPECT_EQ(pixel(strip.left, strip.top + 4), 0x000000u);
    EXPECT_EQ(pixel(strip.left + 1, strip.top + 4), 0xFFFFFFu);
    tapDownArrow(list);
    EXPECT_EQ(send(list, LVM_GETTOPINDEX), 1);
    tapBar(list, strip.bottom - strip.top - kBarPx - 2);
    EXPECT_EQ(send(list, LVM_GETTOPINDEX), 1 + perPage);
    dragThumb(list, 300);
    EXPECT_EQ(send(list, LVM_GETTOPINDEX), 30 - perPage);
    EXPECT_EQ(thumbOffset(list), thumbTravel(list));
    // Home brings the focus row to the top, and the thumb back to the start of the track.
    focus(list);
    machine->key(VK_HOME);
    EXPECT_EQ(send(list, LVM_GETTOPINDEX), 0);
    EXPECT_EQ(thumbOffset(list), 0);
    // Rows that all fit again: the bar goes and the rows take the whole width.
    send(list, LVM_DELETEALLITEMS);
    EXPECT_FALSE(hasBar(list));
}

TEST_F(ScrollingTest, AnIconViewScrollsByTheRowsOfItsGrid) {
    start([](HWND host) {
        HWND list = CreateWindowEx(0, WC_LISTVIEW, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_ICON, 10,
                                   10, 200, 150, host, idOf(5), nullptr, nullptr);
        ListView_SetImageList(list, ImageList_Create(32, 32, ILC_COLOR, 0, 0), LVSIL_NORMAL);
        insertRows(list, u"icon ", 30);
    });
    HWND list = control(5);
    auto iconTop = [&](int index) {
        RECT rect{};
        rect.left = LVIR_ICON;
        send(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
        return static_cast<int>(rect.top);
    };
    ASSERT_TRUE(hasBar(list));
    int columns = 1;
    while (iconTop(columns) == iconTop(0)) {
        ++columns;
    }
    int gridRow = iconTop(columns) - iconTop(0);
    int firstTop = iconTop(0);
    // A line of the bar is a row of the grid; the grid keeps its columns with the bar beside it.
    tapDownArrow(list);
    EXPECT_EQ(iconTop(0), firstTop - gridRow);
    EXPECT_EQ(iconTop(columns) - iconTop(0), gridRow);
    dragThumb(list, 300);
    EXPECT_EQ(thumbOffset(list), thumbTravel(list));
    RECT client{};
    machine->execute([&] { GetClientRect(list, &client); });
    EXPECT_LE(iconTop(29) + 32, client.bottom) << "the last icon is in view";
    machine->execute([&] { ImageList_Destroy(ListView_GetImageList(list, LVSIL_NORMAL)); });
}
