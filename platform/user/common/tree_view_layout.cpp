/*
 * Turns the model's open rows and the window's metrics into rectangles, and points back into
 * items. The row list is taken once, at construction, so a layout describes one moment: after an
 * item is added, removed, opened or closed, or the view scrolls, a new one has to be built. The
 * number of whole rows that fit decides whether there is a scroll bar, the bar narrows the rows
 * area, and row and hitTest both start from that area. The scroll methods work out top rows but
 * change nothing themselves.
 */
#include "user/common/tree_view_layout.h"

#include <algorithm>

#include "platform/commctrl.h"
#include "platform/host/rect.h"

namespace platform::user {

TreeViewLayout::TreeViewLayout(const TreeViewModel& model, const TreeViewMetrics& metrics, int top,
                               TextWidth textWidth)
    : m_model(model), m_metrics(metrics), m_top(top), m_textWidth(std::move(textWidth)),
      m_rows(model.rows()) {}

int TreeViewLayout::rowOf(TreeId id) const {
    auto found = std::find(m_rows.begin(), m_rows.end(), id);
    return found == m_rows.end() ? -1 : static_cast<int>(found - m_rows.begin());
}

// A row cut by the bottom edge is not counted: 100 pixels of content with rows of 17 give 5. The
// inner max prevents a division by zero, the outer one a negative count when the content is turned
// inside out.
int TreeViewLayout::perPage() const {
    const RECT& content = m_metrics.content;
    return std::max(static_cast<int>(content.bottom - content.top) / std::max(m_metrics.rowHeight, 1), 0);
}

bool TreeViewLayout::needsScrollBar() const {
    return m_metrics.scrolls && static_cast<int>(m_rows.size()) > perPage();
}

RECT TreeViewLayout::rowsRect() const {
    RECT rect = m_metrics.content;
    if (needsScrollBar()) {
        rect.right -= kTreeScrollBarWidth;
    }
    return rect;
}

int TreeViewLayout::levelOf(TreeId id) const {
    return m_model.depth(id) + (m_metrics.linesAtRoot ? 1 : 0);
}

bool TreeViewLayout::hasButton(TreeId id) const {
    return m_metrics.buttons && levelOf(id) > 0 && m_model.childrenCount(id) > 0;
}

// Places the parts from left to right, with x as the running edge. With rows.left 0, level 2 and
// indent 16, x starts at 32, the button takes 16 to 32, a state image 16 wide takes 32 to 48, and
// the next part starts at 50.
TreeRowLayout TreeViewLayout::row(TreeId id) const {
    RECT rows = rowsRect();
    int height = m_metrics.rowHeight;
    int top = rows.top + (rowOf(id) - m_top) * height;
    TreeRowLayout layout;
    layout.bounds = RECT{rows.left, top, rows.right, top + height};
    int x = rows.left + levelOf(id) * m_metrics.indent;
    if (hasButton(id)) {
        layout.button = RECT{x - m_metrics.indent, top, x, top + height};
    }
    auto place = [&](int width) {
        // A missing part takes no gap either, but its empty rectangle keeps x, because hitTest and
        // paintLines read stateIcon.left even without state images.
        if (width == 0) {
            return RECT{x, top, x, top + height};
        }
        RECT rect{x, top, x + width, top + height};
        x = rect.right + kTreeGap;
        return rect;
    };
    layout.stateIcon = place(m_metrics.stateImageWidth);
    layout.icon = place(m_metrics.imageWidth);
    int textWidth = m_textWidth ? m_textWidth(m_model.node(id).text) : 0;
    layout.label = RECT{x, top, x + textWidth + 2 * kTreeGap, top + height};
    return layout;
}

TreeViewHit TreeViewLayout::hitTest(POINT point) const {
    const RECT& content = m_metrics.content;
    UINT outside = 0;
    if (point.x < content.left) {
        outside |= TVHT_TOLEFT;
    } else if (point.x >= content.right) {
        outside |= TVHT_TORIGHT;
    }
    if (point.y < content.top) {
        outside |= TVHT_ABOVE;
    } else if (point.y >= content.bottom) {
        outside |= TVHT_BELOW;
    }
    if (outside) {
        return TreeViewHit{kNoItem, outside};
    }
    RECT rows = rowsRect();
    // With top row 3 and rows of 17, a point 40 pixels down gives 3 + 2, row 5.
    int index = m_top + (point.y - rows.top) / std::max(m_metrics.rowHeight, 1);
    if (point.x >= rows.right || index < 0 || index >= static_cast<int>(m_rows.size())) {
        return TreeViewHit{kNoItem, TVHT_NOWHERE};
    }
    TreeId id = m_rows[static_cast<std::size_t>(index)];
    TreeRowLayout layout = row(id);
    UINT flags = TVHT_ONITEMRIGHT;
    if (contains(layout.button, point)) {
        flags = TVHT_ONITEMBUTTON;
    } else if (contains(layout.stateIcon, point)) {
        flags = TVHT_ONITEMSTATEICON;
    } else if (contains(layout.icon, point)) {
        flags = TVHT_ONITEMICON;
    } else if (contains(layout.label, point)) {
        // The button column also lies left of the state image, so the indent is tested after it.
        flags = TVHT_ONITEMLABEL;
    } else if (point.x < layout.stateIcon.left) {
        flags = TVHT_ONITEMINDENT;
    }
    return TreeViewHit{id, flags};
}

RECT TreeViewLayout::scrollBar() const {
    RECT rows = rowsRect();
    return RECT{rows.right, rows.top, rows.right + kTreeScrollBarWidth, rows.bottom};
}

controls::ScrollRange TreeViewLayout::scrollRange() const {
    return controls::ScrollRange{0, static_cast<int>(m_rows.size()) - 1, std::max(perPage(), 1), m_top};
}

controls::ScrollBarGeometry TreeViewLayout::scrollBarGeometry() const {
    return controls::scrollBarGeometry(scrollBar(), controls::ScrollAxis::Vertical, scrollRange());
}

int TreeViewLayout::maxTop() const {
    // A page counts as at least one row, so a window too low for a whole row can still scroll to
    // the last one.
    return std::max(static_cast<int>(m_rows.size()) - std::max(perPage(), 1), 0);
}

int TreeViewLayout::clampTop(int top) const {
    return std::clamp(top, 0, maxTop());
}

// With top 3 and a page of 5, rows 3 to 7 are in view: row 10 gives 6, row 1 gives 1, and row 5
// leaves 3.
int TreeViewLayout::topShowing(int rowIndex) const {
    int page = std::max(perPage(), 1);
    if (rowIndex < m_top) {
        return rowIndex;
    }
    if (rowIndex >= m_top + page) {
        return rowIndex - page + 1;
    }
    return m_top;
}

} // namespace platform::user
