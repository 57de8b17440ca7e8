// Where the items of a list view in icon view (LVS_ICON) lie: a grid of equal cells filled left
// to right and then down, each with the item's normal image centred at its top and the label
// below it, on up to two lines. Scrolling moves whole grid rows.
#pragma once

#include "platform/types.h"
#include "user/common/list_view_layout.h"

namespace platform::user {

inline constexpr int kIconCellMinWidth = 56;
inline constexpr int kIconMargin = 2;
inline constexpr int kIconLabelLines = 2;

class IconGrid {
  public:
    /// The grid of count items in area, for images of the size given and text of textHeight.
    IconGrid(const RECT& area, int count, int iconWidth, int iconHeight, int textHeight);

    int columns() const { return m_columns; }
    int cellHeight() const { return m_cellHeight; }
    /// How many grid rows the items take, and how many whole ones fit the area.
    int gridRows() const;
    int rowsPerPage() const;
    /// The grid row an item is on.
    int gridRowOf(int index) const { return index / m_columns; }
    /// The cell of an item with the grid scrolled so that grid row topRow is at the top.
    RowLayout cell(int index, int topRow) const;
    /// The item whose image or label holds the point, with the part it hits.
    ListViewHit hitTest(POINT point, int topRow) const;

  private:
    RECT m_area;
    int m_count;
    int m_iconWidth;
    int m_iconHeight;
    int m_textHeight;
    int m_columns;
    int m_cellWidth;
    int m_cellHeight;
};

} // namespace platform::user
