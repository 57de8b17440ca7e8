/*
 * Draws the list view in one pass: background, border, header, then the rows or icons. paint()
 * selects the font and the transparent text mode that the other methods draw with, so they run
 * only inside it. Places come from the layout, texts and states from the model; both are held by
 * reference along with the look, so all three must outlive the painter. Text colour is set again
 * before each kind of text, since an earlier row may have left the highlight colour behind.
 */
#include "user/common/list_view_paint.h"

#include <algorithm>

#include "user/common/paint_helpers.h"

namespace platform::user {
namespace {

UINT alignmentOf(const ListColumn& column) {
    return column.format == LVCFMT_RIGHT ? DT_RIGHT : column.format == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
}

// rect is a copy because DrawText takes a pointer it may write through. DT_VCENTER works only
// together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in the text from turning into an
// underline.
void drawCellText(HDC dc, const std::u16string& text, RECT rect, UINT align) {
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rect,
             align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

} // namespace

void ListViewPainter::paint() {
    const RECT& client = m_look.client;
    HBRUSH background = CreateSolidBrush(m_look.background);
    FillRect(m_dc, &client, background);
    DeleteObject(background);
    if (m_look.border) {
        ScopedPen pen(m_dc, GetSysColor(COLOR_WINDOWFRAME));
        outline(m_dc, client);
    }
    HGDIOBJ previousFont = SelectObject(m_dc, m_look.font);
    SetBkMode(m_dc, TRANSPARENT);
    paintHeader();
    if (m_layout.metrics().icons) {
        for (int i = 0; i < m_model.count(); ++i) {
            paintIcon(i);
        }
    } else {
        // One row more than fits whole, for the row cut by the bottom edge: top 5 with 4 to a page
        // draws rows 5 to 9.
        int last = std::min(m_model.count(), m_layout.top() + m_layout.perPage() + 1);
        for (int i = m_layout.top(); i < last; ++i) {
            paintRow(i);
        }
    }
    // Puts the caller's font back, so that the list's font is not left selected in the device
    // context.
    SelectObject(m_dc, previousFont);
}

void ListViewPainter::paintHeader() {
    RECT header = m_layout.header();
    if (header.bottom == header.top) {
        return;
    }
    fill(m_dc, header, COLOR_BTNFACE);
    SetTextColor(m_dc, GetSysColor(COLOR_BTNTEXT));
    ScopedPen pen(m_dc, GetSysColor(COLOR_BTNSHADOW));
    int x = header.left;
    for (const ListColumn& column : m_model.columns()) {
        // Four pixels stay free on each side: a column from 50, 70 wide, has its text in 54 to 116
        // and its divider at 119.
        drawCellText(m_dc, column.text, RECT{x + 4, header.top, x + column.width - 4, header.bottom},
                     alignmentOf(column));
        x += column.width;
        line(m_dc, x - 1, header.top + 2, x - 1, header.bottom - 2);
    }
    line(m_dc, header.left, header.bottom - 1, header.right, header.bottom - 1);
}

void ListViewPainter::paintRow(int index) {
    const ListRow& row = m_model.row(index);
    RowLayout layout = m_layout.row(index);
    bool fullRowSelect = m_layout.metrics().fullRowSelect;
    // A selected row looks plain while the list lacks the focus, unless showSelection is set.
    bool showSelection = (row.state & LVIS_SELECTED) && (m_look.focused || m_look.showSelection);
    if (m_look.stateImages || m_look.checkBoxes) {
        paintStateImage(layout.stateIcon, row.state);
    }
    if (m_look.smallImages && row.image >= 0) {
        drawImageCentred(m_look.smallImages, row.image, m_dc, layout.icon);
    }
    const std::u16string& label = row.text(0);
    RECT labelRect = layout.label;
    if (showSelection) {
        RECT highlight = labelRect;
        if (fullRowSelect) {
            highlight.right = layout.bounds.right;
        } else {
            // The highlight covers the label's text, not the empty rest of the column.
            SIZE extent{};
            GetTextExtentPoint32(m_dc, label.c_str(), static_cast<int>(label.size()), &extent);
            highlight.right =
                std::min<LONG>(labelRect.left + extent.cx + 2 * kListLabelPadding, labelRect.right);
        }
        // The highlight starts one padding before the text but never over the small image: with
        // the label at 36 and the icon ending at 34, it starts at 34.
        highlight.left = std::max<LONG>(highlight.left - kListLabelPadding, layout.icon.right);
        fill(m_dc, highlight, COLOR_HIGHLIGHT);
    }
    SetTextColor(m_dc, GetSysColor(showSelection ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    drawCellText(m_dc, label, labelRect, DT_LEFT);
    if (!m_layout.metrics().report) {
        return;
    }
    bool fullRow = showSelection && fullRowSelect;
    SetTextColor(m_dc, GetSysColor(fullRow ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    int x = layout.bounds.left + (m_model.columnCount() == 0 ? 0 : m_model.column(0).width);
    for (int c = 1; c < m_model.columnCount(); ++c) {
        const ListColumn& column = m_model.column(c);
        drawCellText(m_dc, row.text(c),
                     RECT{x + 4, layout.bounds.top, x + column.width - 4, layout.bounds.bottom},
                     alignmentOf(column));
        x += column.width;
    }
}

// An item of the icon view: its normal image, and its label below, centred, on up to two lines,
// highlighted behind the text when selected.
void ListViewPainter::paintIcon(int index) {
    RowLayout cell = m_layout.row(index);
    RECT rows = m_layout.rowsRect();
    // Each item is asked for its cell, so those wholly above or below the rows area drop out here.
    if (cell.bounds.bottom <= rows.top || cell.bounds.top >= rows.bottom) {
        return;
    }
    const ListRow& row = m_model.row(index);
    if (m_look.normalImages && row.image >= 0) {
        ImageList_Draw(m_look.normalImages, row.image, m_dc, cell.icon.left, cell.icon.top, ILD_TRANSPARENT);
    }
    const std::u16string& label = row.text(0);
    UINT format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS;
    RECT text = cell.label;
    // This call only measures: the label's width goes in as the wrapping width, and the text's
    // size comes back in the rectangle.
    DrawText(m_dc, label.c_str(), static_cast<int>(label.size()), &text, format | DT_CALCRECT);
    // The measured text, centred in the label's place and cut to it.
    int width = std::min<int>(text.right - text.left, cell.label.right - cell.label.left);
    int height = std::min<int>(text.bottom - text.top, cell.label.bottom - cell.label.top);
    // In a place 70 wide, text of 40 starts (70 - 40) / 2 = 15 pixels in.
    RECT place{cell.label.left + (cell.label.right - cell.label.left - width) / 2, cell.label.top, 0,
               cell.label.top + height};
    place.right = place.left + width;
    bool showSelection = (row.state & LVIS_SELECTED) && (m_look.focused || m_look.showSelection);
    if (showSelection) {
        fill(m_dc, RECT{place.left - 1, place.top, place.right + 1, place.bottom}, COLOR_HIGHLIGHT);
    }
    SetTextColor(m_dc, GetSysColor(showSelection ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT draw = cell.label;
    draw.bottom = place.bottom;
    DrawText(m_dc, label.c_str(), static_cast<int>(label.size()), &draw, format);
}

void ListViewPainter::paintStateImage(const RECT& rect, UINT state) {
    // The image number sits in bits 12 to 15 and counts from 1: state 0x2000 gives 2, which is
    // index 1 in the image list. 0 means the row has no state image.
    int image = static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12);
    if (image == 0) {
        return;
    }
    if (m_look.stateImages) {
        drawImageCentred(m_look.stateImages, image - 1, m_dc, rect);
        return;
    }
    paintCheckBox(m_dc, rect, image == 2);
}

} // namespace platform::user
