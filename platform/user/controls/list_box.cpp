// The LISTBOX class: a single-selection list of strings with item data, sorted on request,
// chosen by the stylus and the arrow keys. A list made with WS_VSCROLL shows its bar while its
// items do not all fit, and scrolls by it.
#include <algorithm>
#include <optional>

#include "user/controls/control_parts.h"
#include "user/controls/list_model.h"
#include "user/paint_scope.h"

namespace platform::user::controls {

namespace {

// Attached to the window during WM_CREATE and looked up by handle for every later message, so
// nothing about a list is kept in globals.
struct ListBoxState : ControlBase {
    ListModel list;
    bool scrollBar = false; // made with WS_VSCROLL: the bar comes and goes with the items
};

// The client rectangle, inset by one when WS_BORDER is set, because paintListBox draws the frame
// inside the client area. Painting, hit testing and row counting all start from this rectangle, so
// a click lands on the row that was drawn there.
RECT itemArea(HWND handle) {
    RECT client{};
    GetClientRect(handle, &client);
    if (styleOf(handle) & WS_BORDER) {
        inset(client, 1);
    }
    return client;
}

// Worked out afresh on each call, so a new size or font needs no cached count to be refreshed.
int rowsOf(HWND handle, const ListBoxState& state) {
    return rowsIn(itemArea(handle), itemHeightOf(handle, state));
}

// An empty result means the message is not a list operation, and listBoxProcedure goes on to its
// own switch.
std::optional<ListOperation> operationOf(UINT message) {
    switch (message) {
    case LB_ADDSTRING:
        return ListOperation::AddString;
    case LB_INSERTSTRING:
        return ListOperation::InsertString;
    case LB_DELETESTRING:
        return ListOperation::DeleteString;
    case LB_RESETCONTENT:
        return ListOperation::ResetContent;
    case LB_SETCURSEL:
        return ListOperation::SetCurSel;
    case LB_GETCURSEL:
        return ListOperation::GetCurSel;
    case LB_GETTEXT:
        return ListOperation::GetText;
    case LB_GETTEXTLEN:
        return ListOperation::GetTextLen;
    case LB_GETCOUNT:
        return ListOperation::GetCount;
    case LB_FINDSTRING:
        return ListOperation::FindString;
    case LB_FINDSTRINGEXACT:
        return ListOperation::FindStringExact;
    case LB_SELECTSTRING:
        return ListOperation::SelectString;
    case LB_GETITEMDATA:
        return ListOperation::GetItemData;
    case LB_SETITEMDATA:
        return ListOperation::SetItemData;
    case LB_GETTOPINDEX:
        return ListOperation::GetTopIndex;
    case LB_SETTOPINDEX:
        return ListOperation::SetTopIndex;
    default:
        return std::nullopt;
    }
}

void paintListBox(HWND handle, ListBoxState& state) {
    PaintScope paint(handle);
    HDC dc = paint.dc();
    RECT client = paint.client();
    // Must come before GetTextColor below, since handling a WM_CTLCOLOR message may set the text
    // colour on this device context.
    HBRUSH brush = controlColours(handle, dc, WM_CTLCOLORLISTBOX);
    FillRect(dc, &client, brush);
    if (styleOf(handle) & WS_BORDER) {
        frameRect(dc, client, RGB(0, 0, 0));
    }
    ListLook look{fontOf(state), itemHeightOf(handle, state), (styleOf(handle) & WS_DISABLED) == 0,
                  GetTextColor(dc)};
    paintList(dc, itemArea(handle), state.list, look);
}

/// Brings the bar up to date with the items and the top item.
void syncScrollBar(HWND handle, ListBoxState& state) {
    if (state.scrollBar) {
        showListScrollBar(handle, state.list, rowsOf(handle, state));
    }
}

/// A selection made by the user: the view follows and LBS_NOTIFY lists tell their parent.
void userSelect(HWND handle, ListBoxState& state, int index) {
    // An index outside the list changes nothing and notifies no one.
    if (!state.list.valid(index)) {
        return;
    }
    // Compared before select overwrites the old selection. Choosing the row already selected still
    // reveals and repaints it, but sends no LBN_SELCHANGE.
    bool changed = state.list.selection() != index;
    state.list.select(index);
    state.list.reveal(index, rowsOf(handle, state));
    // Follows reveal, which may have moved the top item that the bar shows.
    syncScrollBar(handle, state);
    InvalidateRect(handle, nullptr, TRUE);
    // Comes last, so a parent that queries the list in response finds the new selection in place.
    if (changed && (styleOf(handle) & LBS_NOTIFY)) {
        notifyParent(handle, LBN_SELCHANGE);
    }
}

LRESULT listBoxProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        if (ListBoxState* state = attachState<ListBoxState>(handle)) {
            // Read once at creation; from here on the flag, not the window style, decides whether
            // the bar is managed.
            state->scrollBar = (styleOf(handle) & WS_VSCROLL) != 0;
            // A list scrolls only up and down.
            ShowScrollBar(handle, SB_HORZ, FALSE);
            syncScrollBar(handle, *state);
        }
        return 0;
    }
    ListBoxState* state = stateOf<ListBoxState>(handle);
    // Some messages, such as WM_NCCREATE, arrive before WM_CREATE has attached any state.
    if (!state) {
        return DefWindowProc(handle, message, wParam, lParam);
    }
    LRESULT result = 0;
    if (handleFontMessage(handle, *state, message, wParam, lParam, result)) {
        // A different font can change the item height, and with it how many rows fit.
        if (message == WM_SETFONT) {
            syncScrollBar(handle, *state);
        }
        return result;
    }
    if (auto operation = operationOf(message)) {
        result = state->list.apply(*operation, wParam, lParam, (styleOf(handle) & LBS_SORT) != 0);
        // A selection set by message is scrolled into view here but sends no LBN_SELCHANGE; that
        // comes only from userSelect.
        if (*operation == ListOperation::SetCurSel || *operation == ListOperation::SelectString) {
            state->list.reveal(state->list.selection(), rowsOf(handle, *state));
        }
        // apply is not given the number of visible rows, so the top it stored is passed through
        // setTop again together with that number.
        if (*operation == ListOperation::SetTopIndex) {
            state->list.setTop(state->list.top(), rowsOf(handle, *state));
        }
        if (*operation != ListOperation::GetCurSel && *operation != ListOperation::GetText &&
            *operation != ListOperation::GetTextLen && *operation != ListOperation::GetCount &&
            *operation != ListOperation::GetItemData && *operation != ListOperation::GetTopIndex) {
            syncScrollBar(handle, *state);
            if (IsWindowVisible(handle)) {
                InvalidateRect(handle, nullptr, TRUE);
            }
        }
        return result;
    }
    switch (message) {
    case WM_PAINT:
        paintListBox(handle, *state);
        return 0;
    // Claims the erase as done, because paintListBox fills the whole client area itself.
    case WM_ERASEBKGND:
        return 1;
    case WM_ENABLE:
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_SIZE:
        syncScrollBar(handle, *state);
        return 0;
    case WM_VSCROLL:
        if (scrollListFor(handle, state->list, wParam, rowsOf(handle, *state))) {
            InvalidateRect(handle, nullptr, TRUE);
        }
        return 0;
    case WM_GETDLGCODE:
        // Without this a dialog would take the arrow keys to move between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
        SetFocus(handle);
        ListHit hit = hitList(itemArea(handle), state->list, itemHeightOf(handle, *state), pointOf(lParam));
        if (hit.kind == ListHit::Kind::Item) {
            userSelect(handle, *state, hit.index);
        }
        return 0;
    }
    // The second press of a double click arrives as this message instead of WM_LBUTTONDOWN, so the
    // selection is made here too. If it lands on a new row, LBN_SELCHANGE goes out before
    // LBN_DBLCLK.
    case WM_LBUTTONDBLCLK: {
        ListHit hit = hitList(itemArea(handle), state->list, itemHeightOf(handle, *state), pointOf(lParam));
        if (hit.kind == ListHit::Kind::Item) {
            userSelect(handle, *state, hit.index);
            if (styleOf(handle) & LBS_NOTIFY) {
                notifyParent(handle, LBN_DBLCLK);
            }
        }
        return 0;
    }
    case WM_KEYDOWN: {
        int count = state->list.count();
        int current = state->list.selection();
        if (count == 0) {
            return 0;
        }
        if (wParam == VK_DOWN) {
            // With no selection (below 0) either arrow picks item 0. Otherwise the step stops at
            // the ends: in a list of 5 with item 4 selected, min(5, 4) stays at 4, so no change is
            // notified.
            userSelect(handle, *state, current < 0 ? 0 : std::min(current + 1, count - 1));
        } else if (wParam == VK_UP) {
            userSelect(handle, *state, current < 0 ? 0 : std::max(current - 1, 0));
        }
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProc(handle, message, wParam, lParam);
    }
}

} // namespace

WNDPROC listBoxClassProcedure() {
    return listBoxProcedure;
}

} // namespace platform::user::controls
