// The list view without a column header and in icon view, as an options page shows its
// shortcuts: rows from the very top when the header is off, and after a switch to LVS_ICON at run
// time a grid of normal images with their labels below, hit, selected and measured in that mode,
// and back again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "platform/commctrl.h"

namespace {

using controls_testing::ControlsTest;
using controls_testing::g_notes;
using controls_testing::idOf;

constexpr int kListId = 1043;
constexpr int kListX = 8;
constexpr int kListY = 40;
constexpr int kListWidth = 224;
constexpr int kListHeight = 160;
constexpr int kItems = 9;

/// 32 x 32 images, all red.
HIMAGELIST makeNormalImages() {
    HIMAGELIST list = ImageList_Create(32, 32, ILC_MASK | ILC_COLOR, 1, 0);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP image = CreateCompatibleBitmap(screen, 32, 32);
    HGDIOBJ previous = SelectObject(memory, image);
    RECT all{0, 0, 32, 32};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(memory, &all, red);
    // The bitmap has to leave the memory DC before it goes to the image list, since a bitmap still
    // selected into a DC cannot be reliably used elsewhere.
    SelectObject(memory, previous);
    ImageList_AddMasked(list, image, RGB(255, 0, 255));
    DeleteObject(red);
    DeleteObject(image);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return list;
}

// Kept at file scope because the setup callback creates the list and TearDown destroys it.
HIMAGELIST g_images = nullptr;

class ListViewModesTest : public ControlsTest {
  protected:
    void SetUp() override {
        start([](HWND host) {
            HWND list = CreateWindowEx(
                0, WC_LISTVIEW, u"List1",
                WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER, kListX,
                kListY, kListWidth, kListHeight, host, idOf(kListId), nullptr, nullptr);
            LVCOLUMN column{};
            column.mask = LVCF_WIDTH | LVCF_TEXT;
            column.cx = 200;
            column.pszText = const_cast<LPWSTR>(u"Name");
            ListView_InsertColumn(list, 0, &column);
            const char16_t* names[kItems] = {u"Calculator",    u"Contacts", u"Calendar",
                                             u"Notes",         u"Tasks",    u"Inbox",
                                             u"File Explorer", u"Games",    u"Settings"};
            // iItem stays 0, so each insertion goes to the top and pushes the earlier ones down.
            // "Settings" goes in first and ends at index 8, which leaves every row's index equal
            // to its lParam and its place in names.
            for (int i = kItems - 1; i >= 0; --i) {
                LVITEM item{};
                // LVIF_IMAGE with iImage left at 0 gives every item the one red image.
                item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
                item.pszText = const_cast<LPWSTR>(names[i]);
                item.lParam = i;
                ListView_InsertItem(list, &item);
            }
            g_images = makeNormalImages();
            // Normal images are drawn in icon view only; the report view the list starts in would
            // take its images from LVSIL_SMALL.
            ListView_SetImageList(list, g_images, LVSIL_NORMAL);
        });
        m_list = control(kListId);
        // Drops what was noted while the list was filled, so a test counts only the notifications
        // it causes itself.
        g_notes.clear();
    }
    void TearDown() override {
        // This still needs the machine, so it comes before the base class teardown.
        machine->execute([] { ImageList_Destroy(g_images); });
        ControlsTest::TearDown();
    }

    RECT itemRect(int index, int part) {
        RECT rect{};
        // LVM_GETITEMRECT reads the wanted part from left and then overwrites the whole rectangle
        // with the result.
        rect.left = part;
        send(m_list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
    void setView(DWORD view) {
        machine->execute([&] {
            DWORD style = static_cast<DWORD>(GetWindowLong(m_list, GWL_STYLE));
            // The type bits are cleared before the new view is set. LVS_ICON is 0, so adding it to
            // LVS_REPORT without the clearing would leave the list in report view.
            SetWindowLong(m_list, GWL_STYLE, static_cast<LONG>((style & ~LVS_TYPEMASK) | view));
        });
        // Lets the pending layout and painting finish before rectangles or pixels are read.
        machine->runUntilIdle();
    }
    int selected() {
        // Starting at -1 makes the search include item 0; the result is -1 when nothing is
        // selected.
        return static_cast<int>(send(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }

    HWND m_list = nullptr;
};

TEST_F(ListViewModesTest, WithoutTheHeaderTheRowsStartAtTheTopAndATapThereSelects) {
    RECT first = itemRect(0, LVIR_BOUNDS);
    EXPECT_EQ(first.top, 1) << "right below the border";
    // A y of 4 would land on a column header if one were there, so this point tells a row tap from
    // a header tap.
    tap(m_list, 30, 4);
    EXPECT_EQ(selected(), 0);
    // LVN_COLUMNCLICK is an unsigned constant for a negative code; the cast makes the text read
    // -108, the signed form the notes are compared in.
    const std::string columnClick = "notify 1043 " + std::to_string(static_cast<int>(LVN_COLUMNCLICK));
    EXPECT_EQ(std::count(g_notes.begin(), g_notes.end(), columnClick), 0);
}

TEST_F(ListViewModesTest, IconViewLaysTheItemsOutInAGridWithLabelsBelow) {
    setView(LVS_ICON);
    RECT icon0 = itemRect(0, LVIR_ICON);
    RECT icon1 = itemRect(1, LVIR_ICON);
    RECT label0 = itemRect(0, LVIR_LABEL);
    EXPECT_EQ(icon0.right - icon0.left, 32);
    EXPECT_EQ(icon0.bottom - icon0.top, 32);
    EXPECT_EQ(icon1.top, icon0.top) << "the next item stands beside the first";
    EXPECT_GT(icon1.left, icon0.right);
    EXPECT_GE(label0.top, icon0.bottom) << "the label is below its image";
    EXPECT_LE(label0.left, icon0.left);
    EXPECT_GE(label0.right, icon0.right);
    // The grid wraps: some later item starts a new row at the left edge, below the first.
    int wrapped = -1;
    // Stops at the first item lower than item 0 and leaves wrapped at -1 if there is none. The
    // assertion below then ends the test before -1 is used as an index, and it also demands at
    // least two columns.
    for (int i = 1; i < kItems && wrapped < 0; ++i) {
        if (itemRect(i, LVIR_ICON).top > icon0.top) {
            wrapped = i;
        }
    }
    ASSERT_GT(wrapped, 1);
    EXPECT_EQ(itemRect(wrapped, LVIR_ICON).left, icon0.left);
    // The selection bounds cover image and label together, from the top of the one to the bottom
    // of the other.
    RECT bounds = itemRect(0, LVIR_SELECTBOUNDS);
    EXPECT_EQ(bounds.top, icon0.top);
    EXPECT_EQ(bounds.bottom, label0.bottom);

    // The pixels: the red image in its place, text below it.
    RECT screen = screenRect(m_list);
    EXPECT_EQ(pixel(screen.left + icon0.left + 16, screen.top + icon0.top + 16), 0xFF0000u);
    EXPECT_TRUE(anyPixel(RECT{screen.left + label0.left, screen.top + label0.top, screen.left + label0.right,
                              screen.top + label0.bottom},
                         0x000000u));
}

TEST_F(ListViewModesTest, IconViewHitsAndSelectsByImageAndLabelAndSwitchesBack) {
    setView(LVS_ICON);
    RECT icon4 = itemRect(4, LVIR_ICON);
    LVHITTESTINFO hit{};
    hit.pt = POINT{(icon4.left + icon4.right) / 2, (icon4.top + icon4.bottom) / 2};
    EXPECT_EQ(send(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 4);
    EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMICON));
    RECT label2 = itemRect(2, LVIR_LABEL);
    hit.pt = POINT{(label2.left + label2.right) / 2, label2.top + 2};
    EXPECT_EQ(send(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 2);
    EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMLABEL));
    hit.pt = POINT{(icon4.left + icon4.right) / 2, icon4.top - 2};
    send(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_NOWHERE)) << "the margin above an image hits nothing";

    tap(m_list, (icon4.left + icon4.right) / 2, (icon4.top + icon4.bottom) / 2);
    EXPECT_EQ(selected(), 4);
    // The keys walk the grid: down a line, then back along it.
    int columns = 1;
    // The column count is measured, not assumed: it is the number of leading items that share the
    // top of item 0. The kItems bound keeps the index valid if they all fit on one line.
    while (columns < kItems && itemRect(columns, LVIR_ICON).top == itemRect(0, LVIR_ICON).top) {
        ++columns;
    }
    focus(m_list);
    machine->key(VK_DOWN);
    // With three columns, for example, Down goes from 4 to 7, Left to 6 and Up to 3. The last step
    // lands on 3 for any column count, because the columns added are taken off again.
    EXPECT_EQ(selected(), 4 + columns);
    machine->key(VK_LEFT);
    EXPECT_EQ(selected(), 3 + columns);
    machine->key(VK_UP);
    EXPECT_EQ(selected(), 3);

    setView(LVS_REPORT);
    EXPECT_EQ(itemRect(1, LVIR_BOUNDS).top, itemRect(0, LVIR_BOUNDS).bottom) << "rows again";
    EXPECT_EQ(selected(), 3) << "the selection stays through the switch";
}

} // namespace
