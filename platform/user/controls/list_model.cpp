/*
 * Keeps a list's items together with the selected index and the top visible index, and turns list
 * messages into changes to these. A message enters through apply, which answers it directly or
 * through the private insert and search helpers, and insertions and deletions shift the selection
 * so that it stays on the same item. Painting, hit testing and scrolling start from the same top
 * index, so a row tapped is the row drawn. apply leaves the window's scroll bar alone, so a caller
 * that changes the items sets the bar afterwards.
 */
#include "user/controls/list_model.h"

#include <algorithm>
#include <cstring>

#include "user/controls/scroll_bar.h"

namespace platform::user::controls {

namespace {

// Lowers A to Z and the accented capitals 0xC0 to 0xDE, whose small forms lie 0x20 higher: 0xC9
// becomes 0xE9. 0xD7 is the multiplication sign, not a letter, so it stays as it is.
char16_t folded(char16_t c) {
    if (c >= u'A' && c <= u'Z') {
        return static_cast<char16_t>(c - u'A' + u'a');
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return static_cast<char16_t>(c + 0x20);
    }
    return c;
}

/// Compares without regard to case, as sorted lists order their items.
int compareFolded(std::u16string_view a, std::u16string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = folded(a[i]);
        char16_t y = folded(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // With one text the start of the other, the shorter sorts first: "ab" comes before "ABC",
    // while "Ab" and "aB" are equal.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool startsWithFolded(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && compareFolded(text.substr(0, prefix.size()), prefix) == 0;
}

// A null argument reads as empty text, so a prefix search with it accepts the first item it looks
// at.
std::u16string_view textArgument(LPARAM lParam) {
    const auto* text = reinterpret_cast<LPCWSTR>(lParam);
    return text ? std::u16string_view(text) : std::u16string_view();
}

} // namespace

// Both -1 and a bad index clear the selection; only the return value tells them apart. With 3
// items, select(3) leaves -1 and returns false.
bool ListModel::select(int index) {
    if (index == -1 || !valid(index)) {
        m_selection = -1;
        return index == -1;
    }
    m_selection = index;
    return true;
}

void ListModel::setTop(int index, int rows) {
    // The last page stays full where it can: 10 items in 4 rows allow a top of at most 6, and a
    // list shorter than the view allows only 0.
    int highest = std::max(0, count() - std::max(rows, 1));
    m_top = std::clamp(index, 0, highest);
}

void ListModel::reveal(int index, int rows) {
    if (!valid(index)) {
        return;
    }
    // An item already in view moves nothing. With top 0 and 4 rows, item 9 becomes the bottom row
    // by setting top to 9 - 4 + 1 = 6.
    rows = std::max(rows, 1);
    if (index < m_top) {
        m_top = index;
    } else if (index >= m_top + rows) {
        m_top = index - rows + 1;
    }
}

// The index must already lie in 0..count; apply checks it or works it out. A selection at or after
// the new item moves down with its own item, and -1 is below every index, so no selection stays
// none.
int ListModel::insertAt(int index, std::u16string text) {
    m_items.insert(m_items.begin() + index, ListItem{std::move(text), 0});
    if (m_selection >= index) {
        ++m_selection;
    }
    return index;
}

int ListModel::find(int start, std::u16string_view text, bool exact) const {
    int n = count();
    if (n == 0) {
        return LB_ERR;
    }
    // The search begins after start and wraps round to it.
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    // Each item is tried once, the one at start last. With 5 items and start 3 the order is 4, 0,
    // 1, 2, 3.
    for (int step = 0; step < n; ++step) {
        int index = (first + step) % n;
        const std::u16string& candidate = m_items[static_cast<std::size_t>(index)].text;
        if (exact ? compareFolded(candidate, text) == 0 : startsWithFolded(candidate, text)) {
            return index;
        }
    }
    return LB_ERR;
}

LRESULT ListModel::apply(ListOperation operation, WPARAM wParam, LPARAM lParam, bool sorted) {
    // The cast goes through a signed type so that a WPARAM of -1 arrives as index -1, which
    // several operations treat specially.
    int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    switch (operation) {
    case ListOperation::AddString: {
        std::u16string text(textArgument(lParam));
        int at = count();
        if (sorted) {
            // The upper bound puts a new item after those equal to it, so duplicates keep the
            // order they were added in. The search relies on the items being in folded order
            // already; InsertString puts its item where asked and ignores sorted.
            auto it = std::upper_bound(
                m_items.begin(), m_items.end(), text,
                [](const std::u16string& t, const ListItem& i) { return compareFolded(t, i.text) < 0; });
            at = static_cast<int>(it - m_items.begin());
        }
        return insertAt(at, std::move(text));
    }
    case ListOperation::InsertString:
        if (index == -1) {
            index = count();
        }
        if (index < 0 || index > count()) {
            return LB_ERR;
        }
        return insertAt(index, std::u16string(textArgument(lParam)));
    case ListOperation::DeleteString:
        if (!valid(index)) {
            return LB_ERR;
        }
        m_items.erase(m_items.begin() + index);
        // Deleting the selected item leaves no selection; deleting one above it moves the index
        // down by one to follow its item.
        if (m_selection == index) {
            m_selection = -1;
        } else if (m_selection > index) {
            --m_selection;
        }
        m_top = std::clamp(m_top, 0, std::max(0, count() - 1));
        return count();
    case ListOperation::ResetContent:
        m_items.clear();
        m_selection = -1;
        m_top = 0;
        return 0;
    case ListOperation::SetCurSel:
        // Clearing the selection with -1 answers LB_ERR too, as the platform's list box does.
        return select(index) && index != -1 ? index : LB_ERR;
    case ListOperation::GetCurSel:
        return m_selection;
    case ListOperation::GetText: {
        if (!valid(index) || !lParam) {
            return LB_ERR;
        }
        const std::u16string& text = item(index).text;
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        // The text is copied without its terminator, which the next line adds, so the caller's
        // buffer needs room for one character more than GetTextLen answers.
        std::memcpy(out, text.data(), text.size() * sizeof(WCHAR));
        out[text.size()] = 0;
        return static_cast<LRESULT>(text.size());
    }
    case ListOperation::GetTextLen:
        return valid(index) ? static_cast<LRESULT>(item(index).text.size()) : LB_ERR;
    case ListOperation::GetCount:
        return count();
    case ListOperation::FindString:
        return find(index, textArgument(lParam), false);
    case ListOperation::FindStringExact:
        return find(index, textArgument(lParam), true);
    case ListOperation::SelectString: {
        int found = find(index, textArgument(lParam), false);
        // A failed search leaves the current selection in place, unlike SetCurSel with a bad
        // index.
        if (found != LB_ERR) {
            m_selection = found;
        }
        return found;
    }
    case ListOperation::GetItemData:
        return valid(index) ? item(index).data : LB_ERR;
    case ListOperation::SetItemData:
        if (!valid(index)) {
            return LB_ERR;
        }
        m_items[static_cast<std::size_t>(index)].data = lParam;
        return TRUE;
    case ListOperation::GetTopIndex:
        return m_top;
    case ListOperation::SetTopIndex:
        // Index 0 is accepted for an empty list, although no item has it. The number of rows is
        // not known here, so any item may become the top, even the last.
        if (!valid(index) && !(index == 0 && count() == 0)) {
            return LB_ERR;
        }
        m_top = index;
        return 0;
    }
    return LB_ERR;
}

int rowsIn(const RECT& area, int itemHeight) {
    return std::max(1, (area.bottom - area.top) / std::max(itemHeight, 1));
}

void paintList(HDC dc, const RECT& area, const ListModel& list, const ListLook& look) {
    HGDIOBJ oldFont = SelectObject(dc, look.font);
    SetBkMode(dc, TRANSPARENT);
    // One row more than fits whole, so that a partly visible row is drawn too. In an area 30 high
    // with rows of 13, the third row starts at 26 and is cut at 30.
    int rows = rowsIn(area, look.itemHeight) + 1;
    for (int row = 0; row < rows; ++row) {
        int index = list.top() + row;
        if (!list.valid(index)) {
            break;
        }
        RECT line{area.left, area.top + row * look.itemHeight, area.right,
                  area.top + (row + 1) * look.itemHeight};
        if (line.top >= area.bottom) {
            break;
        }
        line.bottom = std::min(line.bottom, area.bottom);
        bool selected = index == list.selection();
        if (selected) {
            FillRect(dc, &line, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        // Disabled is tested first, so a selected item in a disabled list keeps its highlight but
        // has grey text.
        SetTextColor(dc, !look.enabled ? GetSysColor(COLOR_GRAYTEXT)
                         : selected    ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                       : look.text);
        RECT textRect{line.left + 2, line.top, line.right - 1, line.bottom};
        const std::u16string& text = list.item(index).text;
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    }
    SelectObject(dc, oldFont);
}

ListHit hitList(const RECT& area, const ListModel& list, int itemHeight, POINT point) {
    ListHit hit;
    // This test must precede the division, which rounds towards zero: a point 5 pixels above the
    // area would give -5 / 13 = 0 and hit the top item.
    if (!containsPoint(area, point)) {
        return hit;
    }
    int index = list.top() + (point.y - area.top) / std::max(itemHeight, 1);
    if (list.valid(index)) {
        hit.kind = ListHit::Kind::Item;
        hit.index = index;
    }
    return hit;
}

void showListScrollBar(HWND window, const ListModel& list, int rows) {
    // The maximum is the last index, not the count. For 10 items and 4 rows the bar ends at 9 - 4
    // + 1 = 6, the same limit setTop applies.
    SCROLLINFO info{sizeof(SCROLLINFO),
                    SIF_RANGE | SIF_PAGE | SIF_POS,
                    0,
                    std::max(list.count() - 1, 0),
                    static_cast<UINT>(std::max(rows, 1)),
                    list.top(),
                    0};
    SetScrollInfo(window, SB_VERT, &info, TRUE);
}

bool scrollListFor(HWND window, ListModel& list, WPARAM request, int rows) {
    std::optional<int> top = requestedPosition(request, list.top(), rows, list.count());
    if (!top) {
        return false;
    }
    int before = list.top();
    // The requested position may lie outside the list, and setTop brings it back. Comparing the
    // tops afterwards makes a line up at the very top return false, so the caller can skip a
    // repaint.
    list.setTop(*top, rows);
    showListScrollBar(window, list, rows);
    return list.top() != before;
}

} // namespace platform::user::controls
