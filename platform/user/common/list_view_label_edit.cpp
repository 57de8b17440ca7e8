/*
 * Runs one label edit at a time by placing a child edit control over the row's label and replacing
 * its window procedure. Messages reach the editor through the edit's parent window, whose list
 * owns it. begin() sets the edit up and asks the parent; enter, escape or loss of focus leads to
 * end(), which tears the control down before reporting the result. Focus changes and notifications
 * can re-enter this code, so m_ending blocks a nested end, and the list and row are checked again
 * after the parent has been called.
 */
#include "user/common/list_view_label_edit.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/commctrl.h"
#include "user/common/list_view.h"

namespace platform::user {
namespace {

// Holds a shared reference to the list while the message is handled.
LRESULT labelEditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ListView> list = listViewOf(GetParent(edit));
    if (!list) {
        return DefWindowProc(edit, message, wParam, lParam);
    }
    return list->labelEdit().procedure(edit, message, wParam, lParam);
}

std::u16string windowText(HWND window) {
    std::u16string text;
    int length = GetWindowTextLength(window);
    // The extra element leaves room for the terminating null, which the second resize drops along
    // with anything not copied.
    text.resize(static_cast<std::size_t>(std::max(length, 0)) + 1);
    int got = GetWindowText(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

} // namespace

HWND LabelEditor::begin(int index) {
    if (m_edit) {
        end(EditEnd::Keep);
        if (m_list.isDestroyed()) {
            return nullptr;
        }
    }
    if (!m_list.model().valid(index)) {
        return nullptr;
    }
    HWND list = m_list.window();
    if (GetFocus() != list) {
        SetFocus(list);
    }
    m_list.ensureVisible(index, Reveal::Whole);
    RECT rect = m_list.layout().row(index).label;
    rect.left = std::max<LONG>(rect.left - kListLabelPadding, 0);
    // A copy, so that the parent's notification points at text that stays put whatever it does.
    std::u16string text = m_list.model().row(index).text(0);
    HWND edit =
        CreateWindowEx(0, u"EDIT", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, rect.left, rect.top,
                       rect.right - rect.left, rect.bottom - rect.top, list, nullptr, nullptr, nullptr);
    if (!edit) {
        return nullptr;
    }
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(m_list.font()), FALSE);
    // The edit is recorded before the parent is notified, so a call to end() from inside the
    // notification finds it.
    m_edit = edit;
    m_row = index;
    m_original = reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWL_WNDPROC));
    SetWindowLongPtr(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&labelEditProcedure));

    NMLVDISPINFO info{};
    info.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    info.item.iItem = index;
    info.item.pszText = text.data();
    info.item.cchTextMax = static_cast<int>(text.size()) + 1;
    info.item.lParam = m_list.model().row(index).param;
    info.item.state = m_list.model().row(index).state;
    info.item.stateMask = 0xFFFFFFFFu;
    bool refused = m_list.notify(info.hdr, LVN_BEGINLABELEDIT) != 0;
    if (m_list.isDestroyed()) {
        return nullptr;
    }
    // A changed m_edit means the edit was ended during the notification, so that window is no
    // longer this call's to release. On a refusal the control goes without LVN_ENDLABELEDIT being
    // sent.
    if (refused || m_edit != edit) {
        if (m_edit == edit) {
            m_ending = true;
            release(edit);
            m_edit = nullptr;
            m_row = -1;
            m_ending = false;
        }
        return nullptr;
    }
    SendMessage(edit, EM_SETSEL, 0, -1);
    ShowWindow(edit, SW_SHOW);
    // Focus comes last, once the parent has agreed, because losing it again is what ends the edit.
    SetFocus(edit);
    return edit;
}

void LabelEditor::end(EditEnd how) {
    if (!m_edit || m_ending) {
        return;
    }
    // Set before the focus moves: SetFocus sends WM_KILLFOCUS to the edit at once, and procedure()
    // then calls end() again, which returns at the guard above.
    m_ending = true;
    HWND edit = m_edit;
    int index = m_row;
    std::u16string text = windowText(edit);
    if (GetFocus() == edit) {
        SetFocus(m_list.window());
    }
    release(edit);
    // Cleared before the parent is notified, so that it can begin another edit from inside the
    // notification.
    m_edit = nullptr;
    m_row = -1;
    m_ending = false;
    if (m_list.isDestroyed() || !m_list.model().valid(index)) {
        return;
    }
    bool keep = how == EditEnd::Keep;
    NMLVDISPINFO info{};
    info.item.mask = LVIF_TEXT | LVIF_PARAM;
    info.item.iItem = index;
    // A null text tells the parent that the edit was cancelled.
    info.item.pszText = keep ? text.data() : nullptr;
    info.item.cchTextMax = keep ? static_cast<int>(text.size()) + 1 : 0;
    info.item.lParam = m_list.model().row(index).param;
    // The row takes the new text only when the parent accepts it; otherwise the old label stays
    // and the parent may set a text of its own.
    bool accepted = m_list.notify(info.hdr, LVN_ENDLABELEDIT) != 0;
    if (!m_list.isDestroyed() && keep && accepted && m_list.model().valid(index)) {
        m_list.model().row(index).setText(0, text);
    }
    if (!m_list.isDestroyed()) {
        m_list.invalidateRow(index);
    }
}

// Restores the control's own procedure but does not destroy the window, which goes with its parent
// as a child. m_ending stays set, so this suits only a list that is going away.
void LabelEditor::abandon() {
    if (m_edit) {
        m_ending = true;
        SetWindowLongPtr(m_edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_original));
        m_edit = nullptr;
    }
}

void LabelEditor::rowInserted(int index) {
    // With row 3 being edited, an insertion at 3 pushes it to 4, while one at 4 leaves it alone.
    if (m_edit && m_row >= index) {
        ++m_row;
    }
}

void LabelEditor::rowErased(int index) {
    if (m_edit && m_row > index) {
        --m_row;
    }
}

void LabelEditor::release(HWND edit) {
    // Restoring the procedure first keeps the messages sent by DestroyWindow out of procedure().
    SetWindowLongPtr(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_original));
    DestroyWindow(edit);
}

LRESULT LabelEditor::procedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC original = m_original ? m_original : DefWindowProc;
    if (edit != m_edit) {
        return CallWindowProc(original, edit, message, wParam, lParam);
    }
    switch (message) {
    case WM_GETDLGCODE:
        // Enter and escape end the edit rather than pressing a dialog's buttons.
        return DLGC_WANTALLKEYS | CallWindowProc(original, edit, message, wParam, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            // The list must outlive the end of the edit, whatever its parent does then.
            std::shared_ptr<ListView> keepAlive = m_list.shared_from_this();
            end(wParam == VK_RETURN ? EditEnd::Keep : EditEnd::Discard);
            // The key is not passed on, since end() normally has destroyed the edit by now.
            return 0;
        }
        break;
    case WM_CHAR:
        // Enter and escape also arrive as characters 13 and 27; they are swallowed so the edit
        // control does not act on them.
        if (wParam == 13 || wParam == 27) {
            return 0;
        }
        break;
    case WM_KILLFOCUS: {
        // The control handles the focus loss first, while its window still exists, because end()
        // destroys it.
        LRESULT result = CallWindowProc(original, edit, message, wParam, lParam);
        std::shared_ptr<ListView> keepAlive = m_list.shared_from_this();
        end(EditEnd::Keep);
        return result;
    }
    default:
        break;
    }
    return CallWindowProc(original, edit, message, wParam, lParam);
}

} // namespace platform::user
