/*
 * Turns an item index into pixel rectangles and a point back into an item index. The constructor
 * fixes the column count and cell size once from the area, and the other methods only read them,
 * so a new size or count needs a new grid. The scroll position is passed in by the caller as
 * topRow.
 */
#include "user/common/list_view_icon_grid.h"

#include <algorithm>

#include "platform/commctrl.h"
#include "platform/host/rect.h"

namespace platform::user {

IconGrid::IconGrid(const RECT& area, int count, int iconWidth, int iconHeight, int textHeight)
    : m_area(area), m_count(count), m_iconWidth(iconWidth), m_iconHeight(iconHeight),
      m_textHeight(textHeight) {
    int width = std::max(static_cast<int>(area.right - area.left), 1);
    int wanted = std::max(kIconCellMinWidth, iconWidth + 4 * kIconMargin);
    // With 32-pixel images in an area 240 wide, wanted is max(56, 40) = 56, giving 4 columns of
    // 60. An area narrower than one cell still gets one column, so later divisions by m_columns
    // are valid.
    m_columns = std::max(width / wanted, 1);
    // The cells share the width between them, so the grid spans the area.
    m_cellWidth = width / m_columns;
    m_cellHeight = 2 * kIconMargin + iconHeight + kIconMargin + kIconLabelLines * textHeight + kIconMargin;
}

int IconGrid::gridRows() const {
    // Rounds up: 9 items in 4 columns take 3 rows, and no items take 0.
    return (m_count + m_columns - 1) / m_columns;
}

int IconGrid::rowsPerPage() const {
    return std::max(static_cast<int>(m_area.bottom - m_area.top) / std::max(m_cellHeight, 1), 0);
}

RowLayout IconGrid::cell(int index, int topRow) const {
    int left = m_area.left + (index % m_columns) * m_cellWidth;
    int top = m_area.top + (gridRowOf(index) - topRow) * m_cellHeight;
    RowLayout layout;
    layout.bounds = RECT{left, top, left + m_cellWidth, top + m_cellHeight};
    int iconLeft = left + (m_cellWidth - m_iconWidth) / 2;
    int iconTop = top + 2 * kIconMargin;
    layout.icon = RECT{iconLeft, iconTop, iconLeft + m_iconWidth, iconTop + m_iconHeight};
    int labelTop = layout.icon.bottom + kIconMargin;
    layout.label = RECT{left + kIconMargin, labelTop, left + m_cellWidth - kIconMargin,
                        labelTop + kIconLabelLines * m_textHeight};
    layout.stateIcon = RECT{layout.icon.left, layout.icon.top, layout.icon.left, layout.icon.top};
    return layout;
}

ListViewHit IconGrid::hitTest(POINT point, int topRow) const {
    // This must come before the divisions, which truncate toward zero: a point 5 pixels left of
    // the area would otherwise land in column 0.
    if (!contains(m_area, point)) {
        return ListViewHit{-1, LVHT_NOWHERE};
    }
    int column = (point.x - m_area.left) / std::max(m_cellWidth, 1);
    int row = topRow + (point.y - m_area.top) / std::max(m_cellHeight, 1);
    int index = row * m_columns + column;
    // The division can leave a strip at the right: 230 pixels in 4 columns of 57 leave 2, where
    // column comes out as 4 and would name the next row's first item.
    if (column >= m_columns || index < 0 || index >= m_count) {
        return ListViewHit{-1, LVHT_NOWHERE};
    }
    RowLayout layout = cell(index, topRow);
    if (contains(layout.icon, point)) {
        return ListViewHit{index, LVHT_ONITEMICON};
    }
    if (contains(layout.label, point)) {
        return ListViewHit{index, LVHT_ONITEMLABEL};
    }
    return ListViewHit{-1, LVHT_NOWHERE};
}

} // namespace platform::user
