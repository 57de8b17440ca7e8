// The items of a list box or of a combo box's list, the messages on them that both classes answer,
// and how such a list is drawn and hit.
#pragma once

#include <string>
#include <vector>

#include "user/controls/control_support.h"

namespace platform::user::controls {

struct ListItem {
    std::u16string text;
    LPARAM data = 0;
};

/// The operations both classes offer; each class maps its own messages onto them.
enum class ListOperation {
    AddString,
    InsertString,
    DeleteString,
    ResetContent,
    SetCurSel,
    GetCurSel,
    GetText,
    GetTextLen,
    GetCount,
    FindString,
    FindStringExact,
    SelectString,
    GetItemData,
    SetItemData,
    GetTopIndex,
    SetTopIndex,
};

class ListModel {
  public:
    int count() const { return static_cast<int>(m_items.size()); }
    const ListItem& item(int index) const { return m_items[static_cast<std::size_t>(index)]; }
    bool valid(int index) const { return index >= 0 && index < count(); }
    int selection() const { return m_selection; }
    int top() const { return m_top; }
    /// Selects an item (-1 for none); false when the index is out of range (the selection is cleared).
    bool select(int index);
    /// Keeps the top index within the items for a view of rows rows.
    void setTop(int index, int rows);
    /// Scrolls the least so that the item is in a view of rows rows.
    void reveal(int index, int rows);
    /// Answers one operation; the result as the list box message returns it (LB_ERR on failure).
    LRESULT apply(ListOperation operation, WPARAM wParam, LPARAM lParam, bool sorted);

  private:
    int insertAt(int index, std::u16string text);
    int find(int start, std::u16string_view text, bool exact) const;

    std::vector<ListItem> m_items;
    int m_selection = -1;
    int m_top = 0;
};

/// The colours and font a list is drawn with.
struct ListLook {
    HFONT font = nullptr;
    int itemHeight = 13;
    bool enabled = true;
    COLORREF text = 0;
};

/// How many whole rows fit in the area.
int rowsIn(const RECT& area, int itemHeight);
/// Draws the items from the top index, the selection highlighted.
void paintList(HDC dc, const RECT& area, const ListModel& list, const ListLook& look);

/// What a tap at a point of the area hits.
struct ListHit {
    enum class Kind { Nothing, Item } kind = Kind::Nothing;
    int index = -1;
};
ListHit hitList(const RECT& area, const ListModel& list, int itemHeight, POINT point);

/// Sets the window's vertical bar to the list: one position per item, a page of rows, the top
/// item's position. The bar shows while the items do not all fit.
void showListScrollBar(HWND window, const ListModel& list, int rows);
/// Moves the top item as a WM_VSCROLL asks (a line, a page, the dragged thumb) and sets the bar;
/// true when the view moved.
bool scrollListFor(HWND window, ListModel& list, WPARAM request, int rows);

} // namespace platform::user::controls
