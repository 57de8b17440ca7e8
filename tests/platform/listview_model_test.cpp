// The list view's model and layout on their own, without a window: rows inserted and deleted
// around the selection mark, state plans that keep one focused row (and one selected row in a
// single-selection list), sorted insert, find, and where a tap lands.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "user/common/list_view_layout.h"
#include "user/common/list_view_model.h"

using platform::user::ListFind;
using platform::user::ListRow;
using platform::user::ListViewLayout;
using platform::user::ListViewMetrics;
using platform::user::ListViewModel;
using platform::user::Selection;
using platform::user::Sorting;
using platform::user::StateChange;

namespace {

ListRow rowOf(std::u16string label, LPARAM param = 0, UINT state = 0) {
    ListRow row;
    row.setText(0, label);
    row.param = param;
    row.state = state;
    return row;
}

std::vector<std::u16string> labels(const ListViewModel& model) {
    std::vector<std::u16string> out;
    for (const ListRow& row : model.rows()) {
        out.push_back(row.text(0));
    }
    return out;
}

int countWith(const ListViewModel& model, UINT bit) {
    int count = 0;
    for (const ListRow& row : model.rows()) {
        count += (row.state & bit) ? 1 : 0;
    }
    return count;
}

} // namespace

// Rows carry their identity in their data; whatever is inserted or deleted around it, the mark
// stays on the row it was put on, or goes with that row.
TEST(ListViewModel, SelectionMarkFollowsItsRowThroughInsertsAndDeletes) {
    constexpr unsigned seed = 7;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    ListViewModel model;
    LPARAM nextId = 1;
    LPARAM markedId = 0;
    for (int step = 0; step < 2000; ++step) {
        int choice = static_cast<int>(random() % 4);
        if (choice <= 1 || model.count() == 0) {
            // Out-of-range places are clamped: a few land before the first and after the last.
            int at = static_cast<int>(random() % static_cast<unsigned>(model.count() + 3)) - 1;
            model.insert(rowOf(u"row", nextId++), at, Sorting::None);
        } else if (choice == 2) {
            int index = static_cast<int>(random() % static_cast<unsigned>(model.count()));
            if (model.row(index).param == markedId) {
                markedId = 0;
            }
            model.erase(index);
        } else {
            int index = static_cast<int>(random() % static_cast<unsigned>(model.count() + 1));
            model.setSelectionMark(index);
            markedId = model.valid(index) ? model.row(index).param : 0;
        }
        int mark = model.selectionMark();
        if (markedId == 0) {
            ASSERT_EQ(mark, -1) << "at step " << step;
        } else {
            ASSERT_TRUE(model.valid(mark)) << "at step " << step;
            ASSERT_EQ(model.row(mark).param, markedId) << "at step " << step;
        }
    }
    model.clear();
    EXPECT_EQ(model.selectionMark(), -1);
}

// Whatever sequence of state requests arrives, no more than one row ever holds the focus, a
// single-selection list never has two selected rows, and each request leaves its row with the
// bits it asked for.
TEST(ListViewModel, StatePlansKeepOneFocusAndOneSelectionInASingleSelectionList) {
    constexpr unsigned seed = 11;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (Selection selection : {Selection::Single, Selection::Multiple}) {
        ListViewModel model;
        for (int i = 0; i < 9; ++i) {
            // Selection bits asked for at insert only arrive through a plan.
            model.insert(rowOf(u"row", i, LVIS_SELECTED | LVIS_FOCUSED), i, Sorting::None);
        }
        ASSERT_EQ(countWith(model, LVIS_SELECTED | LVIS_FOCUSED), 0);
        for (int step = 0; step < 500; ++step) {
            int index = static_cast<int>(random() % 10) - 1; // -1: every row
            UINT mask = static_cast<UINT>(random() % 4);
            UINT state = static_cast<UINT>(random() % 4);
            if (random() % 3 == 0 && index >= 0) {
                model.apply(model.planSelectOnly(index, selection));
                ASSERT_EQ(model.row(index).state & (LVIS_SELECTED | LVIS_FOCUSED),
                          static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
                ASSERT_EQ(countWith(model, LVIS_SELECTED), 1);
            } else {
                model.apply(model.planSetState(index, state, mask, selection));
                if (index >= 0) {
                    ASSERT_EQ(model.row(index).state & mask, state & mask) << "at step " << step;
                }
            }
            ASSERT_LE(countWith(model, LVIS_FOCUSED), 1) << "at step " << step;
            if (selection == Selection::Single) {
                ASSERT_LE(countWith(model, LVIS_SELECTED), 1) << "at step " << step;
            }
        }
        // Clearing the selection keeps the focus where it was.
        model.apply(model.planSelectOnly(4, selection));
        model.apply(model.planClearSelection());
        EXPECT_EQ(countWith(model, LVIS_SELECTED), 0);
        EXPECT_EQ(model.next(-1, LVNI_FOCUSED), 4);
    }
}

// A plan lists the other rows first and its own row last, so that a parent hears of the row that
// loses the focus before the row that gains it.
TEST(ListViewModel, FocusPlanTakesTheFocusFromTheOtherRowFirst) {
    ListViewModel model;
    for (int i = 0; i < 3; ++i) {
        model.insert(rowOf(u"row"), i, Sorting::None);
    }
    model.apply(model.planSetState(0, LVIS_FOCUSED, LVIS_FOCUSED, Selection::Multiple));
    std::vector<StateChange> plan = model.planSetState(2, LVIS_FOCUSED, LVIS_FOCUSED, Selection::Multiple);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].row, 0);
    EXPECT_EQ(model.stateAfter(plan[0]) & LVIS_FOCUSED, 0u);
    EXPECT_EQ(plan[1].row, 2);
    // Every row at once cannot gain the focus.
    model.apply(model.planSetState(-1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED,
                                   Selection::Multiple));
    EXPECT_EQ(countWith(model, LVIS_FOCUSED), 1);
    EXPECT_EQ(countWith(model, LVIS_SELECTED), 3);
}

TEST(ListViewModel, SortedInsertPlacesRowsByLabelIgnoringCaseAfterEqualOnes) {
    struct Case {
        Sorting sorting;
        std::vector<std::u16string> inserted;
        std::vector<std::u16string> expected;
    };
    const Case cases[] = {
        {Sorting::Ascending, {u"pear", u"Apple", u"fig", u"apple"}, {u"Apple", u"apple", u"fig", u"pear"}},
        {Sorting::Descending, {u"pear", u"Apple", u"fig", u"apple"}, {u"pear", u"fig", u"Apple", u"apple"}},
        {Sorting::None, {u"pear", u"Apple", u"fig"}, {u"pear", u"Apple", u"fig"}},
    };
    for (const Case& c : cases) {
        ListViewModel model;
        for (const std::u16string& label : c.inserted) {
            // The place asked for counts only when the list is not sorted.
            model.insert(rowOf(label), model.count(), c.sorting);
        }
        EXPECT_EQ(labels(model), c.expected);
    }
}

TEST(ListViewModel, FindMatchesByDataLabelOrPrefixFromAfterTheStart) {
    ListViewModel model;
    const std::u16string names[] = {u"Home", u"Office", u"home office", u"Car"};
    for (int i = 0; i < 4; ++i) {
        model.insert(rowOf(names[i], 100 + i), i, Sorting::None);
    }
    struct Case {
        ListFind::Key key;
        std::u16string label;
        LPARAM param;
        bool wrap;
        int start;
        int expected;
    };
    const Case cases[] = {
        {ListFind::Key::Label, u"HOME", 0, false, -1, 0},
        {ListFind::Key::Label, u"home", 0, false, 0, -1},
        {ListFind::Key::Label, u"home", 0, true, 0, 0},
        {ListFind::Key::LabelPrefix, u"home", 0, false, 0, 2},
        {ListFind::Key::LabelPrefix, u"", 0, false, 1, 2},
        {ListFind::Key::Label, u"Ca", 0, true, -1, -1},
        {ListFind::Key::Param, u"", 103, false, -1, 3},
        {ListFind::Key::Param, u"", 101, false, 1, -1},
        {ListFind::Key::Param, u"", 101, true, 1, 1},
        {ListFind::Key::Label, u"car", 0, true, 10, 3},
    };
    for (const Case& c : cases) {
        ListFind what;
        what.key = c.key;
        what.label = c.label;
        what.param = c.param;
        what.wrap = c.wrap;
        EXPECT_EQ(model.find(c.start, what), c.expected)
            << "key " << static_cast<int>(c.key) << " start " << c.start << " wrap " << c.wrap;
    }
}

TEST(ListViewModel, DeletingAColumnTakesItsSubItemTextsButNeverTheLabels) {
    ListViewModel model;
    for (int i = 0; i < 3; ++i) {
        model.insertColumn({40, LVCFMT_LEFT, u"c"}, i);
    }
    ListRow row = rowOf(u"label");
    row.setText(1, u"one");
    row.setText(2, u"two");
    model.insert(row, 0, Sorting::None);
    model.eraseColumn(1);
    EXPECT_EQ(model.row(0).text(1), u"two");
    model.eraseColumn(0);
    EXPECT_EQ(model.row(0).text(0), u"label");
    EXPECT_EQ(model.columnCount(), 1);
}

namespace {

// A report of 10 rows of 17 pixels under a 17-pixel header, with 16-pixel state images.
struct LayoutFixture {
    ListViewModel model;
    ListViewMetrics metrics;

    explicit LayoutFixture(int rows) {
        model.insertColumn({120, LVCFMT_LEFT, u"Name"}, 0);
        model.insertColumn({60, LVCFMT_LEFT, u"Number"}, 1);
        for (int i = 0; i < rows; ++i) {
            model.insert(rowOf(u"row"), i, Sorting::None);
        }
        metrics.content = RECT{0, 0, 200, 17 * 11};
        metrics.textHeight = 13;
        metrics.rowHeight = 17;
        metrics.stateImageWidth = 16;
    }
};

} // namespace

TEST(ListViewLayout, ATapLandsOnTheStateImageTheLabelOrNothing) {
    LayoutFixture fixture(30);
    struct Case {
        POINT point;
        bool fullRow;
        int index;
        UINT flags;
    };
    // Rows start below the header at y 17; the state image takes x 2..18, the label starts at 20
    // and ends with the first column at 120; the scroll bar takes the right 13 pixels.
    const Case cases[] = {
        {{5, 20}, false, 0, LVHT_ONITEMSTATEICON}, {{17, 20}, false, 0, LVHT_ONITEMSTATEICON},
        {{19, 20}, false, -1, LVHT_NOWHERE},       {{20, 40}, false, 1, LVHT_ONITEMLABEL},
        {{119, 40}, false, 1, LVHT_ONITEMLABEL},   {{150, 40}, false, -1, LVHT_NOWHERE},
        {{150, 40}, true, 1, LVHT_ONITEMLABEL},    {{50, 5}, false, -1, LVHT_NOWHERE},
        {{190, 40}, true, -1, LVHT_NOWHERE},
    };
    for (const Case& c : cases) {
        fixture.metrics.fullRowSelect = c.fullRow;
        ListViewLayout layout(fixture.model, fixture.metrics, 0);
        auto hit = layout.hitTest(c.point);
        EXPECT_EQ(hit.index, c.index) << c.point.x << "," << c.point.y;
        EXPECT_EQ(hit.flags, c.flags) << c.point.x << "," << c.point.y;
    }
    // Scrolled down by five rows, the first row shown is row 5.
    ListViewLayout scrolled(fixture.model, fixture.metrics, 5);
    EXPECT_EQ(scrolled.hitTest(POINT{40, 20}).index, 5);
}

TEST(ListViewLayout, ARowIsBroughtIntoViewByTheLeastScroll) {
    LayoutFixture fixture(30);
    ListViewLayout layout(fixture.model, fixture.metrics, 10); // rows 10..19 in view
    ASSERT_EQ(layout.perPage(), 10);
    struct Case {
        int index;
        bool partialOk;
        int top;
    };
    const Case cases[] = {
        {12, false, 10}, {4, false, 4}, {19, false, 10}, {20, false, 11}, {20, true, 10}, {29, false, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout.topShowing(c.index, c.partialOk), c.top) << "row " << c.index;
    }
    EXPECT_EQ(layout.clampTop(100), 20);
    EXPECT_EQ(layout.clampTop(-3), 0);
    // Rows that all fit never scroll.
    LayoutFixture few(4);
    ListViewLayout fewRows(few.model, few.metrics, 0);
    EXPECT_EQ(fewRows.maxTop(), 0);
}
