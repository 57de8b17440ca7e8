// The list view's stylus and keys: a tap selects and focuses a row (ticking its check box when it
// lands on one) or clicks a column header; a double tap activates;
// the arrows, home, end and the page keys move the focus, space ticks, enter activates.
#include <algorithm>

#include "user/common/list_view.h"

namespace platform::user {

void ListView::stylusDown(POINT point, bool doubleTap) {
    // Taking the focus ends a label edit that is under way.
    if (GetFocus() != m_handle) {
        SetFocus(m_handle);
        if (m_destroyed) {
            return;
        }
    }
    ListViewLayout now = layout();
    if (int column = now.headerColumnAt(point); column >= 0) {
        tapHeader(column, point);
        return;
    }
    tapRows(point, doubleTap);
}

void ListView::tapHeader(int column, POINT point) {
    if ((style() & LVS_NOSORTHEADER) == 0) {
        NMLISTVIEW info{};
        info.iItem = -1;
        info.iSubItem = column;
        info.ptAction = point;
        notify(info.hdr, LVN_COLUMNCLICK);
    }
}

void ListView::tapRows(POINT point, bool doubleTap) {
    ListViewHit hit = layout().hitTest(point);
    int index = hit.index;
    m_tracking = true;
    m_trackingDouble = doubleTap;
    m_downItem = index;
    m_downPoint = point;
    SetCapture(m_handle);
    if (index >= 0) {
        if ((hit.flags & LVHT_ONITEMSTATEICON) && checkBoxes() && !doubleTap) {
            toggleCheck(index);
            if (m_destroyed || !m_model.valid(index)) {
                return;
            }
        }
        selectOnly(index);
        if (!m_destroyed) {
            ensureVisible(index, Reveal::Whole);
        }
    } else if (selectionKind() == Selection::Single) {
        // A tap beside the rows clears the selection but keeps the focus row.
        runPlan(m_model.planClearSelection());
    } else {
        setItemState(-1, 0, LVIS_SELECTED);
    }
    if (m_destroyed) {
        return;
    }
    if (doubleTap) {
        notifyActivate(NM_DBLCLK, index, point);
        if (!m_destroyed && m_model.valid(index)) {
            notifyActivate(LVN_ITEMACTIVATE, index, point);
        }
    }
}

void ListView::stylusUp() {
    if (!m_tracking) {
        return;
    }
    m_tracking = false;
    if (GetCapture() == m_handle) {
        ReleaseCapture();
    }
    // The second tap of a double tap was reported as the double tap.
    if (!m_trackingDouble) {
        notifyActivate(NM_CLICK, m_model.valid(m_downItem) ? m_downItem : -1, m_downPoint);
    }
}

void ListView::toggleCheck(int index) {
    setItemState(index, toggledCheck(m_model.row(index).state), LVIS_STATEIMAGEMASK);
}

void ListView::moveFocusTo(int index) {
    if (!m_model.valid(index)) {
        return;
    }
    selectOnly(index);
    if (!m_destroyed) {
        ensureVisible(index, Reveal::Whole);
    }
}

void ListView::keyDown(UINT key) {
    NMLVKEYDOWN info{};
    info.wVKey = static_cast<WORD>(key);
    notify(info.hdr, LVN_KEYDOWN);
    int count = m_model.count();
    if (m_destroyed || count == 0) {
        return;
    }
    int focus = m_model.next(-1, LVNI_FOCUSED);
    int from = std::max(focus, 0);
    int page = std::max(layout().perPage(), 1);
    // Up and down cross a whole line of the grid in the icon view; left and right step along it.
    int line = layout().itemsPerLine();
    switch (key) {
    case VK_UP:
        moveFocusTo(std::max(from - (focus < 0 ? 0 : line), 0));
        break;
    case VK_DOWN:
        moveFocusTo(std::min(from + (focus < 0 ? 0 : line), count - 1));
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (line > 1) {
            moveFocusTo(std::clamp(from + (focus < 0 ? 0 : key == VK_LEFT ? -1 : 1), 0, count - 1));
        }
        break;
    case VK_HOME:
        moveFocusTo(0);
        break;
    case VK_END:
        moveFocusTo(count - 1);
        break;
    case VK_PRIOR:
        moveFocusTo(std::max(from - page, 0));
        break;
    case VK_NEXT:
        moveFocusTo(std::min(from + page, count - 1));
        break;
    case VK_SPACE:
        if (focus >= 0 && checkBoxes()) {
            toggleCheck(focus);
        }
        break;
    case VK_RETURN: {
        NMHDR header{};
        notify(header, NM_RETURN);
        if (!m_destroyed && focus >= 0) {
            notifyActivate(LVN_ITEMACTIVATE, focus, POINT{});
        }
        break;
    }
    default:
        break;
    }
}

} // namespace platform::user
