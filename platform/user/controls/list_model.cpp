#include "user/controls/list_model.h"

#include <algorithm>
#include <cstring>

namespace platform::user::controls {

namespace {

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
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool startsWithFolded(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && compareFolded(text.substr(0, prefix.size()), prefix) == 0;
}

std::u16string_view textArgument(LPARAM lParam) {
    const auto* text = reinterpret_cast<LPCWSTR>(lParam);
    return text ? std::u16string_view(text) : std::u16string_view();
}

} // namespace

bool ListModel::select(int index) {
    if (index == -1 || !valid(index)) {
        m_selection = -1;
        return index == -1;
    }
    m_selection = index;
    return true;
}

void ListModel::setTop(int index, int rows) {
    int highest = std::max(0, count() - std::max(rows, 1));
    m_top = std::clamp(index, 0, highest);
}

void ListModel::reveal(int index, int rows) {
    if (!valid(index)) {
        return;
    }
    rows = std::max(rows, 1);
    if (index < m_top) {
        m_top = index;
    } else if (index >= m_top + rows) {
        m_top = index - rows + 1;
    }
}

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
    int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    switch (operation) {
    case ListOperation::AddString: {
        std::u16string text(textArgument(lParam));
        int at = count();
        if (sorted) {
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

bool needsScrollBar(const ListModel& list, const RECT& area, int itemHeight) {
    return list.count() > rowsIn(area, itemHeight);
}

namespace {

struct ScrollParts {
    RECT bar{};
    RECT up{};
    RECT down{};
    RECT thumb{};
};

ScrollParts scrollParts(const RECT& area, const ListModel& list, int itemHeight) {
    ScrollParts parts;
    parts.bar = RECT{area.right - kScrollBarWidth, area.top, area.right, area.bottom};
    parts.up = RECT{parts.bar.left, area.top, area.right, area.top + kScrollBarWidth};
    parts.down = RECT{parts.bar.left, area.bottom - kScrollBarWidth, area.right, area.bottom};
    int track = std::max(0, (area.bottom - area.top) - 2 * kScrollBarWidth);
    int rows = rowsIn(area, itemHeight);
    int total = std::max(list.count(), 1);
    int thumbLength = std::max(6, track * rows / total);
    int range = std::max(1, total - rows);
    int thumbTop = parts.up.bottom + (track - thumbLength) * list.top() / range;
    parts.thumb = RECT{parts.bar.left, thumbTop, area.right, thumbTop + thumbLength};
    return parts;
}

void drawArrow(HDC dc, const RECT& box, bool up) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    int cx = (box.left + box.right) / 2;
    int cy = (box.top + box.bottom) / 2;
    for (int row = 0; row < 3; ++row) {
        int y = up ? cy - 1 + row : cy + 1 - row;
        MoveToEx(dc, cx - row, y, nullptr);
        LineTo(dc, cx + row + 1, y);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

} // namespace

void paintList(HDC dc, const RECT& area, const ListModel& list, const ListLook& look) {
    bool scroll = needsScrollBar(list, area, look.itemHeight);
    RECT items = area;
    if (scroll) {
        items.right -= kScrollBarWidth;
    }
    HGDIOBJ oldFont = SelectObject(dc, look.font);
    SetBkMode(dc, TRANSPARENT);
    int rows = rowsIn(area, look.itemHeight) + 1;
    for (int row = 0; row < rows; ++row) {
        int index = list.top() + row;
        if (!list.valid(index)) {
            break;
        }
        RECT line{items.left, items.top + row * look.itemHeight, items.right,
                  items.top + (row + 1) * look.itemHeight};
        if (line.top >= items.bottom) {
            break;
        }
        line.bottom = std::min(line.bottom, items.bottom);
        bool selected = index == list.selection();
        if (selected) {
            FillRect(dc, &line, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        SetTextColor(dc, !look.enabled ? GetSysColor(COLOR_GRAYTEXT)
                         : selected    ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                       : look.text);
        RECT textRect{line.left + 2, line.top, line.right - 1, line.bottom};
        const std::u16string& text = list.item(index).text;
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    }
    SelectObject(dc, oldFont);
    if (scroll) {
        ScrollParts parts = scrollParts(area, list, look.itemHeight);
        FillRect(dc, &parts.bar, GetSysColorBrush(COLOR_BTNFACE));
        frameRect(dc, parts.bar, RGB(0, 0, 0));
        FillRect(dc, &parts.up, GetSysColorBrush(COLOR_WINDOW));
        frameRect(dc, parts.up, RGB(0, 0, 0));
        FillRect(dc, &parts.down, GetSysColorBrush(COLOR_WINDOW));
        frameRect(dc, parts.down, RGB(0, 0, 0));
        drawArrow(dc, parts.up, true);
        drawArrow(dc, parts.down, false);
        FillRect(dc, &parts.thumb, GetSysColorBrush(COLOR_WINDOW));
        frameRect(dc, parts.thumb, RGB(0, 0, 0));
    }
}

ListHit hitList(const RECT& area, const ListModel& list, int itemHeight, POINT point) {
    ListHit hit;
    if (!containsPoint(area, point)) {
        return hit;
    }
    if (needsScrollBar(list, area, itemHeight) && point.x >= area.right - kScrollBarWidth) {
        ScrollParts parts = scrollParts(area, list, itemHeight);
        if (containsPoint(parts.up, point)) {
            hit.kind = ListHit::Kind::LineUp;
        } else if (containsPoint(parts.down, point)) {
            hit.kind = ListHit::Kind::LineDown;
        } else if (point.y < parts.thumb.top) {
            hit.kind = ListHit::Kind::PageUp;
        } else if (point.y >= parts.thumb.bottom) {
            hit.kind = ListHit::Kind::PageDown;
        }
        return hit;
    }
    int index = list.top() + (point.y - area.top) / std::max(itemHeight, 1);
    if (list.valid(index)) {
        hit.kind = ListHit::Kind::Item;
        hit.index = index;
    }
    return hit;
}

bool scrollForHit(ListModel& list, const ListHit& hit, int rows) {
    switch (hit.kind) {
    case ListHit::Kind::LineUp:
        list.setTop(list.top() - 1, rows);
        return true;
    case ListHit::Kind::LineDown:
        list.setTop(list.top() + 1, rows);
        return true;
    case ListHit::Kind::PageUp:
        list.setTop(list.top() - rows, rows);
        return true;
    case ListHit::Kind::PageDown:
        list.setTop(list.top() + rows, rows);
        return true;
    default:
        return false;
    }
}

} // namespace platform::user::controls
