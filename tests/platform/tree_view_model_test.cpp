// The tree view's model and layout on their own, without a window: inserts first, last, sorted
// and after a sibling under any parent, the walks, the children count, deletion order and dead
// ids, the rows that expansion shows, and where a tap lands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "user/common/tree_view_layout.h"
#include "user/common/tree_view_model.h"

using platform::user::InsertPlace;
using platform::user::kNoItem;
using platform::user::TreeId;
using platform::user::TreeNode;
using platform::user::TreeViewLayout;
using platform::user::TreeViewMetrics;
using platform::user::TreeViewModel;

namespace {

TreeNode nodeOf(std::u16string text) {
    TreeNode node;
    node.text = std::move(text);
    return node;
}

std::vector<std::u16string> texts(const TreeViewModel& model, const std::vector<TreeId>& ids) {
    std::vector<std::u16string> out;
    for (TreeId id : ids) {
        out.push_back(model.node(id).text);
    }
    return out;
}

TEST(TreeViewModelTest, InsertsLandWhereAskedUnderAnyParent) {
    TreeViewModel model;
    // The roots of a shortcut picker, each inserted sorted.
    for (const char16_t* name : {u"Programs", u"My Documents", u"Games", u"Settings"}) {
        model.insert(kNoItem, InsertPlace::Sorted, kNoItem, nodeOf(name));
    }
    EXPECT_EQ(texts(model, model.children(kNoItem)),
              (std::vector<std::u16string>{u"Games", u"My Documents", u"Programs", u"Settings"}));
    TreeId programs = model.children(kNoItem)[2];
    struct Case {
        const char16_t* text;
        InsertPlace place;
        int afterIndex; // for After: the sibling's place at the time
    };
    const Case cases[] = {
        {u"notes", InsertPlace::Sorted, -1}, {u"Calc", InsertPlace::Sorted, -1},
        {u"NOTES", InsertPlace::Sorted, -1}, {u"zeta", InsertPlace::First, -1},
        {u"Alpha", InsertPlace::Last, -1},   {u"mid", InsertPlace::After, 0},
    };
    for (const Case& c : cases) {
        TreeId after =
            c.afterIndex >= 0 ? model.children(programs)[static_cast<std::size_t>(c.afterIndex)] : kNoItem;
        EXPECT_NE(model.insert(programs, c.place, after, nodeOf(c.text)), kNoItem)
            << std::string(c.text, c.text + 1);
    }
    // Sorted inserts ignore case and go after their equals; the others stay where they were put.
    EXPECT_EQ(texts(model, model.children(programs)),
              (std::vector<std::u16string>{u"zeta", u"mid", u"Calc", u"notes", u"NOTES", u"Alpha"}));
    // A parent or sibling that is not there takes nothing.
    EXPECT_EQ(model.insert(999, InsertPlace::Last, kNoItem, nodeOf(u"x")), kNoItem);
    EXPECT_EQ(model.insert(programs, InsertPlace::After, model.children(kNoItem)[0], nodeOf(u"x")), kNoItem);
    EXPECT_EQ(model.count(), 10);
}

TEST(TreeViewModelTest, WalksChildrenCountsAndDeletionsKeepTheTreeWhole) {
    TreeViewModel model;
    TreeId root = model.insert(kNoItem, InsertPlace::Last, kNoItem, nodeOf(u"root"));
    TreeId folder = model.insert(root, InsertPlace::Last, kNoItem, nodeOf(u"folder"));
    TreeId a = model.insert(folder, InsertPlace::Last, kNoItem, nodeOf(u"a"));
    TreeId b = model.insert(folder, InsertPlace::Last, kNoItem, nodeOf(u"b"));
    TreeId file = model.insert(root, InsertPlace::Last, kNoItem, nodeOf(u"file"));
    EXPECT_EQ(model.firstChild(root), folder);
    EXPECT_EQ(model.nextSibling(folder), file);
    EXPECT_EQ(model.previousSibling(file), folder);
    EXPECT_EQ(model.nextSibling(file), kNoItem);
    EXPECT_EQ(model.parentOf(b), folder);
    EXPECT_EQ(model.parentOf(root), kNoItem);
    EXPECT_EQ(model.depth(b), 2);
    EXPECT_TRUE(model.isAncestor(root, b));
    EXPECT_FALSE(model.isAncestor(b, root));

    // Children count: what was set, else whether there are children.
    EXPECT_EQ(model.childrenCount(folder), 1);
    EXPECT_EQ(model.childrenCount(file), 0);
    model.node(file).childrenSet = true;
    model.node(file).childrenCount = 1;
    EXPECT_EQ(model.childrenCount(file), 1);

    // Only expanded items show their children.
    EXPECT_EQ(texts(model, model.rows()), (std::vector<std::u16string>{u"root"}));
    model.node(root).state |= TVIS_EXPANDED;
    EXPECT_EQ(texts(model, model.rows()), (std::vector<std::u16string>{u"root", u"folder", u"file"}));
    EXPECT_FALSE(model.shown(a));
    EXPECT_EQ(texts(model, model.all()),
              (std::vector<std::u16string>{u"root", u"folder", u"a", u"b", u"file"}));

    // A branch goes children first; the caret goes with it; its ids never come back.
    EXPECT_EQ(texts(model, model.branch(folder)), (std::vector<std::u16string>{u"a", u"b", u"folder"}));
    model.setCaret(b);
    EXPECT_EQ(model.node(b).state & TVIS_SELECTED, static_cast<UINT>(TVIS_SELECTED));
    model.erase(folder);
    EXPECT_EQ(model.caret(), kNoItem);
    EXPECT_FALSE(model.valid(a));
    EXPECT_EQ(model.count(), 2);
    TreeId again = model.insert(root, InsertPlace::First, kNoItem, nodeOf(u"new"));
    EXPECT_NE(again, a);
    EXPECT_NE(again, folder);
    EXPECT_EQ(model.firstChild(root), again);
    model.clear();
    EXPECT_EQ(model.count(), 0);
    EXPECT_TRUE(model.children(kNoItem).empty());
}

TEST(TreeViewLayoutTest, ATapNamesThePartOfTheRowItLandsOn) {
    TreeViewModel model;
    TreeId root = model.insert(kNoItem, InsertPlace::Last, kNoItem, nodeOf(u"Programs"));
    TreeId child = model.insert(root, InsertPlace::Last, kNoItem, nodeOf(u"Notes"));
    model.node(root).state |= TVIS_EXPANDED;
    TreeViewMetrics metrics;
    metrics.content = RECT{1, 1, 151, 101};
    metrics.rowHeight = 17;
    metrics.buttons = true;
    metrics.lines = true;
    metrics.linesAtRoot = true;
    metrics.stateImageWidth = 13;
    metrics.imageWidth = 16;
    auto width = [](std::u16string_view text) { return static_cast<int>(text.size()) * 6; };
    TreeViewLayout layout(model, metrics, 0, width);
    // The child is one level in: button column 16..32, box 33..46, image 48..64, label from 66.
    int y = 1 + 17 + 8;
    struct Case {
        int x;
        UINT flags;
    };
    const Case cases[] = {
        {5, TVHT_ONITEMINDENT}, {20, TVHT_ONITEMINDENT}, {35, TVHT_ONITEMSTATEICON},
        {50, TVHT_ONITEMICON},  {70, TVHT_ONITEMLABEL},  {140, TVHT_ONITEMRIGHT},
    };
    for (const Case& c : cases) {
        auto hit = layout.hitTest(POINT{c.x, y});
        EXPECT_EQ(hit.item, child) << c.x;
        EXPECT_EQ(hit.flags, c.flags) << c.x;
    }
    // The root has the button, since it has a child and lines at root give it a column.
    auto onButton = layout.hitTest(POINT{8, 9});
    EXPECT_EQ(onButton.item, root);
    EXPECT_EQ(onButton.flags, static_cast<UINT>(TVHT_ONITEMBUTTON));
    EXPECT_EQ(layout.hitTest(POINT{20, 80}).flags, static_cast<UINT>(TVHT_NOWHERE));
    EXPECT_EQ(layout.hitTest(POINT{20, 200}).flags, static_cast<UINT>(TVHT_BELOW));
    EXPECT_EQ(layout.hitTest(POINT{-3, 5}).flags, static_cast<UINT>(TVHT_TOLEFT));

    // Without lines at root a root has no button column and starts at the edge.
    metrics.linesAtRoot = false;
    TreeViewLayout flat(model, metrics, 0, width);
    EXPECT_FALSE(flat.hasButton(root));
    EXPECT_TRUE(flat.hasButton(child) == false) << "the child has no children";
    EXPECT_EQ(flat.row(root).stateIcon.left, 1);
}

TEST(TreeViewLayoutTest, ScrollingKeepsTheRowsInViewAndStopsAtTheEnd) {
    TreeViewModel model;
    for (int i = 0; i < 20; ++i) {
        model.insert(kNoItem, InsertPlace::Last, kNoItem, nodeOf(u"row"));
    }
    TreeViewMetrics metrics;
    metrics.content = RECT{0, 0, 100, 85};
    metrics.rowHeight = 17;
    TreeViewLayout layout(model, metrics, 0, nullptr);
    EXPECT_EQ(layout.perPage(), 5);
    EXPECT_TRUE(layout.needsScrollBar());
    EXPECT_EQ(layout.rowsRect().right, 100 - platform::user::kTreeScrollBarWidth);
    EXPECT_EQ(layout.maxTop(), 15);
    EXPECT_EQ(layout.clampTop(99), 15);
    EXPECT_EQ(layout.clampTop(-4), 0);
    EXPECT_EQ(layout.topShowing(3), 0);
    EXPECT_EQ(layout.topShowing(9), 5);
    TreeViewLayout scrolled(model, metrics, 8, nullptr);
    EXPECT_EQ(scrolled.topShowing(2), 2);
    EXPECT_EQ(scrolled.row(model.children(kNoItem)[8]).bounds.top, 0);
    metrics.scrolls = false;
    EXPECT_FALSE(TreeViewLayout(model, metrics, 0, nullptr).needsScrollBar());
}

} // namespace
