/*
 * Keeps a list view's rows, columns and selection mark, and works out changes of selection and
 * focus in two steps. The plan methods only read the rows and return a list of StateChange; the
 * rows change when apply() runs that list, and a caller can also take the changes one by one and
 * ask stateAfter() for each result. Inserting and erasing rows keeps the selection mark on its row
 * or drops it. Searches by label fold the case of both sides, as sorted insertion does.
 */
#include "user/common/list_view_model.h"

#include <algorithm>

#include "platform/commctrl.h"
#include "platform/host/utf.h"

namespace platform::user {
namespace {

constexpr UINT kSelectionBits = LVIS_SELECTED | LVIS_FOCUSED;

} // namespace

const std::u16string& ListRow::text(int subItem) const {
    // Static, so that the reference returned for a missing sub-item stays good after the call. A
    // reference into texts lasts only until texts grows or shrinks.
    static const std::u16string empty;
    return subItem >= 0 && subItem < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(subItem)]
                                                                    : empty;
}

void ListRow::setText(int subItem, std::u16string_view value) {
    if (subItem < 0) {
        return;
    }
    if (subItem >= static_cast<int>(texts.size())) {
        // Sub-items skipped over become empty: setting 3 on a row with only a label makes four
        // texts, with 1 and 2 empty.
        texts.resize(static_cast<std::size_t>(subItem) + 1);
    }
    texts[static_cast<std::size_t>(subItem)] = std::u16string(value);
}

int ListViewModel::insert(ListRow row, int index, Sorting sorting) {
    // A new row gains the selection or the focus only through a plan, which takes it from the
    // others.
    row.state &= ~kSelectionBits;
    int at = std::clamp(index, 0, count());
    // A sorted list ignores index. The scan stops at the first row that belongs after the new one,
    // so equal labels keep their order of insertion: b put into a, b, c goes to 2. It relies on
    // the rows being in order already.
    if (sorting != Sorting::None) {
        std::u16string key = foldCase(row.text(0));
        at = 0;
        while (at < count()) {
            std::u16string other = foldCase(m_rows[static_cast<std::size_t>(at)].text(0));
            bool before = sorting == Sorting::Ascending ? key < other : key > other;
            if (before) {
                break;
            }
            ++at;
        }
    }
    m_rows.insert(m_rows.begin() + at, std::move(row));
    // With the mark on row 3, an insertion at 3 moves it to 4. No mark is -1, below every
    // position, so it stays.
    if (m_selectionMark >= at) {
        ++m_selectionMark;
    }
    return at;
}

void ListViewModel::erase(int index) {
    m_rows.erase(m_rows.begin() + index);
    if (m_selectionMark == index) {
        m_selectionMark = -1;
    } else if (m_selectionMark > index) {
        --m_selectionMark;
    }
}

void ListViewModel::clear() {
    m_rows.clear();
    m_selectionMark = -1;
}

int ListViewModel::setSelectionMark(int index) {
    int previous = m_selectionMark;
    m_selectionMark = valid(index) ? index : -1;
    return previous;
}

int ListViewModel::selectedCount() const {
    return static_cast<int>(std::count_if(
        m_rows.begin(), m_rows.end(), [](const ListRow& row) { return (row.state & LVIS_SELECTED) != 0; }));
}

int ListViewModel::next(int start, UINT flags) const {
    UINT wanted = 0;
    wanted |= (flags & LVNI_SELECTED) ? LVIS_SELECTED : 0;
    wanted |= (flags & LVNI_FOCUSED) ? LVIS_FOCUSED : 0;
    // With neither flag given, wanted is 0 and each row matches, so next(-1, LVNI_ALL) gives row
    // 0, or -1 when the list is empty.
    auto matches = [&](int i) { return (row(i).state & wanted) == wanted; };
    if (flags & LVNI_ABOVE) {
        for (int i = std::min(start, count()) - 1; i >= 0; --i) {
            if (matches(i)) {
                return i;
            }
        }
        return -1;
    }
    // The rows after start; LVNI_BELOW and LVNI_ALL look the same way in a one-column report.
    for (int i = std::max(start + 1, 0); i < count(); ++i) {
        if (matches(i)) {
            return i;
        }
    }
    return -1;
}

int ListViewModel::find(int start, const ListFind& what) const {
    std::u16string key = foldCase(what.label);
    auto matches = [&](const ListRow& candidate) {
        switch (what.key) {
        case ListFind::Key::Param:
            return candidate.param == what.param;
        case ListFind::Key::Label:
            return foldCase(candidate.text(0)) == key;
        case ListFind::Key::LabelPrefix:
            return foldCase(candidate.text(0)).starts_with(key);
        }
        return false;
    };
    int first = std::max(start + 1, 0);
    for (int i = first; i < count(); ++i) {
        if (matches(row(i))) {
            return i;
        }
    }
    // With start 3 in ten rows the search runs 4 to 9, then 0 to 3, so the start row itself is
    // tried last.
    if (what.wrap) {
        for (int i = 0; i < std::min(first, count()); ++i) {
            if (matches(row(i))) {
                return i;
            }
        }
    }
    return -1;
}

std::vector<StateChange> ListViewModel::planSetState(int index, UINT state, UINT mask,
                                                     Selection selection) const {
    std::vector<StateChange> plan;
    if (index == -1) {
        // A single-selection list cannot select every row at once, and only one row can hold
        // the focus.
        if (selection == Selection::Single && (state & mask & LVIS_SELECTED)) {
            mask &= ~LVIS_SELECTED;
        }
        if (state & mask & LVIS_FOCUSED) {
            mask &= ~LVIS_FOCUSED;
        }
        for (int i = 0; i < count(); ++i) {
            plan.push_back(StateChange{i, mask, state & mask});
        }
        return plan;
    }
    if (!valid(index)) {
        return plan;
    }
    UINT old = row(index).state;
    // Bits outside mask keep their old value: old 0x2001 with LVIS_SELECTED in both state and mask
    // gives 0x2003.
    UINT wanted = (old & ~mask) | (state & mask);
    // Gaining the focus takes it from the row that has it; gaining the selection in a
    // single-selection list takes it from the others. Each other row changes once.
    UINT takeFromOthers = 0;
    if ((wanted & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
        takeFromOthers |= LVIS_FOCUSED;
    }
    if (selection == Selection::Single && (wanted & LVIS_SELECTED) && !(old & LVIS_SELECTED)) {
        takeFromOthers |= LVIS_SELECTED;
    }
    if (takeFromOthers) {
        for (int i = 0; i < count(); ++i) {
            if (i != index && (row(i).state & takeFromOthers)) {
                plan.push_back(StateChange{i, takeFromOthers, 0});
            }
        }
    }
    plan.push_back(StateChange{index, mask, state & mask});
    return plan;
}

std::vector<StateChange> ListViewModel::planSelectOnly(int index, Selection selection) const {
    std::vector<StateChange> plan;
    if (!valid(index)) {
        return plan;
    }
    // planSetState() takes the selection from the others only in a single-selection list, so a
    // multiple-selection list needs it taken here. A row both selected and focused can then appear
    // twice in the plan; the second clearing changes nothing.
    if (selection == Selection::Multiple) {
        for (int i = 0; i < count(); ++i) {
            if (i != index && (row(i).state & LVIS_SELECTED)) {
                plan.push_back(StateChange{i, kSelectionBits, 0});
            }
        }
    }
    std::vector<StateChange> select = planSetState(index, kSelectionBits, kSelectionBits, selection);
    plan.insert(plan.end(), select.begin(), select.end());
    return plan;
}

std::vector<StateChange> ListViewModel::planClearSelection() const {
    std::vector<StateChange> plan;
    for (int i = 0; i < count(); ++i) {
        if (row(i).state & LVIS_SELECTED) {
            plan.push_back(StateChange{i, LVIS_SELECTED, 0});
        }
    }
    return plan;
}

UINT ListViewModel::stateAfter(const StateChange& change) const {
    return (row(change.row).state & ~change.mask) | (change.bits & change.mask);
}

void ListViewModel::apply(const std::vector<StateChange>& plan) {
    for (const StateChange& change : plan) {
        // Each state is read as the loop reaches it, so two changes to one row add up. Rows
        // outside the list are skipped.
        if (valid(change.row)) {
            row(change.row).state = stateAfter(change);
        }
    }
}

void ListViewModel::giveCheckBoxes() {
    for (ListRow& each : m_rows) {
        if ((each.state & LVIS_STATEIMAGEMASK) == 0) {
            each.state |= INDEXTOSTATEIMAGEMASK(1);
        }
    }
}

int ListViewModel::insertColumn(ListColumn column, int index) {
    int at = std::clamp(index, 0, columnCount());
    m_columns.insert(m_columns.begin() + at, std::move(column));
    return at;
}

void ListViewModel::eraseColumn(int index) {
    m_columns.erase(m_columns.begin() + index);
    for (ListRow& each : m_rows) {
        // Sub-item 3 becomes 2 when column 2 goes. The label stays, and rows too short to have the
        // text are left alone.
        if (index > 0 && index < static_cast<int>(each.texts.size())) {
            each.texts.erase(each.texts.begin() + index);
        }
    }
}

int ListViewModel::widthBefore(int index) const {
    int total = 0;
    // An index past the end counts all columns: widths 50, 70 and 30 give 120 before 2 and 150
    // before 9.
    for (int i = 0; i < std::min(index, columnCount()); ++i) {
        total += column(i).width;
    }
    return total;
}

UINT toggledCheck(UINT state) {
    // The result holds the state image bits alone, so the caller must merge it under
    // LVIS_STATEIMAGEMASK. Image 2 is the ticked box: 2 gives 1, while 1 or no image gives 2.
    UINT image = (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2) ? 1 : 2;
    return INDEXTOSTATEIMAGEMASK(image);
}

} // namespace platform::user
