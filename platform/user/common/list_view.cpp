// The list view's rows, columns and states as the parent sees them change: every change made
// through the model, the parent told (and asked first where it may refuse), and the list checked
// after each notification, since a parent may change or destroy it from inside one.
#include "user/common/list_view.h"

#include <algorithm>
#include <string>

#include "platform/gdi.h"
#include "platform/host/rect.h"
#include "user/common/common_support.h"
#include "user/common/paint_helpers.h"

namespace platform::user {
namespace {

// A new row does not take these bits directly; insertItem() applies them afterwards through
// setItemState(), so that they pass through the model's selection plan and the parent's consent.
constexpr UINT kSelectionBits = LVIS_SELECTED | LVIS_FOCUSED;

/// Takes into a column the fields that an LVCOLUMN's mask names.
void applyColumnFields(ListColumn& column, const LVCOLUMN& source) {
    if (source.mask & LVCF_WIDTH) {
        column.width = std::max(source.cx, 0);
    }
    if (source.mask & LVCF_FMT) {
        column.format = source.fmt;
    }
    if (source.mask & LVCF_TEXT) {
        column.text = std::u16string(textView(source.pszText));
    }
}

} // namespace

HFONT ListView::font() const {
    return m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

Selection ListView::selectionKind() const {
    return (style() & LVS_SINGLESEL) != 0 ? Selection::Single : Selection::Multiple;
}

Sorting ListView::sorting() const {
    DWORD order = style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
    // If both sort styles are set, ascending wins.
    return order == 0                    ? Sorting::None
           : (order & LVS_SORTASCENDING) ? Sorting::Ascending
                                         : Sorting::Descending;
}

// ---- Metrics ----

void ListView::measure() {
    HDC dc = GetDC(m_handle);
    // Text has to be measured in the list's own font; the previous object goes back into the DC
    // before the release.
    HGDIOBJ previous = SelectObject(dc, font());
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(m_handle, dc);
    m_textHeight = std::max<int>(metrics.tmHeight, 1);
    int imageHeight = imageSize(m_smallImages).cy;
    // A state image list takes the place of the check boxes, so their fixed size counts only
    // without one. metrics() makes the same choice for the width.
    if (m_stateImages) {
        imageHeight = std::max(imageHeight, imageSize(m_stateImages).cy);
    } else if (checkBoxes()) {
        imageHeight = std::max(imageHeight, kListCheckBoxSize);
    }
    m_rowHeight = listRowHeight(m_textHeight, imageHeight);
}

ListViewMetrics ListView::metrics() const {
    DWORD windowStyle = style();
    ListViewMetrics metrics;
    GetClientRect(m_handle, &metrics.content);
    if (windowStyle & WS_BORDER) {
        RECT& content = metrics.content;
        // The border takes one pixel on each side: a client area of 0,0,100,50 leaves 1,1,99,49
        // for the content.
        content = RECT{content.left + 1, content.top + 1, content.right - 1, content.bottom - 1};
    }
    metrics.report = (windowStyle & LVS_TYPEMASK) == LVS_REPORT;
    metrics.columnHeader = (windowStyle & LVS_NOCOLUMNHEADER) == 0;
    metrics.scrolls = (windowStyle & LVS_NOSCROLL) == 0;
    metrics.fullRowSelect = (m_extendedStyle & LVS_EX_FULLROWSELECT) != 0;
    // Both heights are cached by measure(), which has to run again after a change of font or
    // images before they are right.
    metrics.textHeight = m_textHeight;
    metrics.rowHeight = m_rowHeight;
    metrics.stateImageWidth = m_stateImages  ? imageSize(m_stateImages).cx
                              : checkBoxes() ? kListCheckBoxSize
                                             : 0;
    metrics.smallImageWidth = imageSize(m_smallImages).cx;
    metrics.icons = (windowStyle & LVS_TYPEMASK) == LVS_ICON;
    if (m_normalImages) {
        metrics.iconWidth = imageSize(m_normalImages).cx;
        metrics.iconHeight = imageSize(m_normalImages).cy;
    }
    return metrics;
}

// ---- Notifications ----

LRESULT ListView::notify(NMHDR& header, UINT code) {
    header.hwndFrom = m_handle;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_handle));
    header.code = code;
    HWND parent = GetParent(m_handle);
    if (!parent) {
        // With no parent the answer is 0, which the callers read as consent to the change.
        return 0;
    }
    // The parent gets the header's address and casts it to the full structure, so hdr must be the
    // first member of whatever structure is sent.
    return SendMessage(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT ListView::notifyItem(UINT code, int index, UINT oldState, UINT newState, UINT changed, POINT point) {
    NMLISTVIEW info{};
    info.iItem = index;
    info.uOldState = oldState;
    info.uNewState = newState;
    info.uChanged = changed;
    info.ptAction = point;
    // An index without a row, such as the -1 sent with LVN_DELETEALLITEMS, gives a param of 0.
    info.lParam = m_model.valid(index) ? m_model.row(index).param : 0;
    return notify(info.hdr, code);
}

void ListView::notifyActivate(UINT code, int index, POINT point) {
    NMITEMACTIVATE info{};
    info.iItem = index;
    info.ptAction = point;
    if (m_model.valid(index)) {
        info.uNewState = m_model.row(index).state;
        // An activation changes no state, so old and new are the same.
        info.uOldState = info.uNewState;
        info.lParam = m_model.row(index).param;
    }
    notify(info.hdr, code);
}

// ---- Rows ----

int ListView::insertItem(const LVITEM& source) {
    if (source.iSubItem != 0) {
        return -1;
    }
    ListRow row;
    row.setText(0, (source.mask & LVIF_TEXT) ? textView(source.pszText) : std::u16string_view());
    if (source.mask & LVIF_IMAGE) {
        row.image = source.iImage;
    }
    if (source.mask & LVIF_PARAM) {
        row.param = source.lParam;
    }
    // Only bits set in both state and stateMask count: state 0x3 with mask 0x2 asks for
    // LVIS_SELECTED and not for LVIS_FOCUSED.
    UINT requested = (source.mask & LVIF_STATE) ? (source.state & source.stateMask) : 0;
    row.state = requested & ~kSelectionBits;
    if (checkBoxes() && (row.state & LVIS_STATEIMAGEMASK) == 0) {
        // In a list with check boxes, a row that names no state image gets index 1, the unchecked
        // box, stored as 0x1000.
        row.state |= INDEXTOSTATEIMAGEMASK(1);
    }
    // The model picks the place with the sort order in hand, so the index it returns, and not
    // iItem, is used from here on.
    int index = m_model.insert(std::move(row), source.iItem, sorting());
    m_labelEdit.rowInserted(index);
    std::weak_ptr<ListView> alive = weak_from_this();
    notifyItem(LVN_INSERTITEM, index, 0, 0, 0);
    // The last reference to the list may go during the notification. expired() is tested first,
    // because m_destroyed can be read only while the object exists.
    if (alive.expired() || m_destroyed || !m_model.valid(index)) {
        return index;
    }
    if (requested & kSelectionBits) {
        setItemState(index, requested & kSelectionBits, requested & kSelectionBits);
    }
    syncScrollBar();
    invalidate();
    return index;
}

bool ListView::deleteItem(int index) {
    if (!m_model.valid(index)) {
        return false;
    }
    if (m_labelEdit.active() && m_labelEdit.row() == index) {
        m_labelEdit.end(EditEnd::Discard);
    }
    // Sent while the row is still in the model, so the parent is given its param and can release
    // what belongs to it.
    notifyItem(LVN_DELETEITEM, index, 0, 0, 0);
    if (m_destroyed || !m_model.valid(index)) {
        return false;
    }
    m_model.erase(index);
    m_labelEdit.rowErased(index);
    // With fewer rows the old top may lie too far down; setTop() clamps it and updates the scroll
    // bar as well.
    setTop(m_top);
    invalidate();
    return true;
}

bool ListView::deleteAllItems() {
    m_labelEdit.end(EditEnd::Discard);
    // A parent that answers TRUE does not want a notification for each row.
    bool quiet = notifyItem(LVN_DELETEALLITEMS, -1, 0, 0, 0) != 0;
    if (m_destroyed) {
        return false;
    }
    if (!quiet) {
        // Rows stay in the model while the loop runs, so the parent can still be given each row's
        // param. count() is read afresh because a handler may delete rows.
        for (int i = 0; i < m_model.count(); ++i) {
            notifyItem(LVN_DELETEITEM, i, 0, 0, 0);
            if (m_destroyed) {
                return false;
            }
        }
    }
    m_model.clear();
    m_top = 0;
    syncScrollBar();
    invalidate();
    return true;
}

bool ListView::getItem(LVITEM& item) const {
    if (!m_model.valid(item.iItem)) {
        return false;
    }
    const ListRow& source = m_model.row(item.iItem);
    if (item.mask & LVIF_TEXT) {
        // copyOut() cuts the text to the buffer and terminates it: "Hello" with cchTextMax 4
        // arrives as "Hel", for which onGetItemText() returns 3.
        copyOut(source.text(item.iSubItem), item.pszText, item.cchTextMax);
    }
    if (item.mask & LVIF_IMAGE) {
        item.iImage = source.image;
    }
    if (item.mask & LVIF_PARAM) {
        item.lParam = source.param;
    }
    if (item.mask & LVIF_STATE) {
        item.state = source.state & item.stateMask;
    }
    return true;
}

LRESULT ListView::onGetItemText(int index, LVITEM* item) const {
    if (!item || !m_model.valid(index)) {
        return 0;
    }
    return copyOut(m_model.row(index).text(item->iSubItem), item->pszText, item->cchTextMax);
}

bool ListView::setItem(const LVITEM& item) {
    if (!m_model.valid(item.iItem)) {
        return false;
    }
    if (item.iSubItem != 0) {
        // Sub-items carry text only.
        if (!(item.mask & LVIF_TEXT) || item.iSubItem < 0) {
            return false;
        }
        // Written without asking or telling the parent, unlike the changes to the main item below.
        m_model.row(item.iItem).setText(item.iSubItem, textView(item.pszText));
        invalidateRow(item.iItem);
        return true;
    }
    // State is left out here; setItemState() at the end sends its own notifications for it.
    UINT changed = item.mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM);
    if (changed) {
        if (notifyItem(LVN_ITEMCHANGING, item.iItem, 0, 0, changed) != 0 || m_destroyed ||
            !m_model.valid(item.iItem)) {
            return false;
        }
        // Fetched only after the notification, since a reference taken earlier could dangle once
        // the parent inserts or deletes rows.
        ListRow& target = m_model.row(item.iItem);
        if (item.mask & LVIF_TEXT) {
            target.setText(0, textView(item.pszText));
        }
        if (item.mask & LVIF_IMAGE) {
            target.image = item.iImage;
        }
        if (item.mask & LVIF_PARAM) {
            target.param = item.lParam;
        }
        notifyItem(LVN_ITEMCHANGED, item.iItem, 0, 0, changed);
        if (m_destroyed || !m_model.valid(item.iItem)) {
            return false;
        }
        invalidateRow(item.iItem);
    }
    if (item.mask & LVIF_STATE) {
        setItemState(item.iItem, item.state, item.stateMask);
    }
    return true;
}

// Moves one row to a new whole state, asking the parent first; true when the row changed.
bool ListView::changeState(int index, UINT newState) {
    UINT oldState = m_model.row(index).state;
    if (oldState == newState) {
        return false;
    }
    // A nonzero answer is a refusal. The index is checked again before the write, because the
    // handler may have deleted rows.
    if (notifyItem(LVN_ITEMCHANGING, index, oldState, newState, LVIF_STATE) != 0 || m_destroyed ||
        !m_model.valid(index)) {
        return false;
    }
    m_model.row(index).state = newState;
    invalidateRow(index);
    notifyItem(LVN_ITEMCHANGED, index, oldState, newState, LVIF_STATE);
    return !m_destroyed;
}

// Makes the changes of a plan one by one, each from the row's state as it then is; false when
// the list went on the way.
bool ListView::runPlan(const std::vector<StateChange>& plan) {
    for (const StateChange& change : plan) {
        if (m_destroyed) {
            break;
        }
        // Rows that a handler deleted meanwhile are skipped, and a refused change does not stop
        // the plan: the rows after it still get their turn.
        if (m_model.valid(change.row)) {
            changeState(change.row, m_model.stateAfter(change));
        }
    }
    return !m_destroyed;
}

bool ListView::setItemState(int index, UINT state, UINT mask) {
    // An index of -1 passes the check and goes on to the model; in the list view API it stands for
    // all rows.
    if (index != -1 && !m_model.valid(index)) {
        return false;
    }
    return runPlan(m_model.planSetState(index, state, mask, selectionKind()));
}

void ListView::selectOnly(int index) {
    if (!m_model.valid(index)) {
        return;
    }
    // The mark moves once the plan has run through and the row still exists, even if the parent
    // refused the selection itself.
    if (runPlan(m_model.planSelectOnly(index, selectionKind())) && m_model.valid(index)) {
        m_model.setSelectionMark(index);
    }
}

int ListView::findItem(int start, const LVFINDINFO& find) const {
    ListFind what;
    // The order matters: LVFI_PARAM wins over the text flags, and LVFI_PARTIAL is tested before
    // LVFI_STRING, so a caller that sets both gets a prefix search and not an exact one.
    if (find.flags & LVFI_PARAM) {
        what.key = ListFind::Key::Param;
        what.param = find.lParam;
    } else if (find.flags & LVFI_PARTIAL) {
        what.key = ListFind::Key::LabelPrefix;
    } else if (find.flags & LVFI_STRING) {
        what.key = ListFind::Key::Label;
    } else {
        return -1;
    }
    what.label = std::u16string(textView(find.psz));
    what.wrap = (find.flags & LVFI_WRAP) != 0;
    return m_model.find(start, what);
}

bool ListView::itemRect(int index, RECT& rect) const {
    if (!m_model.valid(index)) {
        return false;
    }
    RowLayout row = layout().row(index);
    // On entry rect.left holds the LVIR_ code of the wanted part, as with LVM_GETITEMRECT. The
    // result overwrites it; an unknown code leaves rect as it was.
    switch (rect.left) {
    case LVIR_BOUNDS:
        rect = row.bounds;
        return true;
    case LVIR_ICON:
        rect = row.icon;
        return true;
    case LVIR_LABEL:
        rect = row.label;
        return true;
    case LVIR_SELECTBOUNDS:
        if (layout().metrics().icons) {
            rect = unite(row.icon, row.label);
            return true;
        }
        rect = row.icon;
        // Runs from the icon's left edge to the label's right edge, or to the row's end with full
        // row select: icon 0 to 16, label 16 to 80 and bounds up to 200 give 0 to 80 or 0 to 200.
        rect.right = (m_extendedStyle & LVS_EX_FULLROWSELECT) ? row.bounds.right : row.label.right;
        return true;
    default:
        return false;
    }
}

// ---- Columns ----

int ListView::insertColumn(int index, const LVCOLUMN& source) {
    ListColumn column;
    applyColumnFields(column, source);
    int at = m_model.insertColumn(std::move(column), index);
    invalidate();
    return at;
}

bool ListView::setColumn(int index, const LVCOLUMN& source) {
    if (!m_model.validColumn(index)) {
        return false;
    }
    // Fields that the mask does not name keep their present values, so a caller can change the
    // width alone.
    applyColumnFields(m_model.column(index), source);
    invalidate();
    return true;
}

bool ListView::getColumn(int index, LVCOLUMN& target) const {
    if (!m_model.validColumn(index)) {
        return false;
    }
    const ListColumn& column = m_model.column(index);
    if (target.mask & LVCF_WIDTH) {
        target.cx = column.width;
    }
    if (target.mask & LVCF_FMT) {
        target.fmt = column.format;
    }
    if (target.mask & LVCF_TEXT) {
        copyOut(column.text, target.pszText, target.cchTextMax);
    }
    if (target.mask & LVCF_SUBITEM) {
        target.iSubItem = index;
    }
    return true;
}

bool ListView::deleteColumn(int index) {
    if (!m_model.validColumn(index)) {
        return false;
    }
    m_model.eraseColumn(index);
    invalidate();
    return true;
}

int ListView::autoWidth(int index, bool useHeader) const {
    HDC dc = GetDC(m_handle);
    // The lambda below measures with this DC, so the list's font must be in it before the layout
    // runs.
    HGDIOBJ previous = SelectObject(dc, font());
    int width = layout().autoWidth(index, useHeader, [&](std::u16string_view text) {
        SIZE size{};
        GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    });
    SelectObject(dc, previous);
    ReleaseDC(m_handle, dc);
    return width;
}

// ---- Scrolling ----

void ListView::setTop(int top) {
    int clamped = layout().clampTop(top);
    if (clamped != m_top) {
        // The label edit is closed, keeping its text, before the rows move.
        m_labelEdit.end(EditEnd::Keep);
        m_top = clamped;
        invalidate();
    }
    // Done even if the top stays the same, because callers such as deleteItem() have changed the
    // number of rows.
    syncScrollBar();
}

bool ListView::ensureVisible(int index, Reveal reveal) {
    if (!m_model.valid(index)) {
        return false;
    }
    // Reveal::PartlyEnough lets a row that is partly in view count as shown. If the top need not
    // change, setTop() is not called and an open label edit stays open.
    int top = layout().topShowing(index, reveal == Reveal::PartlyEnough);
    if (top != m_top) {
        setTop(top);
    }
    return true;
}

void ListView::invalidateRow(int index) {
    // A row that is gone is ignored, so the index needs no check by the caller.
    if (!m_model.valid(index)) {
        return;
    }
    RECT strip = layout().rowStrip(index);
    InvalidateRect(m_handle, &strip, TRUE);
}

} // namespace platform::user
