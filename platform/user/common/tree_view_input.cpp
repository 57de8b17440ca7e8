// The tree view's stylus and keys: a tap on a button opens or closes the item; on a check box
// it tells the parent (NM_CLICK) and, unless the parent answers non-zero, turns the box over;
// on the item it selects it (opening it with TVS_SINGLEEXPAND); on the scroll bar it steps a
// row or a page, or drags the thumb.
// A double tap on an item opens or closes it. The arrows walk and open the rows, space turns
// the selected item's box over.
#include <algorithm>

#include "user/common/tree_view.h"

namespace platform::user {

void TreeView::stylusDown(POINT point, bool doubleTap) {
    if (GetFocus() != m_handle) {
        SetFocus(m_handle);
        if (m_destroyed) {
            return;
        }
    }
    TreeViewLayout now = layout();
    if (now.needsScrollBar() && point.x >= now.scrollBar().left && point.x < now.scrollBar().right) {
        tapScrollBar(now, point);
        return;
    }
    TreeViewHit hit = now.hitTest(point);
    m_tracking = true;
    m_down = hit;
    SetCapture(m_handle);
    if (hit.item == kNoItem) {
        return;
    }
    if (hit.flags & TVHT_ONITEMBUTTON) {
        expand(hit.item, TVE_TOGGLE, Cause::Stylus);
    } else if (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) {
        if (!doubleTap) {
            selectAndExpand(hit.item, Cause::Stylus);
        } else if ((style() & TVS_SINGLEEXPAND) == 0) {
            NMHDR header{};
            notify(header, NM_DBLCLK);
            if (!m_destroyed) {
                expand(hit.item, TVE_TOGGLE, Cause::Stylus);
            }
        }
    }
}

void TreeView::tapScrollBar(const TreeViewLayout& now, POINT point) {
    controls::ScrollBarGeometry bar = now.scrollBarGeometry();
    int page = std::max(now.perPage(), 1);
    switch (controls::hitScrollBar(bar, point)) {
    case controls::ScrollBarPart::LineUp:
        setTop(m_top - 1);
        break;
    case controls::ScrollBarPart::LineDown:
        setTop(m_top + 1);
        break;
    case controls::ScrollBarPart::PageUp:
        setTop(m_top - page);
        break;
    case controls::ScrollBarPart::PageDown:
        setTop(m_top + page);
        break;
    case controls::ScrollBarPart::Thumb:
        m_dragging = true;
        m_grab = point.y - bar.thumb.top;
        SetCapture(m_handle);
        break;
    case controls::ScrollBarPart::None:
        break;
    }
}

void TreeView::stylusMove(POINT point) {
    if (m_dragging) {
        TreeViewLayout now = layout();
        setTop(controls::positionForThumb(now.scrollBarGeometry(), now.scrollRange(), point.y - m_grab));
    }
}

void TreeView::stylusUp() {
    if (m_dragging) {
        m_dragging = false;
        if (GetCapture() == m_handle) {
            ReleaseCapture();
        }
        return;
    }
    if (!m_tracking) {
        return;
    }
    m_tracking = false;
    if (GetCapture() == m_handle) {
        ReleaseCapture();
    }
    NMHDR header{};
    LRESULT handled = notify(header, NM_CLICK);
    if (!m_destroyed && handled == 0 && checkBoxes() && (m_down.flags & TVHT_ONITEMSTATEICON)) {
        toggleCheck(m_down.item);
    }
}

void TreeView::keyDown(UINT key) {
    NMTVKEYDOWN info{};
    info.wVKey = static_cast<WORD>(key);
    notify(info.hdr, TVN_KEYDOWN);
    std::vector<TreeId> rows = m_model.rows();
    if (m_destroyed || rows.empty()) {
        return;
    }
    TreeId caret = m_model.caret();
    auto at = std::find(rows.begin(), rows.end(), caret);
    int index = at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
    int last = static_cast<int>(rows.size()) - 1;
    auto rowAt = [&](int i) { return rows[static_cast<std::size_t>(std::clamp(i, 0, last))]; };
    switch (key) {
    case VK_UP:
        selectAndExpand(rowAt(index < 0 ? 0 : index - 1), Cause::Keys);
        break;
    case VK_DOWN:
        selectAndExpand(rowAt(index + 1), Cause::Keys);
        break;
    case VK_HOME:
        selectAndExpand(rowAt(0), Cause::Keys);
        break;
    case VK_END:
        selectAndExpand(rowAt(last), Cause::Keys);
        break;
    case VK_LEFT:
        if (m_model.expanded(caret)) {
            expand(caret, TVE_COLLAPSE, Cause::Keys);
        } else if (m_model.parentOf(caret) != kNoItem) {
            select(m_model.parentOf(caret), Cause::Keys);
        }
        break;
    case VK_RIGHT:
        if (m_model.childrenCount(caret) > 0 && !m_model.expanded(caret)) {
            expand(caret, TVE_EXPAND, Cause::Keys);
        } else if (m_model.firstChild(caret) != kNoItem) {
            select(m_model.firstChild(caret), Cause::Keys);
        }
        break;
    case VK_SPACE:
        if (checkBoxes()) {
            toggleCheck(caret);
        }
        break;
    case VK_RETURN: {
        NMHDR header{};
        notify(header, NM_RETURN);
        break;
    }
    default:
        break;
    }
}

} // namespace platform::user
