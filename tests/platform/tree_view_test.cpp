// The tree view as a shortcut picker uses it (buttons, lines, lines at root, check boxes and
// single expansion): sorted roots and the walks, ticks by tap with the parent told first,
// opening and closing by tap and by message with the notifications on the way, deletion, and
// scrolling when the items do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "platform/commctrl.h"

namespace {

using controls_testing::ControlsTest;
using controls_testing::g_notes;
using controls_testing::g_onNotify;
using controls_testing::idOf;

// Hosts a tree control in a window on the simulated machine and checks it from outside through
// messages, taps and pixels. SetUp builds the picker's tree. A tap or message can make the control
// notify its host, g_onNotify passes that to noteTree, and noteTree adds one line to g_notes for a
// code it can name. Tests compare g_notes as an ordered list, so they clear it between steps. Two
// values steer the handler: g_watched picks the item a click note reads, and m_refused picks the
// code answered with TRUE.
constexpr int kTreeId = 1049;
// Added to the control's client coordinates to get screen positions. The tap helpers leave out the
// one pixel border, while the pixel checks on the button add it.
constexpr int kTreeX = 9;
constexpr int kTreeY = 24;
// Lines at root give the roots a button column; without it Programs would have no button to hit in
// the drawing test.
constexpr DWORD kPickerStyle =
    TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES | TVS_SINGLEEXPAND;

// The parameter stays with the item and shows up again in its delete note, so it serves as a tag.
// Only the text and parameter bits are set in the mask, so the other item fields do not count.
HTREEITEM insert(HWND tree, HTREEITEM parent, const char16_t* text, LPARAM param,
                 HTREEITEM after = TVI_SORT) {
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(text);
    insert.item.lParam = param;
    return TreeView_InsertItem(tree, &insert);
}

/// The picker's tree: four roots, folders and files, and nothing ticked.
void fillPicker(HWND tree) {
    // The roots go in out of order so that the sorting is put to work. They come out as Games 0,
    // My Documents 1, Programs 2 and Settings 3, the indexes that root() takes. With the five
    // items below them the tree holds nine.
    HTREEITEM programs = insert(tree, TVI_ROOT, u"Programs", 0x8000);
    insert(tree, TVI_ROOT, u"My Documents", 0x8001);
    HTREEITEM games = insert(tree, TVI_ROOT, u"Games", 0x8002);
    insert(tree, TVI_ROOT, u"Settings", 0x8003);
    HTREEITEM tools = insert(tree, programs, u"Tools", 0);
    insert(tree, tools, u"Notes", 1);
    insert(tree, tools, u"calc", 0x0C000000);
    insert(tree, programs, u"Calendar", 2);
    insert(tree, games, u"Solitaire", 3);
}

// An empty name marks a code the tests do not follow, and noteTree drops it.
std::string nameOf(UINT code) {
    switch (code) {
    case TVN_SELCHANGING:
        return "selchanging";
    case TVN_SELCHANGED:
        return "selchanged";
    case TVN_ITEMEXPANDING:
        return "expanding";
    case TVN_ITEMEXPANDED:
        return "expanded";
    case TVN_DELETEITEM:
        return "delete";
    case NM_CLICK:
        return "click";
    default:
        return "";
    }
}

// Calls the control directly, so it has to run on the machine: text() wraps it in onDevice, and
// noteTree calls it from inside a notification. The buffer starts zeroed, so a read that writes
// nothing gives an empty string. Each UTF-16 unit is cut to one char, which suits the ASCII names
// used here.
std::string textOf(HWND tree, HTREEITEM item) {
    WCHAR buffer[64] = {};
    TVITEM query{};
    query.mask = TVIF_TEXT | TVIF_HANDLE;
    query.hItem = item;
    query.pszText = buffer;
    query.cchTextMax = 64;
    TreeView_GetItem(tree, &query);
    return std::string(buffer, buffer + lstrlen(buffer));
}

/// The item whose box a click's note reads, as the parent sees it during the click.
HTREEITEM g_watched = nullptr;

/// Notes each tree notification by name with what it carries, and answers refuse for `refused`.
LRESULT noteTree(const NMHDR& header, UINT refused) {
    // This comes before the name check so that a code without a name leaves nothing in g_notes. It
    // relies on the host having added its note before calling the hook.
    g_notes.pop_back(); // the host's own note of the code
    std::string name = nameOf(header.code);
    if (name.empty()) {
        return 0;
    }
    auto tree = header.hwndFrom;
    // The cast works because NMTREEVIEW begins with its NMHDR. The click branch does not read
    // info, since a click carries only the header.
    const auto& info = reinterpret_cast<const NMTREEVIEW&>(header);
    std::string note = name;
    if (header.code == NM_CLICK) {
        // The box is read while the click is still being handled, so the note shows its state
        // before the control turns it over. With no watched item the note is the bare word click.
        if (g_watched) {
            note += " " + textOf(tree, g_watched) + " ticked " +
                    std::to_string(TreeView_GetCheckState(tree, g_watched));
        }
    } else if (header.code == TVN_DELETEITEM) {
        // A deleted item is described by itemOld, and its text can still be read at this point.
        // The parameter prints in decimal, so 0x8000 appears as 32768.
        note += " " + textOf(tree, info.itemOld.hItem) + " " + std::to_string(info.itemOld.lParam);
    } else if (header.code == TVN_SELCHANGING || header.code == TVN_SELCHANGED) {
        // A dash stands for no earlier selection. The number is the cause: 1 for the mouse, 0 when
        // neither mouse nor keyboard made the change.
        note += " " + (info.itemOld.hItem ? textOf(tree, info.itemOld.hItem) : std::string("-")) + " > " +
                textOf(tree, info.itemNew.hItem) + " by " + std::to_string(info.action);
    } else {
        note += " " + textOf(tree, info.itemNew.hItem) + (info.action == TVE_EXPAND ? " open" : " close");
    }
    g_notes.push_back(note);
    // The note is added before the answer, so a refused notification is still recorded. With
    // refused at 0 no named code matches and everything is allowed.
    return header.code == refused ? TRUE : FALSE;
}

class TreeViewTest : public ControlsTest {
  protected:
    // The style and the fill function are stored before start because the creation lambda reads
    // them through this.
    void startTree(DWORD treeStyle, std::function<void(HWND)> fill) {
        m_style = treeStyle;
        m_fill = std::move(fill);
        start([this](HWND host) {
            HWND tree = CreateWindowEx(0, WC_TREEVIEW, u"Tree1", WS_CHILD | WS_VISIBLE | WS_BORDER | m_style,
                                       kTreeX, kTreeY, 153, 153, host, idOf(kTreeId), nullptr, nullptr);
            m_fill(tree);
        });
        m_tree = control(kTreeId);
        // Hooked up only after the tree is filled, so notes from filling it do not go through
        // noteTree. m_refused is read at each call, which lets a test change it between taps.
        g_onNotify = [this](const NMHDR& header) { return noteTree(header, m_refused); };
        g_notes.clear();
    }
    void SetUp() override {
        // This global outlives a test, so a handle left from an earlier tree must be cleared
        // before the new one is used.
        g_watched = nullptr;
        startTree(kPickerStyle, fillPicker);
    }

    // Runs f on the machine, then lets the work it caused finish before the result is returned.
    // The result is declared first and filled by reference, so f has to return a value of a type
    // that can be default constructed; that is why lambdas called only for their effect return
    // something too.
    template <typename F> auto onDevice(F&& f) {
        decltype(f()) result{};
        machine->execute([&] { result = f(); });
        machine->runUntilIdle();
        return result;
    }
    // Walks siblings from the first root, counting from 0 in the current order. Deletion shifts
    // the indexes: once Programs is gone, root(2) is Settings.
    HTREEITEM root(int index) {
        return onDevice([&] {
            HTREEITEM item = TreeView_GetRoot(m_tree);
            for (int i = 0; i < index; ++i) {
                item = TreeView_GetNextSibling(m_tree, item);
            }
            return item;
        });
    }
    HTREEITEM child(HTREEITEM parent, int index) {
        return onDevice([&] {
            HTREEITEM item = TreeView_GetChild(m_tree, parent);
            for (int i = 0; i < index; ++i) {
                item = TreeView_GetNextSibling(m_tree, item);
            }
            return item;
        });
    }
    std::string text(HTREEITEM item) {
        return onDevice([&] { return textOf(m_tree, item); });
    }
    // Gives client coordinates: the label alone by default, the whole row when textOnly is FALSE.
    RECT rectOf(HTREEITEM item, BOOL textOnly = TRUE) {
        return onDevice([&] {
            RECT rect{};
            TreeView_GetItemRect(m_tree, item, &rect, textOnly);
            return rect;
        });
    }
    UINT state(HTREEITEM item, UINT mask) {
        return onDevice([&] { return TreeView_GetItemState(m_tree, item, mask); });
    }
    bool expanded(HTREEITEM item) { return (state(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
    // The state image index sits in bits 12 to 15: 0 is no box, 1 a clear box, 2 a ticked one, so
    // 0x2000 gives 2. TreeView_GetCheckState reports one less, which is why a click note says 0
    // for a clear box where this says 1.
    int ticked(HTREEITEM item) { return static_cast<int>(state(item, TVIS_STATEIMAGEMASK) >> 12); }
    void tapLabel(HTREEITEM item) {
        RECT rect = rectOf(item);
        tapScreen(kTreeX + rect.left + 4, kTreeY + (rect.top + rect.bottom) / 2);
        machine->runFor(1000); // no double tap with the next
    }
    void tapBox(HTREEITEM item) {
        // The box is 13 pixels wide and ends 2 before the label, so it covers label - 15 to label
        // - 2. A tap at label - 8 lands near its middle.
        RECT rect = rectOf(item);
        // The box ends two pixels and an image width before the label; without images, right before it.
        tapScreen(kTreeX + rect.left - 2 - 6, kTreeY + (rect.top + rect.bottom) / 2);
        machine->runFor(1000);
    }

    DWORD m_style = 0;
    std::function<void(HWND)> m_fill;
    HWND m_tree = nullptr;
    UINT m_refused = 0;
};

TEST_F(TreeViewTest, SortedRootsAndTheirItemsAreReadByTheWalksAndItemData) {
    EXPECT_EQ(text(root(0)), "Games");
    EXPECT_EQ(text(root(1)), "My Documents");
    EXPECT_EQ(text(root(2)), "Programs");
    EXPECT_EQ(text(root(3)), "Settings");
    // One step past the last root gives null, which ends the walk.
    EXPECT_EQ(root(4), nullptr);
    HTREEITEM programs = root(2);
    HTREEITEM tools = child(programs, 1);
    EXPECT_EQ(text(child(programs, 0)), "Calendar");
    EXPECT_EQ(text(tools), "Tools");
    EXPECT_EQ(text(child(tools, 0)), "calc");
    EXPECT_EQ(text(child(tools, 1)), "Notes");
    EXPECT_EQ(onDevice([&] { return TreeView_GetParent(m_tree, child(tools, 1)); }), tools);
    EXPECT_EQ(onDevice([&] { return TreeView_GetParent(m_tree, programs); }), nullptr);
    EXPECT_EQ(onDevice([&] { return TreeView_GetPrevSibling(m_tree, programs); }), root(1));
    EXPECT_EQ(onDevice([&] { return TreeView_GetCount(m_tree); }), 9u);

    // Reused for several reads with only hItem changed. Text is not in the mask, so no buffer is
    // needed.
    TVITEM item{};
    item.mask = TVIF_PARAM | TVIF_CHILDREN | TVIF_HANDLE;
    item.hItem = child(tools, 0);
    onDevice([&] { return TreeView_GetItem(m_tree, &item); });
    EXPECT_EQ(item.lParam, 0x0C000000);
    EXPECT_EQ(item.cChildren, 0);
    item.hItem = tools;
    onDevice([&] { return TreeView_GetItem(m_tree, &item); });
    // The field is a flag and not a count: Tools has two children and still reads 1.
    EXPECT_EQ(item.cChildren, 1);
    // A children count set by the owner is what it reads back, children or not.
    onDevice([&] {
        TVITEM change{};
        change.mask = TVIF_CHILDREN | TVIF_HANDLE;
        change.hItem = root(3);
        change.cChildren = 1;
        return TreeView_SetItem(m_tree, &change);
    });
    item.hItem = root(3);
    onDevice([&] { return TreeView_GetItem(m_tree, &item); });
    EXPECT_EQ(item.cChildren, 1);

    // Every item starts with a clear box; a stale handle reads nothing.
    EXPECT_EQ(ticked(programs), 1);
    EXPECT_EQ(ticked(child(tools, 1)), 1);
    HTREEITEM gone = child(tools, 0);
    EXPECT_TRUE(onDevice([&] { return TreeView_DeleteItem(m_tree, gone); }));
    // The handle was valid before the deletion, so the failed read below comes from the item being
    // gone.
    item.hItem = gone;
    EXPECT_FALSE(onDevice([&] { return TreeView_GetItem(m_tree, &item); }));
}

TEST_F(TreeViewTest, ATapOnTheBoxTellsTheParentFirstThenTurnsItOverWithoutSelecting) {
    HTREEITEM settings = root(3);
    g_watched = settings;
    tapBox(settings);
    // The click note reads 0, a clear box, and only afterwards does the state become 2. No
    // selection note comes with it.
    EXPECT_EQ(g_notes, (std::vector<std::string>{"click Settings ticked 0"}));
    EXPECT_EQ(ticked(settings), 2);
    EXPECT_EQ(onDevice([&] { return TreeView_GetSelection(m_tree); }), nullptr);
    g_notes.clear();
    tapBox(settings);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"click Settings ticked 1"}));
    EXPECT_EQ(ticked(settings), 1);

    // A parent that handles the click keeps the box as it is.
    m_refused = NM_CLICK;
    tapBox(settings);
    EXPECT_EQ(ticked(settings), 1);
    m_refused = 0;

    // An item whose box was taken away has nothing to turn over.
    onDevice([&] {
        TVITEM change{};
        change.mask = TVIF_STATE | TVIF_HANDLE;
        change.hItem = settings;
        // The state field stays 0, so this mask clears all four image bits and leaves index 0, no
        // box.
        change.stateMask = TVIS_STATEIMAGEMASK;
        return TreeView_SetItem(m_tree, &change);
    });
    tapBox(settings);
    EXPECT_EQ(ticked(settings), 0);
    // The keyboard's space turns the selected item's box over.
    HTREEITEM games = root(0);
    // Space acts on the selected item and reaches the window with the focus, so both are set
    // before the key is sent.
    onDevice([&] { return TreeView_SelectItem(m_tree, games); });
    focus(m_tree);
    machine->key(VK_SPACE);
    EXPECT_EQ(ticked(games), 2);
}

TEST_F(TreeViewTest, SingleExpansionOpensTheTappedItemAndClosesTheOneBefore) {
    HTREEITEM programs = root(2);
    HTREEITEM games = root(0);
    tapLabel(programs);
    // Selection comes first, then expansion, and the click last. The click stands alone because no
    // item is being watched.
    EXPECT_EQ(g_notes,
              (std::vector<std::string>{"selchanging - > Programs by 1", "selchanged - > Programs by 1",
                                        "expanding Programs open", "expanded Programs open", "click"}));
    EXPECT_TRUE(expanded(programs));
    EXPECT_FALSE(expanded(child(programs, 1))) << "only the tapped item opens";

    g_notes.clear();
    tapLabel(games);
    // The old branch closes completely before the new one starts to open.
    EXPECT_EQ(g_notes, (std::vector<std::string>{"selchanging Programs > Games by 1",
                                                 "selchanged Programs > Games by 1",
                                                 "expanding Programs close", "expanded Programs close",
                                                 "expanding Games open", "expanded Games open", "click"}));
    EXPECT_FALSE(expanded(programs));
    EXPECT_TRUE(expanded(games));

    // A tap on the selected item closes it; a refused opening stays closed.
    tapLabel(games);
    EXPECT_FALSE(expanded(games));
    // Games is selected and closed here, so the next tap tries to open it and the refusal is what
    // keeps it closed.
    m_refused = TVN_ITEMEXPANDING;
    tapLabel(games);
    EXPECT_FALSE(expanded(games));
    // A refused selection keeps the old one.
    m_refused = TVN_SELCHANGING;
    tapLabel(programs);
    EXPECT_EQ(onDevice([&] { return TreeView_GetSelection(m_tree); }), games);
}

TEST_F(TreeViewTest, OpeningByMessageTellsTheParentOnlyTheFirstTime) {
    HTREEITEM programs = root(2);
    HTREEITEM tools = child(programs, 1);
    EXPECT_TRUE(onDevice([&] { return TreeView_Expand(m_tree, programs, TVE_EXPAND); }));
    EXPECT_EQ(g_notes, (std::vector<std::string>{"expanding Programs open", "expanded Programs open"}));
    g_notes.clear();
    // Programs has been opened once already, so neither this close nor the toggle that opens it
    // again adds a note.
    onDevice([&] { return TreeView_Expand(m_tree, programs, TVE_COLLAPSE); });
    onDevice([&] { return TreeView_Expand(m_tree, programs, TVE_TOGGLE); });
    EXPECT_TRUE(g_notes.empty());
    EXPECT_TRUE(expanded(programs));

    // Selecting a hidden item opens its parents; closing a parent moves the selection up to it.
    onDevice([&] { return TreeView_SelectItem(m_tree, child(tools, 1)); });
    EXPECT_TRUE(expanded(tools));
    g_notes.clear();
    // The only notes expected are those of the selection moving from Notes to Programs; the
    // closing itself stays silent because Programs was opened before. The cause is 0, as no tap or
    // key moved it.
    onDevice([&] { return TreeView_Expand(m_tree, programs, TVE_COLLAPSE); });
    EXPECT_EQ(onDevice([&] { return TreeView_GetSelection(m_tree); }), programs);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"selchanging Notes > Programs by 0",
                                                 "selchanged Notes > Programs by 0"}));
}

TEST_F(TreeViewTest, DeletionTellsTheParentOfEveryItemChildrenFirst) {
    HTREEITEM programs = root(2);
    onDevice([&] { return TreeView_DeleteItem(m_tree, programs); });
    // Each branch finishes before its parent: Calendar, then calc and Notes ahead of Tools, then
    // Programs. The parameter 0x0C000000 prints as 201326592. Five of the nine items go, leaving
    // four.
    EXPECT_EQ(g_notes,
              (std::vector<std::string>{"delete Calendar 2", "delete calc 201326592", "delete Notes 1",
                                        "delete Tools 0", "delete Programs 32768"}));
    EXPECT_EQ(onDevice([&] { return TreeView_GetCount(m_tree); }), 4u);
    EXPECT_EQ(text(root(2)), "Settings");
    g_notes.clear();
    EXPECT_TRUE(onDevice([&] { return TreeView_DeleteAllItems(m_tree); }));
    // Three roots are left plus Solitaire under Games, and each sends its own note.
    EXPECT_EQ(g_notes.size(), 4u);
    EXPECT_EQ(onDevice([&] { return TreeView_GetCount(m_tree); }), 0u);
    EXPECT_EQ(root(0), nullptr);
}

TEST_F(TreeViewTest, ItemsThatDoNotFitScrollIntoViewAndTheBarPages) {
    HTREEITEM programs = root(2);
    onDevice([&] {
        for (int i = 0; i < 12; ++i) {
            std::u16string name = u"Program " + std::u16string(1, static_cast<char16_t>(u'A' + i));
            // TVI_LAST puts these after Calendar and Tools, so Program A is child 2 and Program L
            // is child 13.
            insert(m_tree, programs, name.c_str(), 100 + i, TVI_LAST);
        }
        return TreeView_Expand(m_tree, programs, TVE_EXPAND);
    });
    int rows = onDevice([&] { return static_cast<int>(TreeView_GetVisibleCount(m_tree)); });
    ASSERT_GT(rows, 3);
    // With Programs open and Tools closed there are 4 + 14 = 18 rows. Fewer must fit, or there
    // would be nothing to scroll.
    ASSERT_LT(rows, 18);
    HTREEITEM last = child(programs, 13);
    EXPECT_EQ(text(last), "Program L");
    onDevice([&] { return TreeView_EnsureVisible(m_tree, last); });
    RECT rect = rectOf(last, FALSE);
    EXPECT_GE(rect.top, 0);
    EXPECT_LE(rect.bottom, 153);
    EXPECT_NE(onDevice([&] { return TreeView_GetFirstVisible(m_tree); }), root(0));

    // A tap on the track above the thumb pages back to the top; the arrow below steps a row.
    RECT screen = screenRect(m_tree);
    // The 1 passes the border, and the rest puts the tap below the upper arrow, on the track.
    tapScreen(screen.right - 4, screen.top + 1 + 13 + 2);
    EXPECT_EQ(onDevice([&] { return TreeView_GetFirstVisible(m_tree); }), root(0));
    tapScreen(screen.right - 4, screen.bottom - 4);
    EXPECT_EQ(onDevice([&] { return TreeView_GetFirstVisible(m_tree); }), root(1));
    // The bar is drawn down the right edge.
    EXPECT_TRUE(
        anyPixel(RECT{screen.right - 12, screen.top + 2, screen.right - 2, screen.bottom - 2}, 0xC0C0C0u));
}

TEST_F(TreeViewTest, TheButtonsBoxesAndSelectionAreDrawnWhereTheyAreHit) {
    HTREEITEM programs = root(2);
    tapLabel(programs);
    HTREEITEM calendar = child(programs, 0);
    // Ticking does not select, so Programs keeps the highlight checked below while Calendar gets
    // its tick.
    tapBox(calendar);
    RECT label = rectOf(programs);
    RECT box = rectOf(calendar);
    std::uint32_t highlight = 0;
    machine->execute([&] {
        COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
        // A COLORREF holds red in its lowest byte, while pixels are compared as 0xRRGGBB, so the
        // channels are put in the other order.
        highlight = (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    });
    EXPECT_TRUE(
        anyPixel(RECT{kTreeX + label.left, kTreeY + label.top, kTreeX + label.right, kTreeY + label.bottom},
                 highlight));
    // The ticked box holds its black tick; the box of the unticked item beside it does not.
    auto tickArea = [&](const RECT& r) {
        // Finds the box's left edge from the label as tapBox does. Three columns are left out on
        // each side so that the box's frame is not taken for a tick.
        int boxLeft = kTreeX + r.left - 2 - 13;
        int middle = kTreeY + (r.top + r.bottom) / 2;
        return RECT{boxLeft + 3, middle - 2, boxLeft + 10, middle + 3};
    };
    EXPECT_TRUE(anyPixel(tickArea(box), 0x000000));
    EXPECT_FALSE(anyPixel(tickArea(rectOf(child(programs, 1))), 0x000000));
    // The open item's button shows a minus: a bar across, none down.
    TVHITTESTINFO hit{};
    // The hit test takes client coordinates, so x is 8 here; the pixel checks add the control's
    // position and its border, 9 + 1 + 8 = 18.
    hit.pt = POINT{8, (label.top + label.bottom) / 2};
    onDevice([&] { return TreeView_HitTest(m_tree, &hit); });
    EXPECT_EQ(hit.hItem, programs);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMBUTTON));
    int middle = kTreeY + (label.top + label.bottom) / 2;
    EXPECT_EQ(pixel(kTreeX + 1 + 8, middle), 0x000000u);
    // Two pixels above the bar, where the upright stroke of a plus would be black.
    EXPECT_NE(pixel(kTreeX + 1 + 8, middle - 2), 0x000000u);
}

} // namespace
