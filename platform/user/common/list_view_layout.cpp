/*
 * Turns a list view's size, images and scroll position into rectangles, and points back into rows
 * and columns. The header height comes off the top of the content, and both row() and hitTest()
 * measure from the rows area left below it, so drawing and clicking agree. Nothing is cached: the
 * model is held by reference, read again on each call, and must outlive the layout. In icon view
 * an IconGrid built for the call gives the cells, hits and line counts instead, and the top counts
 * grid rows, not items.
 */
#include "user/common/list_view_layout.h"

#include <algorithm>

#include "platform/commctrl.h"
#include "platform/host/rect.h"
#include "user/common/list_view_icon_grid.h"

namespace platform::user {

int listRowHeight(int textHeight, int imageHeight) {
    // Text gets two spare pixels and an image one: text of 13 and an image of 16 give max(15, 17)
    // = 17.
    return std::max(textHeight + 2, imageHeight + 1);
}

int ListViewLayout::headerHeight() const {
    return m_metrics.report && m_metrics.columnHeader ? m_metrics.textHeight + 4 : 0;
}

RECT ListViewLayout::header() const {
    const RECT& content = m_metrics.content;
    return RECT{content.left, content.top, content.right, content.top + headerHeight()};
}

RECT ListViewLayout::rowsRect() const {
    RECT rect = m_metrics.content;
    rect.top += headerHeight();
    return rect;
}

IconGrid ListViewLayout::iconGrid(const RECT& area) const {
    return IconGrid(area, m_model.count(), m_metrics.iconWidth, m_metrics.iconHeight, m_metrics.textHeight);
}

int ListViewLayout::lineCount() const {
    return m_metrics.icons ? iconGrid(rowsRect()).gridRows() : m_model.count();
}

int ListViewLayout::lineOf(int index) const {
    return m_metrics.icons ? iconGrid(rowsRect()).gridRowOf(index) : index;
}

int ListViewLayout::itemsPerLine() const {
    return m_metrics.icons ? iconGrid(rowsRect()).columns() : 1;
}

int ListViewLayout::perPage() const {
    if (m_metrics.icons) {
        return iconGrid(rowsRect()).rowsPerPage();
    }
    const RECT& content = m_metrics.content;
    int height = content.bottom - content.top - headerHeight();
    // A content height of 100 less a header of 17 holds four whole rows of 17; the cut fifth is
    // not counted. The outer max gives 0 when the header is taller than the content.
    return std::max(height / std::max(m_metrics.rowHeight, 1), 0);
}

int ListViewLayout::labelColumnWidth() const {
    if (!m_metrics.report) {
        // FIXME: small icon and list views draw as one column across the control.
        const RECT& content = m_metrics.content;
        return content.right - content.left;
    }
    return m_model.columnCount() == 0 ? 0 : m_model.column(0).width;
}

int ListViewLayout::totalColumnsWidth() const {
    return m_metrics.report ? m_model.widthBefore(m_model.columnCount()) : labelColumnWidth();
}

RowLayout ListViewLayout::row(int index) const {
    if (m_metrics.icons) {
        return iconGrid(rowsRect()).cell(index, m_top);
    }
    RECT rows = rowsRect();
    int height = m_metrics.rowHeight;
    RowLayout layout;
    int top = rows.top + (index - m_top) * height;
    int left = rows.left;
    layout.bounds = RECT{left, top, left + totalColumnsWidth(), top + height};
    int x = left + kListLabelPadding;
    int right = left + labelColumnWidth();
    // Each part takes its width from where the last ended, cut at the label column's edge.
    auto place = [&](int width) {
        RECT rect{x, top, std::min(x + width, right), top + height};
        rect.right = std::max(rect.right, rect.left);
        x = rect.right;
        return rect;
    };
    // place() moves x on, so the order matters: from left 0 with both images 16 wide, they take 2
    // to 18 and 18 to 34, and the label starts at 36.
    layout.stateIcon = place(m_metrics.stateImageWidth);
    layout.icon = place(m_metrics.smallImageWidth);
    layout.label = RECT{std::min(x + kListLabelPadding, right), top, right, top + height};
    return layout;
}

RECT ListViewLayout::rowStrip(int index) const {
    if (m_metrics.icons) {
        return row(index).bounds;
    }
    RECT rows = rowsRect();
    int top = rows.top + (index - m_top) * m_metrics.rowHeight;
    return RECT{rows.left, top, rows.right, top + m_metrics.rowHeight};
}

ListViewHit ListViewLayout::hitTest(POINT point) const {
    if (m_metrics.icons) {
        return iconGrid(rowsRect()).hitTest(point, m_top);
    }
    ListViewHit nothing{-1, LVHT_NOWHERE};
    RECT rows = rowsRect();
    if (!contains(rows, point)) {
        return nothing;
    }
    // With top 5 and rows of 17, a point 40 pixels down gives 5 + 40 / 17 = 7. Below the last row
    // the index is past the end, which valid() catches.
    int index = m_top + (point.y - rows.top) / std::max(m_metrics.rowHeight, 1);
    if (!m_model.valid(index)) {
        return nothing;
    }
    RowLayout layout = row(index);
    if (contains(layout.stateIcon, point)) {
        return ListViewHit{index, LVHT_ONITEMSTATEICON};
    }
    if (contains(layout.icon, point)) {
        return ListViewHit{index, LVHT_ONITEMICON};
    }
    // The label's rectangle runs to the column's edge, so the blank after a short text counts as a
    // hit.
    if (contains(layout.label, point) || (m_metrics.fullRowSelect && contains(layout.bounds, point))) {
        return ListViewHit{index, LVHT_ONITEMLABEL};
    }
    return nothing;
}

int ListViewLayout::headerColumnAt(POINT point) const {
    RECT strip = header();
    if (strip.bottom == strip.top || point.y < strip.top || point.y >= strip.bottom) {
        return -1;
    }
    int x = strip.left;
    for (int i = 0; i < m_model.columnCount(); ++i) {
        int width = m_model.column(i).width;
        // Right edges are exclusive: with widths 50 and 70 from 0, x = 50 is column 1.
        if (point.x >= x && point.x < x + width) {
            return i;
        }
        x += width;
    }
    return -1;
}

int ListViewLayout::maxTop() const {
    // 20 lines at 8 to a page give 12. The result is never negative, which std::clamp needs in
    // clampTop().
    return std::max(lineCount() - std::max(perPage(), 1), 0);
}

int ListViewLayout::clampTop(int top) const {
    return std::clamp(top, 0, maxTop());
}

int ListViewLayout::topShowing(int item, bool partialOk) const {
    int index = lineOf(item);
    int page = std::max(perPage(), 1);
    if (index < m_top) {
        return index;
    }
    if (index >= m_top + page) {
        // A row cut by the bottom edge is partly visible already.
        bool partlyShown = index == m_top + page && partialOk;
        if (!partlyShown) {
            return index - page + 1;
        }
    }
    return m_top;
}

int ListViewLayout::autoWidth(int column, bool useHeader,
                              const std::function<int(std::u16string_view)>& textWidth) const {
    if (!m_model.validColumn(column)) {
        return 0;
    }
    int widest = 0;
    for (const ListRow& each : m_model.rows()) {
        widest = std::max(widest, textWidth(each.text(column)));
    }
    int width = widest + (column == 0 ? 0 : 8);
    if (column == 0) {
        // The label starts after the images.
        width += kListLabelPadding * 3 + m_metrics.stateImageWidth + m_metrics.smallImageWidth;
    }
    if (useHeader) {
        width = std::max(width, textWidth(m_model.column(column).text) + 8);
        if (column == m_model.columnCount() - 1) {
            RECT rows = rowsRect();
            // In a rows area 300 wide with 180 taken by the columns before it, the last column
            // gets at least 120.
            width = std::max(width, static_cast<int>(rows.right - rows.left) - m_model.widthBefore(column));
        }
    }
    return width;
}

} // namespace platform::user
