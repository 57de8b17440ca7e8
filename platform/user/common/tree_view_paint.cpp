/*
 * Draws the control from back to front: background, rows, scroll bar, border. The order matters,
 * because each layer covers what the one before it spilled over its edge. Positions come from the
 * layout and item states from the model, and the two must agree, since rows are looked up by the
 * ids the layout holds. Within a row the lines come first, so that the button box covers the
 * crossing beneath it.
 */
#include "user/common/tree_view_paint.h"

#include <algorithm>

#include "user/common/paint_helpers.h"

namespace platform::user {

void TreeViewPainter::paint() {
    const RECT& client = m_look.client;
    HBRUSH background = CreateSolidBrush(m_look.background);
    FillRect(m_dc, &client, background);
    DeleteObject(background);
    HGDIOBJ previousFont = SelectObject(m_dc, m_look.font);
    SetBkMode(m_dc, TRANSPARENT);
    const std::vector<TreeId>& rows = m_layout.rows();
    // One row more than fits is drawn, to fill a partly visible line at the bottom; the row count
    // caps it near the end of the list.
    int last = std::min(static_cast<int>(rows.size()), m_layout.top() + m_layout.perPage() + 1);
    for (int i = m_layout.top(); i < last; ++i) {
        paintRow(rows[static_cast<std::size_t>(i)]);
    }
    if (m_layout.needsScrollBar()) {
        paintScrollBar();
    }
    // Last, so that a row cut by the bottom edge does not cover it.
    if (m_look.border) {
        ScopedPen pen(m_dc, GetSysColor(COLOR_WINDOWFRAME));
        outline(m_dc, client);
    }
    SelectObject(m_dc, previousFont);
}

void TreeViewPainter::paintRow(TreeId id) {
    const TreeNode& node = m_model.node(id);
    TreeRowLayout row = m_layout.row(id);
    paintLines(id, row);
    if (m_layout.hasButton(id)) {
        paintButton(id, row.button);
    }
    // The state image number sits in the bits from 12 up, and 0 means none: a state of 0x2000
    // gives 2, which the built-in check box shows as checked. A state image list takes precedence
    // over the built-in boxes.
    int stateImage = static_cast<int>((node.state & TVIS_STATEIMAGEMASK) >> 12);
    if (stateImage > 0 && m_look.stateImages) {
        drawImageCentred(m_look.stateImages, stateImage, m_dc, row.stateIcon);
    } else if (stateImage > 0 && m_look.checkBoxes) {
        paintCheckBox(m_dc, row.stateIcon, stateImage == 2);
    }
    bool selected = (node.state & TVIS_SELECTED) != 0;
    if (m_look.images) {
        drawImageCentred(m_look.images, selected ? node.selectedImage : node.image, m_dc, row.icon);
    }
    // Without showSelection the item still shows its selected image, just not the highlight.
    bool highlight = selected && m_look.showSelection;
    RECT label = row.label;
    label.top += 1;
    label.bottom -= 1;
    if (highlight) {
        fill(m_dc, label, COLOR_HIGHLIGHT);
    }
    SetTextColor(m_dc, highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : m_look.text);
    // The layout made the label wider than its text by two gaps, so starting one gap in leaves the
    // other on the right.
    RECT text{label.left + kTreeGap, row.bounds.top, label.right, row.bounds.bottom};
    DrawText(m_dc, node.text.c_str(), static_cast<int>(node.text.size()), &text,
             DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// The lines join each item to its siblings and its parent, through the middle of the button
// column of every level that has one.
void TreeViewPainter::paintLines(TreeId id, const TreeRowLayout& row) {
    const TreeViewMetrics& metrics = m_layout.metrics();
    if (!metrics.lines) {
        return;
    }
    int indent = metrics.indent;
    int middle = (row.bounds.top + row.bounds.bottom) / 2;
    int own = row.stateIcon.left - indent; // this item's column
    int rootLevel = metrics.linesAtRoot ? 0 : 1;
    int level = m_model.depth(id);
    if (level < rootLevel) {
        return;
    }
    int centre = own + indent / 2;
    bool first = m_model.previousSibling(id) == kNoItem;
    bool topRoot = first && m_model.parentOf(id) == kNoItem;
    // Nothing lies above the first root, so its line starts at the middle; a first child's starts
    // at the row's top to meet its parent. The last sibling's stops at the middle, with 1 added
    // because dottedLine leaves out its end.
    dottedLine(centre, topRoot ? middle : row.bounds.top, centre,
               m_model.nextSibling(id) != kNoItem ? row.bounds.bottom : middle + 1);
    dottedLine(centre, middle, own + indent - 1, middle);
    // The lines of the ancestors that have siblings still to come pass through this row.
    int column = own;
    // For an item of depth 2 with lines at the root and indent 16, own is 32 from the left of the
    // rows, the parent's column is 16 and the root's is 0. Without lines at the root the walk
    // stops before the root, which has no column.
    for (TreeId up = m_model.parentOf(id); up != kNoItem && m_model.depth(up) >= rootLevel;
         up = m_model.parentOf(up)) {
        column -= indent;
        if (m_model.nextSibling(up) != kNoItem) {
            int x = column + indent / 2;
            dottedLine(x, row.bounds.top, x, row.bounds.bottom);
        }
    }
}

void TreeViewPainter::paintButton(TreeId id, const RECT& column) {
    int left = column.left + (column.right - column.left - kTreeButtonSize) / 2;
    // Centred on the row's middle, where its line meets it.
    int top = (column.top + column.bottom) / 2 - kTreeButtonSize / 2;
    RECT box{left, top, left + kTreeButtonSize, top + kTreeButtonSize};
    fill(m_dc, box, COLOR_WINDOW);
    ScopedPen pen(m_dc, GetSysColor(COLOR_BTNSHADOW));
    outline(m_dc, box);
    ScopedPen sign(m_dc, GetSysColor(COLOR_WINDOWTEXT));
    int middleX = left + kTreeButtonSize / 2;
    int middleY = top + kTreeButtonSize / 2;
    line(m_dc, left + 2, middleY, box.right - 2, middleY);
    if (!m_model.expanded(id)) {
        line(m_dc, middleX, top + 2, middleX, box.bottom - 2);
    }
}

void TreeViewPainter::paintScrollBar() {
    controls::paintScrollBar(m_dc, m_layout.scrollBarGeometry());
}

void TreeViewPainter::dottedLine(int x1, int y1, int x2, int y2) {
    COLORREF colour = GetSysColor(COLOR_BTNSHADOW);
    if (x1 == x2) {
        // Starting on an even sum of x and y puts every dot on one checkerboard, so pieces drawn
        // row by row join without a break. At x 8 a line from 17 starts at 18.
        for (int y = y1 + ((y1 + x1) & 1); y < y2; y += 2) {
            SetPixel(m_dc, x1, y, colour);
        }
    } else {
        for (int x = x1 + ((x1 + y1) & 1); x < x2; x += 2) {
            SetPixel(m_dc, x, y1, colour);
        }
    }
}

} // namespace platform::user
