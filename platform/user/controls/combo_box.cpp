// The COMBOBOX class as a drop-down list: a field showing the chosen item and, on a tap, a list
// below it in a top-level window of its own, so that it may reach beyond the dialog.
#include <algorithm>
#include <optional>

#include "user/controls/control_parts.h"
#include "user/controls/list_model.h"
#include "user/paint_scope.h"

namespace platform::user::controls {

namespace {

// Both the painted arrow button and the width of the edit are worked out from this, so the edit
// ends where the button begins.
constexpr int kButtonWidth = 13;
// A creation height that leaves room for fewer rows than this is taken as not asking for a list
// height, and listRows uses kDefaultRows.
constexpr int kMinimumRows = 3;
constexpr int kDefaultRows = 8;
// The id is only given to the edit at creation; WM_COMMAND recognises the edit by its window
// handle.
constexpr int kEditId = 1001;
constexpr WORD kEditChange = 5; // CBN_EDITCHANGE
constexpr WORD kEditUpdate = 6; // CBN_EDITUPDATE

// The combo owns the items and the selection, and the open list window draws and changes this same
// model. dropDown is null whenever no list is open, which is how the other functions tell the two
// conditions apart.
struct ComboState : ControlBase {
    ListModel list;
    int dropHeight = 0; // the height asked for at creation: the field and its list
    HWND dropDown = nullptr;
    bool focused = false;
    HWND edit = nullptr;        // CBS_DROPDOWN: the field is an edit
    bool settingEdit = false;   // the combo itself is changing the edit's text
    bool listScrollBar = false; // made with WS_VSCROLL: its list has the bar, the field none
};

// The list window keeps only the combo's handle and looks its state up anew for each message. The
// handle is filled in after CreateWindowEx returns, so messages sent during creation arrive before
// the combo is known.
struct ComboListState : ControlState {
    HWND combo = nullptr;
};

// List messages become operations of the shared list model. An empty result sends comboProcedure
// on to its own switch, which handles the messages about the window, such as CB_SHOWDROPDOWN.
std::optional<ListOperation> operationOf(UINT message) {
    switch (message) {
    case CB_ADDSTRING:
        return ListOperation::AddString;
    case CB_INSERTSTRING:
        return ListOperation::InsertString;
    case CB_DELETESTRING:
        return ListOperation::DeleteString;
    case CB_RESETCONTENT:
        return ListOperation::ResetContent;
    case CB_SETCURSEL:
        return ListOperation::SetCurSel;
    case CB_GETCURSEL:
        return ListOperation::GetCurSel;
    case CB_GETLBTEXT:
        return ListOperation::GetText;
    case CB_GETLBTEXTLEN:
        return ListOperation::GetTextLen;
    case CB_GETCOUNT:
        return ListOperation::GetCount;
    case CB_FINDSTRING:
        return ListOperation::FindString;
    case CB_FINDSTRINGEXACT:
        return ListOperation::FindStringExact;
    case CB_SELECTSTRING:
        return ListOperation::SelectString;
    case CB_GETITEMDATA:
        return ListOperation::GetItemData;
    case CB_SETITEMDATA:
        return ListOperation::SetItemData;
    default:
        return std::nullopt;
    }
}

/// The field shows the selected item; the window text follows it.
void syncText(HWND handle, ComboState& state) {
    Window* window = windowManager().find(handle);
    if (!window) {
        return;
    }
    int selection = state.list.selection();
    // With no valid selection the text becomes empty.
    window->text = state.list.valid(selection) ? state.list.item(selection).text : std::u16string();
    if (state.edit) {
        // Setting the edit's text can bring an EN_CHANGE back through WM_COMMAND before the call
        // returns. The flag makes editChanged ignore it, so the parent does not take the combo's
        // own change for typing.
        state.settingEdit = true;
        // The edit gets a copy, so the pointer stays good even if the window's text is replaced
        // during the call.
        std::u16string text = window->text;
        SetWindowText(state.edit, text.c_str());
        state.settingEdit = false;
    }
}

/// The text of a drop-down combo's edit becomes the combo's text; the parent hears of it when
/// the user changed it.
void editChanged(HWND handle, ComboState& state, WORD code) {
    if (state.settingEdit) {
        return;
    }
    // The text is stored before the parent is told, so a parent that reads the combo's text on
    // this notification gets what was just typed. EN_UPDATE is passed on without storing anything.
    if (code == EN_CHANGE) {
        if (Window* window = windowManager().find(handle); window && state.edit) {
            if (Window* edit = windowManager().find(state.edit)) {
                window->text = edit->text;
            }
        }
        notifyParent(handle, kEditChange);
    } else if (code == EN_UPDATE) {
        notifyParent(handle, kEditUpdate);
    }
}

// Rows to show, from the height left under the field. With a drop height of 100, a field of 18 and
// items of 14, 82 / 14 gives 5 rows, cut to 2 if there are two items. A drop height of 50 gives 2,
// below the minimum, so 8 is used before the cut. An empty list still gets one row.
int listRows(const ComboState& state, int fieldHeight, int itemHeight) {
    int rows = (state.dropHeight - fieldHeight) / std::max(itemHeight, 1);
    if (rows < kMinimumRows) {
        rows = kDefaultRows;
    }
    return std::max(1, std::min(rows, std::max(state.list.count(), 1)));
}

// Closes the list if it is open. A confirmed choice sends CBN_SELENDOK and then CBN_CLOSEUP; any
// other closing sends only CBN_CLOSEUP.
void closeDropDown(HWND handle, ComboState& state, bool chosen) {
    if (!state.dropDown) {
        return;
    }
    HWND dropDown = state.dropDown;
    // Cleared before the capture is released and the window destroyed, so a call that comes back
    // in meanwhile finds the list closed and does not destroy it twice.
    state.dropDown = nullptr;
    if (GetCapture() == dropDown) {
        ReleaseCapture();
    }
    DestroyWindow(dropDown);
    InvalidateRect(handle, nullptr, TRUE);
    // The parent may destroy the combo while handling a notification, so from here on only the
    // handle is used, not the state.
    if (chosen) {
        notifyParent(handle, CBN_SELENDOK);
    }
    notifyParent(handle, CBN_CLOSEUP);
}

void openDropDown(HWND handle, ComboState& state) {
    if (state.dropDown) {
        return;
    }
    // Sent before anything is measured, so a parent that fills the list at this moment gets a
    // window sized for the new items.
    notifyParent(handle, CBN_DROPDOWN);
    // The parent's handler may have destroyed the combo or opened the list itself, so the state is
    // looked up again before going on.
    ComboState* still = stateOf<ComboState>(handle);
    if (!still || still->dropDown) {
        return;
    }
    RECT field{};
    GetWindowRect(handle, &field);
    int itemHeight = itemHeightOf(handle, state);
    int rows = listRows(state, field.bottom - field.top, itemHeight);
    int width = field.right - field.left;
    // The two extra pixels match the one-pixel inset that listArea takes at the top and the
    // bottom.
    int height = rows * itemHeight + 2;
    WindowManager& manager = windowManager();
    int y = field.bottom;
    // The list goes above the field when it does not fit below but does above. On a screen 320
    // high, a field from 290 to 308 with a list of 72 would end at 380, so the list starts at 218.
    // With room on neither side it stays below, and the clamp then pushes it up over the field.
    if (y + height > manager.screenHeight() && field.top - height >= 0) {
        y = field.top - height;
    }
    // The inner max keeps the upper bound from falling below zero, which std::clamp does not
    // allow; a list taller than the screen starts at the top.
    y = std::clamp(y, 0, std::max(0, manager.screenHeight() - height));
    int x = std::clamp(static_cast<int>(field.left), 0, std::max(0, manager.screenWidth() - width));
    // The combo is the owner of this popup. WS_EX_NOACTIVATE here and SW_SHOWNA below keep the
    // focus where it is, which matters because the combo closes its list on WM_KILLFOCUS.
    HWND dropDown =
        CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kComboListClass, nullptr, WS_POPUP | WS_BORDER, x, y,
                       width, height, handle, nullptr, nullptr, nullptr);
    if (!dropDown) {
        return;
    }
    if (auto* listState = stateOf<ComboListState>(dropDown)) {
        listState->combo = handle;
    }
    state.dropDown = dropDown;
    state.list.reveal(state.list.selection(), rows);
    // A combo box made with WS_VSCROLL gives its list a bar while the items do not all fit.
    if (state.listScrollBar) {
        showListScrollBar(dropDown, state.list, rows);
    }
    ShowWindow(dropDown, SW_SHOWNA);
    UpdateWindow(dropDown);
    // Every tap goes to the list while it is open: a tap outside it closes it.
    SetCapture(dropDown);
    // The field looks different while the list is open: its arrow button is highlighted and its
    // text is not.
    InvalidateRect(handle, nullptr, TRUE);
}

/// A selection made by the user through the list or the keys.
void choose(HWND handle, ComboState& state, int index, bool fromList) {
    // Compared before the selection moves. An invalid index or the item already selected counts as
    // no change and sends no CBN_SELCHANGE.
    bool changed = state.list.valid(index) && state.list.selection() != index;
    if (changed) {
        state.list.select(index);
        syncText(handle, state);
        InvalidateRect(handle, nullptr, TRUE);
    }
    // A choice by key leaves an open list open; one made in the list closes it first, so the
    // parent hears CBN_SELENDOK, CBN_CLOSEUP and then CBN_SELCHANGE.
    if (fromList) {
        closeDropDown(handle, state, true);
    }
    // The closing notifications may have led the parent to destroy the combo, so the window is
    // checked and the state is no longer touched.
    if (changed && IsWindow(handle)) {
        notifyParent(handle, CBN_SELCHANGE);
    }
}

void paintCombo(HWND handle, ComboState& state) {
    PaintScope paint(handle);
    HDC dc = paint.dc();
    RECT client = paint.client();
    bool enabled = (styleOf(handle) & WS_DISABLED) == 0;
    HBRUSH brush = controlColours(handle, dc, WM_CTLCOLOREDIT);
    FillRect(dc, &client, brush);
    frameRect(dc, client, enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT));
    RECT button{client.right - kButtonWidth, client.top, client.right, client.bottom};
    FillRect(dc, &button,
             state.dropDown ? GetSysColorBrush(COLOR_HIGHLIGHT) : GetSysColorBrush(COLOR_BTNFACE));
    frameRect(dc, button, enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT));
    COLORREF arrow = !enabled         ? GetSysColor(COLOR_GRAYTEXT)
                     : state.dropDown ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                      : RGB(0, 0, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, arrow);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    int cx = (button.left + button.right) / 2;
    int cy = (button.top + button.bottom) / 2 - 1;
    // LineTo leaves out its end point, so the rows are 5, 3 and 1 pixels wide and form an arrow
    // pointing down. With cx at 93 they cover 91 to 95, 92 to 94 and 93 alone.
    for (int row = 0; row < 3; ++row) {
        MoveToEx(dc, cx - 2 + row, cy + row, nullptr);
        LineTo(dc, cx + 3 - row, cy + row);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    RECT textRect{client.left + 2, client.top + 2, button.left - 1, client.bottom - 2};
    COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    // A combo with an edit never sets focused, because WM_SETFOCUS passes the focus on and returns
    // first.
    if (state.focused && !state.dropDown && enabled) {
        FillRect(dc, &textRect, GetSysColorBrush(COLOR_HIGHLIGHT));
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    int selection = state.list.selection();
    // With an edit, the child window shows the text. DT_NOPREFIX below draws an ampersand in an
    // item as it stands instead of underlining the next letter.
    if (state.list.valid(selection) && !state.edit) {
        SetTextColor(dc, text);
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc, fontOf(state));
        RECT inner{textRect.left + 1, textRect.top, textRect.right, textRect.bottom};
        const std::u16string& item = state.list.item(selection).text;
        DrawText(dc, item.c_str(), static_cast<int>(item.size()), &inner,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, oldFont);
    }
}

LRESULT comboProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        ComboState* state = attachState<ComboState>(handle);
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (state && create) {
            // Kept before the window is shrunk to its field, since listRows needs the full height
            // later.
            state->dropHeight = create->cy;
            // The scroll bar styles are the list's: the field itself never shows a bar.
            if (Window* window = windowManager().find(handle)) {
                state->listScrollBar = (window->style & WS_VSCROLL) != 0;
                window->style &= ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL);
                windowManager().layoutChanged();
            }
            // The window is the field; the height asked for also covers the list it opens.
            int fieldHeight = itemHeightOf(handle, *state) + 4;
            // With items 14 high the field is 18, so a combo created 100 high shrinks to 18 and
            // keeps 100 in dropHeight. One created no higher than the field keeps its size. This
            // comes before the edit is made, whose size is taken from the final client area.
            if (create->cy > fieldHeight) {
                SetWindowPos(handle, nullptr, 0, 0, create->cx, fieldHeight,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
            }
            // CBS_DROPDOWNLIST contains the bit of CBS_DROPDOWN, so the style is masked with the
            // former and compared; testing the one bit would give drop-down lists an edit too.
            if ((static_cast<DWORD>(create->style) & CBS_DROPDOWNLIST) == CBS_DROPDOWN) {
                RECT client{};
                GetClientRect(handle, &client);
                // In a client area of 100 by 18 the edit is 86 by 16, one pixel inside the frame
                // and ending at the button. Until this assignment the handle is null, so
                // WM_COMMAND ignores what the edit sends while it is being created.
                state->edit =
                    CreateWindowEx(0, u"EDIT", create->lpszName, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 1, 1,
                                   std::max(0, static_cast<int>(client.right) - kButtonWidth - 1),
                                   std::max(0, static_cast<int>(client.bottom) - 2), handle,
                                   reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kEditId)),
                                   create->hInstance, nullptr);
            }
        }
        return 0;
    }
    ComboState* state = stateOf<ComboState>(handle);
    if (!state) {
        return DefWindowProc(handle, message, wParam, lParam);
    }
    LRESULT result = 0;
    if (handleFontMessage(handle, *state, message, wParam, lParam, result)) {
        return result;
    }
    if (auto operation = operationOf(message)) {
        bool sorted = (styleOf(handle) & CBS_SORT) != 0;
        result = state->list.apply(*operation, wParam, lParam, sorted);
        syncText(handle, *state);
        InvalidateRect(handle, nullptr, TRUE);
        // The open list draws from the same model, so it has to be repainted as well.
        if (state->dropDown) {
            InvalidateRect(state->dropDown, nullptr, TRUE);
        }
        return result;
    }
    switch (message) {
    case WM_PAINT:
        paintCombo(handle, *state);
        return 0;
    // Reported as erased because paintCombo fills the whole client area itself.
    case WM_ERASEBKGND:
        return 1;
    case WM_ENABLE:
        if (!wParam) {
            closeDropDown(handle, *state, false);
        }
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    // Asks the dialog manager to leave the arrow keys to the combo, where they move the selection,
    // rather than use them to move between controls.
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_COMMAND:
        if (state->edit && reinterpret_cast<HWND>(lParam) == state->edit) {
            editChanged(handle, *state, HIWORD(wParam));
        }
        return 0;
    case WM_SETTEXT:
        // A combo with an edit takes any text. The flag keeps the parent from being told of it as
        // typing, and DefWindowProc stores it as the window's own text.
        if (state->edit) {
            state->settingEdit = true;
            SetWindowText(state->edit, reinterpret_cast<LPCWSTR>(lParam));
            state->settingEdit = false;
            return DefWindowProc(handle, message, wParam, lParam);
        }
        // A drop-down list shows only its items: text that names one selects it.
        if (lParam) {
            // The start index of -1 searches the list from its beginning. Text that matches no
            // item leaves the selection alone and returns CB_ERR; a match selects without
            // CBN_SELCHANGE.
            int found = static_cast<int>(
                state->list.apply(ListOperation::FindStringExact, static_cast<WPARAM>(-1), lParam, false));
            if (found == CB_ERR) {
                return CB_ERR;
            }
            state->list.select(found);
            syncText(handle, *state);
            InvalidateRect(handle, nullptr, TRUE);
        }
        return TRUE;
    case WM_LBUTTONDOWN:
        SetFocus(handle);
        // Changing the focus runs other handlers, which may destroy the combo, so the state is
        // used only if it is still the one attached.
        if (stateOf<ComboState>(handle) == state) {
            openDropDown(handle, *state);
        }
        return 0;
    case WM_KEYDOWN: {
        int count = state->list.count();
        int current = state->list.selection();
        // With nothing selected, either arrow key picks item 0. At the first or last item the
        // index stays the same, so choose sends nothing.
        if (wParam == VK_DOWN && count > 0) {
            choose(handle, *state, current < 0 ? 0 : std::min(current + 1, count - 1), false);
        } else if (wParam == VK_UP && count > 0) {
            choose(handle, *state, current < 0 ? 0 : std::max(current - 1, 0), false);
        } else if ((wParam == VK_RETURN || wParam == VK_ESCAPE) && state->dropDown) {
            closeDropDown(handle, *state, wParam == VK_RETURN);
        }
        if (state->dropDown) {
            InvalidateRect(state->dropDown, nullptr, TRUE);
        }
        return 0;
    }
    case WM_SETFOCUS:
        if (state->edit) {
            // The edit takes the keys of a drop-down combo.
            SetFocus(state->edit);
            notifyParent(handle, CBN_SETFOCUS);
            return 0;
        }
        state->focused = true;
        InvalidateRect(handle, nullptr, TRUE);
        notifyParent(handle, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        // Losing the focus closes the list without a confirmed choice.
        closeDropDown(handle, *state, false);
        InvalidateRect(handle, nullptr, TRUE);
        notifyParent(handle, CBN_KILLFOCUS);
        return 0;
    case CB_SHOWDROPDOWN:
        if (wParam) {
            openDropDown(handle, *state);
        } else {
            closeDropDown(handle, *state, false);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return state->dropDown ? TRUE : FALSE;
    case WM_DESTROY:
        // Unlike closeDropDown, this sends the parent no notifications, since the combo itself is
        // going away. The handle is again cleared before the window is destroyed.
        if (state->dropDown) {
            HWND dropDown = state->dropDown;
            state->dropDown = nullptr;
            if (GetCapture() == dropDown) {
                ReleaseCapture();
            }
            DestroyWindow(dropDown);
        }
        return 0;
    default:
        return DefWindowProc(handle, message, wParam, lParam);
    }
}

// The rows' area inside the frame. Painting, scrolling and hit testing all take it from here, so
// that a tap lands on the row that is drawn there.
RECT listArea(HWND handle) {
    RECT client{};
    GetClientRect(handle, &client);
    inset(client, 1);
    return client;
}

LRESULT comboListProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        attachState<ComboListState>(handle);
        return 0;
    }
    ComboListState* listState = stateOf<ComboListState>(handle);
    // Without a combo there are no items to draw or choose, so such messages get the default
    // handling.
    ComboState* combo = listState ? stateOf<ComboState>(listState->combo) : nullptr;
    if (!combo) {
        return DefWindowProc(handle, message, wParam, lParam);
    }
    HWND comboHandle = listState->combo;
    // Measured from the combo's state, as openDropDown does when it sizes the window.
    int itemHeight = itemHeightOf(comboHandle, *combo);
    switch (message) {
    case WM_PAINT: {
        PaintScope paint(handle);
        HDC dc = paint.dc();
        RECT client = paint.client();
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        frameRect(dc, client, RGB(0, 0, 0));
        ListLook look{fontOf(*combo), itemHeight, true, GetSysColor(COLOR_WINDOWTEXT)};
        paintList(dc, listArea(handle), combo->list, look);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN: {
        POINT point = pointOf(lParam);
        RECT client{};
        GetClientRect(handle, &client);
        // The capture brings in taps from outside, with points beyond the client area. Such a tap
        // only closes the list; one inside does nothing yet, as the choice is made on release.
        if (!containsPoint(client, point)) {
            closeDropDown(comboHandle, *combo, false);
            return 0;
        }
        return 0;
    }
    case WM_VSCROLL:
        if (scrollListFor(handle, combo->list, wParam, rowsIn(listArea(handle), itemHeight))) {
            InvalidateRect(handle, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONUP: {
        POINT point = pointOf(lParam);
        RECT area = listArea(handle);
        ListHit hit = hitList(area, combo->list, itemHeight, point);
        // A release that hits no item leaves the list open. The tap that opens the list needs
        // this: its release comes here through the capture while the stylus is still over the
        // field.
        if (hit.kind == ListHit::Kind::Item) {
            // This closes the list and so destroys the very window whose message is being handled.
            // The combo's state is looked up again afterwards, and listState must not be used any
            // more.
            choose(comboHandle, *combo, hit.index, true);
            // The same item chosen again still closes the list with its confirmation.
            if (ComboState* still = stateOf<ComboState>(comboHandle); still && still->dropDown == handle) {
                closeDropDown(comboHandle, *still, true);
            }
        }
        return 0;
    }
    default:
        return DefWindowProc(handle, message, wParam, lParam);
    }
}

} // namespace

WNDPROC comboBoxClassProcedure() {
    return comboProcedure;
}

// This must be the procedure of the class named kComboListClass, because openDropDown creates its
// window by that name and expects a ComboListState on it.
WNDPROC comboListClassProcedure() {
    return comboListProcedure;
}

} // namespace platform::user::controls
