// The list view in report view, driven by the stylus and keys the way a profile chooser uses it:
// rows inserted at the top, state images marking the chosen row, the selection mark, double taps
// starting an in-place rename, and the notifications the parent sees on the way.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/booted_machine.h"

using testing_support::BootedMachine;

namespace {

constexpr int kListId = 1051;
constexpr int kListX = 8;
constexpr int kListY = 50;
constexpr int kRows = 8;

// What the parent does with the notifications, and how it answers them.
struct ParentBehaviour {
    bool chooser = true;      // marks the tapped or focused row with state image 2
    bool refuseBegin = false; // answers LVN_BEGINLABELEDIT with TRUE
    bool acceptEnd = false;   // answers LVN_ENDLABELEDIT with TRUE
    int vetoChangingRow = -1; // answers LVN_ITEMCHANGING with TRUE for this row
};

// Read by the parent at each notification, so a test can change the answers between two messages.
// start() puts the defaults back.
ParentBehaviour g_behaviour;
// What the parent was told, in order of arrival, as short texts that a test can compare whole.
std::vector<std::string> g_trace;
// The parent's own copy of the labels, indexed by a row's lParam and not by its position in the
// list.
std::vector<std::u16string> g_names;
HWND g_list = nullptr;
HWND g_parent = nullptr;
HIMAGELIST g_stateImages = nullptr;
int g_current = 3;
// Hands the fixture's choice of contents to testProgram, whose fixed signature has no room for it.
std::function<void(HWND)> g_fill;

// Cuts each UTF-16 unit down to one char, which is enough for the ASCII labels used here; other
// characters would come out changed.
std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// Exactly one row gets state image 2 and the others get 1. The mask covers the state image bits
// alone, so selection and focus stay as they are even when this runs in the middle of a selection
// change.
void markChosen(HWND list, int row) {
    for (int k = 0; k < ListView_GetItemCount(list); ++k) {
        ListView_SetItemState(list, k, INDEXTOSTATEIMAGEMASK(k == row ? 2 : 1), LVIS_STATEIMAGEMASK);
    }
    ListView_SetSelectionMark(list, row);
}

LRESULT onNotify(const NMHDR& header) {
    HWND list = header.hwndFrom;
    switch (header.code) {
    case LVN_ITEMCHANGING: {
        const auto& info = reinterpret_cast<const NMLISTVIEW&>(header);
        // TRUE refuses the change. Real rows count from 0, so the default of -1 refuses none of
        // them.
        return info.iItem == g_behaviour.vetoChangingRow ? TRUE : FALSE;
    }
    case LVN_ITEMCHANGED: {
        const auto& info = reinterpret_cast<const NMLISTVIEW&>(header);
        constexpr UINT bits = LVIS_SELECTED | LVIS_FOCUSED;
        // Focus is bit 1 and selection bit 2, so "changed 3 3 0" means row 3 lost both and
        // "changed 3 3 1" that it kept the focus. markChosen causes this notification too, but
        // then both bits are equal before and after and nothing is traced.
        if (info.uChanged == LVIF_STATE && ((info.uOldState ^ info.uNewState) & bits)) {
            g_trace.push_back("changed " + std::to_string(info.iItem) + " " +
                              std::to_string(info.uOldState & bits) + " " +
                              std::to_string(info.uNewState & bits));
        }
        // Reacting to focus, not to the tap, makes the state image follow the keys as well.
        if (g_behaviour.chooser && (info.uNewState & LVIS_FOCUSED) && info.iItem != -1) {
            markChosen(list, info.iItem);
        }
        return 0;
    }
    case NM_CLICK: {
        const auto& info = reinterpret_cast<const NMITEMACTIVATE&>(header);
        g_trace.push_back("click " + std::to_string(info.iItem));
        // A tap beside the rows arrives with item -1. It is traced but must not reach markChosen,
        // which would give every row image 1 and clear the mark.
        if (g_behaviour.chooser && info.iItem >= 0 && info.iItem < kRows) {
            markChosen(list, info.iItem);
            // The control has normally selected the row by now. Setting bits that are already set
            // changes nothing, so no further "changed" entry appears after the click.
            ListView_SetItemState(list, info.iItem, LVIS_SELECTED | LVIS_FOCUSED,
                                  LVIS_SELECTED | LVIS_FOCUSED);
            InvalidateRect(list, nullptr, TRUE);
        }
        return 0;
    }
    case NM_DBLCLK: {
        const auto& info = reinterpret_cast<const NMITEMACTIVATE&>(header);
        // Traced before the edit is started, because ListView_EditLabel sends LVN_BEGINLABELEDIT
        // before it returns; that fixes the order "dblclk 1", "begin 1 editor".
        g_trace.push_back("dblclk " + std::to_string(info.iItem));
        if (g_behaviour.chooser) {
            // The row to edit comes from the selection mark, not from the notification. The click
            // of the first tap has already moved the mark to the tapped row.
            ListView_EditLabel(list, ListView_GetSelectionMark(list));
        }
        return 0;
    }
    case LVN_KEYDOWN:
        g_trace.push_back("key " + std::to_string(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey));
        return 0;
    case LVN_BEGINLABELEDIT: {
        const auto& info = reinterpret_cast<const NMLVDISPINFO&>(header);
        // The edit control already exists when the parent is asked, so a parent could adjust it
        // here, for example to limit the text length.
        bool hasEditor = ListView_GetEditControl(list) != nullptr;
        g_trace.push_back("begin " + std::to_string(info.item.iItem) +
                          (hasEditor ? " editor" : " no editor"));
        return g_behaviour.refuseBegin ? TRUE : FALSE;
    }
    case LVN_ENDLABELEDIT: {
        const auto& info = reinterpret_cast<const NMLVDISPINFO&>(header);
        // A cancelled edit delivers a null text pointer, so it is tested before it is read, here
        // and in the condition below.
        g_trace.push_back("end " + std::to_string(info.item.iItem) + " " +
                          (info.item.pszText ? narrow(info.item.pszText) : std::string("(null)")));
        if (g_behaviour.chooser && info.item.pszText) {
            // lParam was set to the name's index when the row was inserted, so it still finds the
            // right name if rows have moved.
            auto index = static_cast<std::size_t>(info.item.lParam);
            // A new name that differs only in letter case is not taken.
            if (lstrcmpi(info.item.pszText, g_names[index].c_str()) != 0) {
                g_names[index] = info.item.pszText;
                // The parent writes the label itself. With the default answer of FALSE the control
                // throws the typed text away, so without this call the row would keep its old
                // name.
                ListView_SetItemText(list, info.item.iItem, 0, info.item.pszText);
            }
        }
        return g_behaviour.acceptEnd ? TRUE : FALSE;
    }
    default:
        return 0;
    }
}

// Private messages that let a test have work done inside the parent's window procedure. SetFocus
// works only on the thread that owns the window, which is where this procedure runs.
constexpr UINT kTakeFocus = WM_USER + 1;
constexpr UINT kDropShowSelection = WM_USER + 2;

LRESULT parentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NOTIFY:
        // The result of WM_NOTIFY is the parent's answer, so it must be passed on for a refusal or
        // an acceptance to reach the list.
        return onNotify(*reinterpret_cast<NMHDR*>(lParam));
    case kTakeFocus:
        SetFocus(window);
        return 0;
    case kDropShowSelection:
        SetWindowLong(g_list, GWL_STYLE, GetWindowLong(g_list, GWL_STYLE) & ~LVS_SHOWSELALWAYS);
        // Changing the style bits does not repaint by itself; without this the old highlight would
        // stay on the screen.
        InvalidateRect(g_list, nullptr, TRUE);
        return 0;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// A small editor for images built without the standard edit control: it keeps its text and
// replaces a whole selection with what is typed.
LRESULT standInEditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case EM_SETSEL:
        // The window's user data is the only state: 1 means the whole text is selected. An end of
        // -1 means up to the last character; the start position is not looked at.
        SetWindowLongPtr(window, GWL_USERDATA, lParam == -1 ? 1 : 0);
        return 0;
    case WM_CHAR: {
        WCHAR text[256] = {};
        // With everything selected the old text is not fetched, so the typed character replaces
        // it. "Silent" becomes "L" on the first key, and the next one finds the flag cleared and
        // appends to give "Li".
        if (GetWindowLongPtr(window, GWL_USERDATA) == 0) {
            GetWindowText(window, text, 255);
        }
        SetWindowLongPtr(window, GWL_USERDATA, 0);
        std::u16string next = text;
        // 8 is the backspace character. It removes the last character, or everything after a
        // select-all, since next is empty then.
        if (wParam == 8) {
            if (!next.empty()) {
                next.pop_back();
            }
        } else if (wParam >= 32) {
            next.push_back(static_cast<char16_t>(wParam));
        }
        SetWindowText(window, next.c_str());
        return 0;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// Creating a window fails when its class is unknown, which makes it a direct test for the edit
// control. The probe is a child window, so g_parent must exist first, and the class must be there
// before the list opens its first editor.
void ensureEditClass() {
    HWND probe = CreateWindowEx(0, u"EDIT", u"", WS_CHILD, 0, 0, 10, 10, g_parent, nullptr, nullptr, nullptr);
    if (probe) {
        DestroyWindow(probe);
        return;
    }
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = standInEditProcedure;
    windowClass.lpszClassName = u"EDIT";
    RegisterClass(&windowClass);
}

/// Two 16 x 16 state images: 1 is blue, 2 is red.
HIMAGELIST makeStateImages() {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR, 2, 0);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP strip = CreateCompatibleBitmap(screen, 32, 16);
    HGDIOBJ previous = SelectObject(memory, strip);
    RECT left{0, 0, 16, 16};
    RECT right{16, 0, 32, 16};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(memory, &left, blue);
    FillRect(memory, &right, red);
    // The strip has to be out of the memory DC before ImageList_AddMasked uses it.
    SelectObject(memory, previous);
    ImageList_AddMasked(list, strip, RGB(255, 0, 255));
    DeleteObject(blue);
    DeleteObject(red);
    // The image list holds its own copy of the pixels, so the strip can go now.
    DeleteObject(strip);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return list;
}

/// The chooser's opening: one column, the rows inserted at the top from the last to the first,
/// the current row selected, focused and marked, then the state images attached.
void fillChooser(HWND list) {
    LVCOLUMN column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    // On a 240 pixel wide screen this gives 220, the width the first test expects.
    column.cx = GetSystemMetrics(SM_CXSCREEN) - 20;
    column.pszText = const_cast<LPWSTR>(u"Profile Name");
    ListView_InsertColumn(list, 0, &column);
    g_stateImages = makeStateImages();
    for (int i = kRows - 1; i >= 0; --i) {
        LVITEM item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.iItem = 0;
        item.pszText = g_names[static_cast<std::size_t>(i)].data();
        item.lParam = i;
        // Only bits named in stateMask are taken from state. Here that is the state image,
        // selection and focus, so the current row is complete from the moment it is inserted.
        item.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED;
        item.state = i == g_current ? INDEXTOSTATEIMAGEMASK(2) | LVIS_SELECTED | LVIS_FOCUSED
                                    : INDEXTOSTATEIMAGEMASK(1);
        int row = ListView_InsertItem(list, &item);
        if (i == g_current) {
            // row is 0 at this moment, because every insertion is at the top. Inserting rows 2, 1
            // and 0 afterwards must carry the mark down to 3.
            ListView_SetSelectionMark(list, row);
        }
    }
    ListView_SetImageList(list, g_stateImages, LVSIL_STATE);
}

// Runs as the launched program. The parent comes first, since the edit probe and the list are its
// children, and the list is filled before it gets the focus. The handles go into globals for the
// tests to use.
int testProgram(HINSTANCE, LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = parentProcedure;
    windowClass.lpszClassName = u"ListParent";
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClass(&windowClass);
    g_parent = CreateWindowEx(0, u"ListParent", u"parent", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr,
                              nullptr, nullptr, nullptr);
    ensureEditClass();
    int width = GetSystemMetrics(SM_CXSCREEN) - 16;
    int height = GetSystemMetrics(SM_CYSCREEN) - 133;
    g_list = CreateWindowEx(0, WC_LISTVIEW, u"List1",
                            WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                LVS_EDITLABELS,
                            kListX, kListY, width, height, g_parent,
                            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kListId)), nullptr, nullptr);
    g_fill(g_list);
    SetForegroundWindow(g_parent);
    SetFocus(g_list);
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) {
        // Turns key presses into WM_CHAR, without which typed text would never reach the label
        // editor.
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return 0;
}

// A COLORREF holds red in its lowest byte while the screen image holds it in the highest, so the
// two ends are swapped: RGB(255, 0, 0) is 0x0000FF and becomes 0xFF0000.
std::uint32_t pixelOf(COLORREF color) {
    return (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

class ListViewTest : public ::testing::Test {
  protected:
    void SetUp() override { start(fillChooser); }

    // The globals outlive each test, so they are reset here, before the launch, because the
    // program reads g_names, g_current and g_fill while it starts. The trace is cleared a second
    // time at the end to drop what filling the list produced.
    void start(std::function<void(HWND)> fill) {
        g_behaviour = {};
        g_trace.clear();
        g_current = 3;
        g_names = {u"Normal", u"Silent", u"Meeting", u"Outdoor", u"Car", u"Headset", u"Quiet", u"Loud"};
        g_fill = std::move(fill);
        machine->registerBuiltin(u"\\Windows\\listtest.exe", testProgram);
        ASSERT_TRUE(machine->launch(u"listtest", u"").ok());
        machine->runUntilIdle();
        ASSERT_NE(g_list, nullptr);
        g_trace.clear();
    }

    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        auto result = machine->send(g_list, message, wParam, lParam);
        EXPECT_TRUE(result.ok());
        // A failed send is recorded as a test failure and then reads as 0, so the test goes on to
        // its remaining checks.
        return result.ok() ? result.value() : 0;
    }
    int sendInt(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return static_cast<int>(send(message, wParam, lParam));
    }
    int stateImage(int row) {
        // The state image number sits in bits 12 to 15 of the item state; 0x2000, for example, is
        // image 2.
        return static_cast<int>(send(LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) >> 12);
    }
    std::vector<int> stateImages() {
        std::vector<int> images;
        for (int row = 0; row < kRows; ++row) {
            images.push_back(stateImage(row));
        }
        return images;
    }
    RECT itemRect(int row, int part) {
        RECT rect{};
        // On input, left carries the code of the part that is wanted; the reply replaces it.
        rect.left = part;
        send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
    std::u16string text(int row) {
        WCHAR buffer[100] = {};
        LVITEM item{};
        item.pszText = buffer;
        item.cchTextMax = 100;
        send(LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    // A point for the stylus, in screen coordinates: the list's origin is added to the label
    // rectangle. It is the middle only vertically; 20 pixels in from the label's left edge keeps
    // it on the label in wide and narrow columns.
    POINT rowCentre(int row) {
        RECT rect = itemRect(row, LVIR_LABEL);
        return POINT{kListX + rect.left + 20, kListY + (rect.top + rect.bottom) / 2};
    }
    // No time is let pass here, so two calls in a row at the same point count as a double tap.
    void tap(POINT point) {
        machine->stylus(platform::StylusAction::Down, point.x, point.y);
        machine->stylus(platform::StylusAction::Up, point.x, point.y);
    }
    std::uint32_t screenPixel(int x, int y) {
        platform::ScreenImage image = machine->screenImage();
        // The pixels are stored row by row from the top left, so y full rows come before the one
        // that holds x.
        return image.pixels[static_cast<std::size_t>(y * image.width + x)];
    }
    std::uint32_t systemColour(int index) {
        COLORREF colour = 0;
        machine->execute([&] { colour = GetSysColor(index); });
        return pixelOf(colour);
    }

    // Each test gets its own fixture and with it its own machine, so windows do not carry over;
    // only the globals above do.
    BootedMachine machine;
};

TEST_F(ListViewTest, RowsInsertedAtTheTopInFallingOrderEndInIndexOrderWithTheCurrentRowChosen) {
    EXPECT_EQ(sendInt(LVM_GETITEMCOUNT), kRows);
    for (int row = 0; row < kRows; ++row) {
        EXPECT_EQ(text(row), g_names[static_cast<std::size_t>(row)]) << row;
        LVITEM item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        send(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(item.lParam, row);
    }
    EXPECT_EQ(stateImages(), (std::vector<int>{1, 1, 1, 2, 1, 1, 1, 1}));
    // The mark set on the row when it was inserted followed it down as rows came in above it.
    EXPECT_EQ(sendInt(LVM_GETSELECTIONMARK), 3);
    EXPECT_EQ(sendInt(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);
    EXPECT_EQ(sendInt(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);
    // The search starts after the given row, so row 3 does not find itself.
    EXPECT_EQ(sendInt(LVM_GETNEXTITEM, 3, LVNI_SELECTED), -1);
    EXPECT_EQ(sendInt(LVM_GETSELECTEDCOUNT), 1);
    EXPECT_EQ(sendInt(LVM_GETCOLUMNWIDTH, 0), 220);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(send(LVM_GETIMAGELIST, LVSIL_STATE)), g_stateImages);
}

TEST_F(ListViewTest, ATapMovesSelectionAndFocusReportsTheChangedRowsThenTheClick) {
    tap(rowCentre(5));
    // The old row gives up its bits before the new one receives them, and the click comes last. A
    // parent that handles the click therefore already sees the new selection.
    std::vector<std::string> expected = {"changed 3 3 0", "changed 5 0 3", "click 5"};
    EXPECT_EQ(g_trace, expected);
    EXPECT_EQ(stateImages(), (std::vector<int>{1, 1, 1, 1, 1, 2, 1, 1}));
    EXPECT_EQ(sendInt(LVM_GETSELECTIONMARK), 5);
    EXPECT_EQ(sendInt(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 5);
    EXPECT_EQ(sendInt(LVM_GETSELECTEDCOUNT), 1);

    // The chosen row is highlighted and shows the red state image; the old one is plain again.
    std::uint32_t highlight = systemColour(COLOR_HIGHLIGHT);
    RECT label5 = itemRect(5, LVIR_LABEL);
    RECT label3 = itemRect(3, LVIR_LABEL);
    // One pixel left of the label and one below its top lies inside the highlighted area but clear
    // of the text, so the background is read and not a letter.
    EXPECT_EQ(screenPixel(kListX + label5.left - 1, kListY + label5.top + 1), highlight);
    EXPECT_EQ(screenPixel(kListX + label3.left - 1, kListY + label3.top + 1), 0xFFFFFFu);
    RECT icon5 = itemRect(5, LVIR_ICON);
    RECT icon3 = itemRect(3, LVIR_ICON);
    // The 16 pixel state image stands directly left of the icon rectangle, so 8 pixels to the left
    // is its middle.
    EXPECT_EQ(screenPixel(kListX + icon5.left - 8, kListY + (icon5.top + icon5.bottom) / 2), 0xFF0000u);
    EXPECT_EQ(screenPixel(kListX + icon3.left - 8, kListY + (icon3.top + icon3.bottom) / 2), 0x0000FFu);

    // Tapping the chosen row again, later than a double tap, changes nothing but still reports
    // the click.
    machine->runFor(1000);
    g_trace.clear();
    tap(rowCentre(5));
    EXPECT_EQ(g_trace, (std::vector<std::string>{"click 5"}));
}

TEST_F(ListViewTest, SelectionStaysVisibleWithoutFocusOnlyWithShowSelectionAlways) {
    std::uint32_t highlight = systemColour(COLOR_HIGHLIGHT);
    RECT label = itemRect(3, LVIR_LABEL);
    auto selectionPixel = [&] { return screenPixel(kListX + label.left - 1, kListY + label.top + 1); };
    // Moves the focus to the parent while the list keeps its selection. With LVS_SHOWSELALWAYS the
    // row must still be highlighted.
    ASSERT_TRUE(machine->send(g_parent, kTakeFocus, 0, 0).ok());
    machine->runUntilIdle();
    EXPECT_EQ(selectionPixel(), highlight);
    ASSERT_TRUE(machine->send(g_parent, kDropShowSelection, 0, 0).ok());
    machine->runUntilIdle();
    EXPECT_EQ(selectionPixel(), 0xFFFFFFu);
}

TEST_F(ListViewTest, KeysMoveSelectionAndFocusWithinTheRows) {
    machine->key(VK_DOWN);
    // 40 is VK_DOWN. The parent hears of the key before the list acts on it.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"key 40", "changed 3 3 0", "changed 4 0 3"}));
    EXPECT_EQ(stateImages(), (std::vector<int>{1, 1, 1, 1, 2, 1, 1, 1}));
    EXPECT_EQ(sendInt(LVM_GETSELECTIONMARK), 4);
    // Six steps up from row 4 are two more than there are rows above, which checks that the
    // selection stops at row 0 and does not wrap or vanish.
    for (int i = 0; i < 6; ++i) {
        machine->key(VK_UP);
    }
    EXPECT_EQ(sendInt(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 0);
    EXPECT_EQ(sendInt(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
    EXPECT_EQ(stateImages(), (std::vector<int>{2, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(ListViewTest, ATapBesideTheRowsClearsTheSelectionAndKeepsTheFocusRow) {
    RECT last = itemRect(kRows - 1, LVIR_BOUNDS);
    tap(POINT{kListX + 40, kListY + last.bottom + 10});
    // State 3 becomes 1: the selection bit goes and the focus bit stays, so the keys still have a
    // row to start from.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"changed 3 3 1", "click -1"}));
    EXPECT_EQ(sendInt(LVM_GETSELECTEDCOUNT), 0);
    EXPECT_EQ(sendInt(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);
}

TEST_F(ListViewTest, HitTestNamesThePartOfTheRowUnderThePoint) {
    RECT icon = itemRect(2, LVIR_ICON);
    RECT label = itemRect(2, LVIR_LABEL);
    RECT last = itemRect(kRows - 1, LVIR_BOUNDS);
    int middle = (label.top + label.bottom) / 2;
    struct Case {
        POINT point;
        int item;
        UINT flags;
    };
    // Points are relative to the list, as LVM_HITTEST expects, so kListX and kListY are not added.
    // The right edge of a rectangle is exclusive: right - 1 still hits the label, right + 1 does
    // not.
    const Case cases[] = {
        {{icon.left - 8, middle}, 2, LVHT_ONITEMSTATEICON},
        {{label.left + 5, middle}, 2, LVHT_ONITEMLABEL},
        {{label.right - 1, middle}, 2, LVHT_ONITEMLABEL},
        {{label.right + 1, middle}, -1, LVHT_NOWHERE}, // past the only column
        {{label.left + 5, 2}, -1, LVHT_NOWHERE},       // the header
        {{label.left + 5, last.bottom + 3}, -1, LVHT_NOWHERE},
    };
    for (const Case& c : cases) {
        LVHITTESTINFO info{};
        info.pt = c.point;
        int item = sendInt(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(item, c.item) << c.point.x << "," << c.point.y;
        EXPECT_EQ(info.iItem, c.item);
        EXPECT_EQ(info.flags, c.flags) << c.point.x << "," << c.point.y;
    }
}

TEST_F(ListViewTest, ADoubleTapRenamesTheMarkedRowInPlace) {
    // This tap selects and marks row 1. The next one follows with no time in between and so
    // arrives as a double click, without a second "click" entry.
    tap(rowCentre(1));
    g_trace.clear();
    tap(rowCentre(1));
    EXPECT_EQ(g_trace, (std::vector<std::string>{"dblclk 1", "begin 1 editor"}));
    HWND edit = reinterpret_cast<HWND>(send(LVM_GETEDITCONTROL));
    ASSERT_NE(edit, nullptr);

    // The editor lies over the label, holds its text and has the focus.
    RECT label = itemRect(1, LVIR_LABEL);
    RECT editRect{};
    HWND focus = nullptr;
    WCHAR editText[64] = {};
    // Window and focus calls need the machine's own context, so the values are fetched there and
    // compared outside.
    machine->execute([&] {
        GetWindowRect(edit, &editRect);
        focus = GetFocus();
        GetWindowText(edit, editText, 64);
    });
    EXPECT_EQ(focus, edit);
    EXPECT_EQ(std::u16string(editText), u"Silent");
    // The list has no border, so its origin plus a label coordinate is a screen coordinate.
    EXPECT_EQ(editRect.top, kListY + label.top);
    EXPECT_EQ(editRect.bottom, kListY + label.bottom);
    EXPECT_LE(editRect.left, kListX + label.left);
    EXPECT_EQ(editRect.right, kListX + label.right);

    g_trace.clear();
    // The editor opens with its whole text selected, so typing replaces "Silent" and does not add
    // to it.
    machine->typeText(u"Library");
    machine->key(VK_RETURN);
    // There are no "key" entries, because the keys went to the editor, which has the focus, and
    // not to the list.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"end 1 Library"}));
    EXPECT_EQ(text(1), u"Library");
    EXPECT_EQ(g_names[1], u"Library");
    EXPECT_EQ(send(LVM_GETEDITCONTROL), 0);
    machine->execute([&] { focus = GetFocus(); });
    EXPECT_EQ(focus, g_list);
}

TEST_F(ListViewTest, EscapeCancelsAndACaseOnlyChangeKeepsTheOldLabel) {
    ASSERT_NE(send(LVM_EDITLABEL, 0), 0);
    machine->typeText(u"Other");
    g_trace.clear();
    machine->key(VK_ESCAPE);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"end 0 (null)"}));
    EXPECT_EQ(text(0), u"Normal");

    // The parent declines the text; the row keeps what it had.
    ASSERT_NE(send(LVM_EDITLABEL, 0), 0);
    machine->typeText(u"NORMAL");
    g_trace.clear();
    machine->key(VK_RETURN);
    // The text does reach the parent. The comparison without case finds it equal to "Normal", so
    // the parent stores nothing, answers FALSE, and the old label stays.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"end 0 NORMAL"}));
    EXPECT_EQ(text(0), u"Normal");
    EXPECT_EQ(g_names[0], u"Normal");
}

TEST_F(ListViewTest, TappingAnotherRowEndsTheEditWithItsText) {
    ASSERT_NE(send(LVM_EDITLABEL, 6), 0);
    machine->typeText(u"Night");
    tap(rowCentre(2));
    ASSERT_FALSE(g_trace.empty());
    EXPECT_EQ(g_trace.front(), "begin 6 editor");
    // The end of the edit is only looked for, not tied to a position, since selection changes may
    // be reported around it. Just the first and last entries are fixed.
    EXPECT_NE(std::find(g_trace.begin(), g_trace.end(), "end 6 Night"), g_trace.end());
    EXPECT_EQ(g_trace.back(), "click 2");
    EXPECT_EQ(text(6), u"Night");
    EXPECT_EQ(send(LVM_GETEDITCONTROL), 0);
}

TEST_F(ListViewTest, TheParentDecidesWhetherEditingStartsAndWhetherTheControlKeepsTheText) {
    // Without the chooser the parent never writes labels itself, so what happens to the text
    // depends on its answers alone.
    g_behaviour.chooser = false;
    g_behaviour.refuseBegin = true;
    EXPECT_EQ(send(LVM_EDITLABEL, 2), 0);
    EXPECT_EQ(send(LVM_GETEDITCONTROL), 0);

    g_behaviour.refuseBegin = false;
    g_behaviour.acceptEnd = true;
    ASSERT_NE(send(LVM_EDITLABEL, 2), 0);
    machine->typeText(u"Kept");
    machine->key(VK_RETURN);
    EXPECT_EQ(text(2), u"Kept");
    // Editing a row that does not exist starts nothing.
    EXPECT_EQ(send(LVM_EDITLABEL, 40), 0);
}

TEST_F(ListViewTest, ColumnWidthFollowsTheScreenAndAStateChangeCanBeRefused) {
    EXPECT_EQ(send(LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(200, 0)), TRUE);
    EXPECT_EQ(sendInt(LVM_GETCOLUMNWIDTH, 0), 200);
    EXPECT_EQ(itemRect(0, LVIR_LABEL).right, 200);
    // Sized to the widest label after the state image; with the header, the last column takes
    // the rest of the row.
    send(LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0));
    int fitted = sendInt(LVM_GETCOLUMNWIDTH, 0);
    // The lower bound is the 16 pixel state image plus some text; the upper one shows that the
    // former 200 is gone.
    EXPECT_GT(fitted, 16 + 20);
    EXPECT_LT(fitted, 120);
    send(LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
    EXPECT_EQ(sendInt(LVM_GETCOLUMNWIDTH, 0), 240 - 16); // the list is the screen width less 16

    g_behaviour.chooser = false;
    g_behaviour.vetoChangingRow = 6;
    tap(rowCentre(6));
    EXPECT_EQ(sendInt(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
    // Row 3 is deselected before row 6 is asked, and row 6 refuses. That leaves nothing selected
    // and no "changed 6" entry, yet the click is still reported.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"changed 3 3 0", "click 6"}));
}

// A plain list without the chooser's rows, for the item calls themselves.
void fillNothing(HWND list) {
    LVCOLUMN column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 120;
    column.pszText = const_cast<LPWSTR>(u"Name");
    ListView_InsertColumn(list, 0, &column);
    column.cx = 80;
    column.pszText = const_cast<LPWSTR>(u"Number");
    ListView_InsertColumn(list, 1, &column);
}

class ListViewItemsTest : public ListViewTest {
  protected:
    void SetUp() override {
        start(fillNothing);
        // Must follow start(), which puts the defaults back. Otherwise the parent would set state
        // images and write labels in lists whose rows do not match g_names.
        g_behaviour.chooser = false;
    }
    // Returns the index the control really used, which can differ from at. The state serves as its
    // own mask, so only the bits passed in are touched.
    int insert(int at, const char16_t* label, LPARAM param, UINT state = 0) {
        LVITEM item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.iItem = at;
        item.pszText = const_cast<LPWSTR>(label);
        item.lParam = param;
        item.state = state;
        item.stateMask = state;
        return sendInt(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    // The search begins after start, so the default of -1 includes row 0. Which of label and param
    // counts is decided by flags.
    int find(UINT flags, const char16_t* label, LPARAM param, int start = -1) {
        LVFINDINFO info{};
        info.flags = flags;
        info.psz = label;
        info.lParam = param;
        return sendInt(LVM_FINDITEM, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(&info));
    }
};

TEST_F(ListViewItemsTest, SubItemsFindingDeletingAndTheMarkFollowingItsRow) {
    EXPECT_EQ(insert(0, u"Home", 10), 0);
    EXPECT_EQ(insert(5, u"Office", 11), 1); // past the end: appended
    // The order is now Home, Mobile, Office: Office moves to row 2, and the mark set next belongs
    // to Mobile in row 1.
    EXPECT_EQ(insert(1, u"Mobile", 12, LVIS_SELECTED | LVIS_FOCUSED), 1);
    send(LVM_SETSELECTIONMARK, 0, 1);
    LVITEM sub{};
    sub.iSubItem = 1;
    sub.pszText = const_cast<LPWSTR>(u"+123");
    send(LVM_SETITEMTEXT, 2, reinterpret_cast<LPARAM>(&sub));
    WCHAR buffer[8] = {};
    LVITEM get{};
    get.mask = LVIF_TEXT;
    get.iItem = 2;
    get.iSubItem = 1;
    get.pszText = buffer;
    // Room for two characters and the terminator, so "+123" comes back as "+1".
    get.cchTextMax = 3; // cut to fit, always terminated
    send(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
    EXPECT_EQ(std::u16string(buffer), u"+1");

    EXPECT_EQ(find(LVFI_PARAM, nullptr, 11), 2);
    EXPECT_EQ(find(LVFI_STRING, u"mobile", 0), 1);
    EXPECT_EQ(find(LVFI_STRING, u"mob", 0), -1);
    EXPECT_EQ(find(LVFI_PARTIAL, u"mob", 0), 1);
    // Starting at row 0 means looking from row 1 on, so Home itself is missed. With LVFI_WRAP the
    // search continues from the top and finds it.
    EXPECT_EQ(find(LVFI_STRING, u"Home", 0, 0), -1);
    EXPECT_EQ(find(LVFI_STRING | LVFI_WRAP, u"Home", 0, 0), 0);

    // Removing Home moves Mobile from row 1 to row 0, and mark and selection must move with it.
    // When Mobile itself goes, the mark has no row left and becomes -1.
    EXPECT_EQ(send(LVM_DELETEITEM, 0), TRUE);
    EXPECT_EQ(sendInt(LVM_GETSELECTIONMARK), 0);
    EXPECT_EQ(text(0), u"Mobile");
    EXPECT_EQ(sendInt(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
    EXPECT_EQ(send(LVM_DELETEITEM, 0), TRUE);
    EXPECT_EQ(sendInt(LVM_GETSELECTIONMARK), -1);
    // One row is left, so index 7 is out of range and nothing is removed.
    EXPECT_EQ(send(LVM_DELETEITEM, 7), FALSE);
    EXPECT_EQ(send(LVM_DELETEALLITEMS), TRUE);
    EXPECT_EQ(sendInt(LVM_GETITEMCOUNT), 0);
}

TEST_F(ListViewItemsTest, SortedListsKeepTextOrderAndAllRowsChangeTogether) {
    machine->execute(
        [] { SetWindowLong(g_list, GWL_STYLE, GetWindowLong(g_list, GWL_STYLE) | LVS_SORTASCENDING); });
    // In a sorted list the requested index has no effect. The comparison ignores case: by
    // character code "apple" would come after "Fig" and "Pear".
    insert(0, u"Pear", 1);
    insert(0, u"apple", 2);
    insert(9, u"Fig", 3);
    EXPECT_EQ(text(0), u"apple");
    EXPECT_EQ(text(1), u"Fig");
    EXPECT_EQ(text(2), u"Pear");

    LVITEM state{};
    state.state = INDEXTOSTATEIMAGEMASK(1) | LVIS_SELECTED;
    state.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED;
    // Row -1 stands for all rows. The state image part of the request is carried out and the
    // selection part is not.
    send(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(stateImage(row), 1);
    }
    // A single-selection list does not select every row at once.
    EXPECT_EQ(sendInt(LVM_GETSELECTEDCOUNT), 0);
}

TEST_F(ListViewItemsTest, ManyRowsScrollToKeepTheFocusRowInView) {
    for (int i = 0; i < 40; ++i) {
        insert(i, u"Row", i);
    }
    int page = sendInt(LVM_GETCOUNTPERPAGE);
    ASSERT_GT(page, 3);
    ASSERT_LT(page, 40);
    EXPECT_EQ(sendInt(LVM_GETTOPINDEX), 0);
    send(LVM_ENSUREVISIBLE, 30, FALSE);
    // FALSE asks for the row to be wholly visible, so the list scrolls just far enough to make row
    // 30 the last full one; with 10 rows to a page the top would be 21.
    EXPECT_EQ(sendInt(LVM_GETTOPINDEX), 30 - page + 1);
    send(LVM_ENSUREVISIBLE, 2, FALSE);
    // Scrolling up, the row comes in at the top edge, again by the shortest way.
    EXPECT_EQ(sendInt(LVM_GETTOPINDEX), 2);

    tap(rowCentre(page + 1)); // the last row shown, partly cut
    // The two steps lead past the rows that fit below top row 2, so the list has to scroll for the
    // focus row to stay in view.
    machine->key(VK_DOWN);
    machine->key(VK_DOWN);
    int focus = sendInt(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
    int top = sendInt(LVM_GETTOPINDEX);
    EXPECT_GE(focus, top);
    EXPECT_LT(focus, top + page);
    // A row scrolled into view sits where hit testing finds it.
    RECT row = itemRect(focus, LVIR_LABEL);
    LVHITTESTINFO info{};
    info.pt = POINT{row.left + 4, row.top + 2};
    EXPECT_EQ(sendInt(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), focus);
}

TEST_F(ListViewItemsTest, CheckBoxesAreStateImagesThatATapOnTheBoxToggles) {
    // The first value is the mask of styles to change and the second their new settings, so other
    // extended styles are left alone.
    send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
         LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    insert(0, u"Tones", 1);
    insert(1, u"Lights", 2);
    // insert() passed no state, so the image comes from the check box style: 1 is an empty box and
    // 2 a checked one.
    EXPECT_EQ(stateImage(0), 1);
    RECT icon = itemRect(1, LVIR_ICON);
    // Six pixels left of the icon lies within the box. The tap both toggles the box and selects
    // the row, which is what lets the space key act on the same row next.
    tap(POINT{kListX + icon.left - 6, kListY + (icon.top + icon.bottom) / 2});
    EXPECT_EQ(stateImage(1), 2);
    EXPECT_EQ(sendInt(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    machine->key(VK_SPACE);
    EXPECT_EQ(stateImage(1), 1);
    // Full-row selection: the number column selects the row too.
    RECT bounds = itemRect(0, LVIR_BOUNDS);
    // x = 150 is beyond the 120 pixel name column. Without LVS_EX_FULLROWSELECT only the first
    // column would react.
    tap(POINT{kListX + 150, kListY + (bounds.top + bounds.bottom) / 2});
    EXPECT_EQ(sendInt(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
}

} // namespace
