// The list view's window procedure: one switch whose cases unpack a message and hand it to one
// handler, and the handlers that have no other home.
#include <algorithm>

#include "kernel/machine_context.h"
#include "platform/gdi.h"
#include "user/common/common_controls_registry.h"
#include "user/common/common_support.h"
#include "user/common/control_table.h"
#include "user/common/list_view.h"
#include "user/common/list_view_paint.h"
#include "user/paint_scope.h"

namespace platform::user {
namespace {

// The table is looked up through the current machine context on every call and not kept in a
// static, so listViewOf and listViewProcedure work on the table of whichever context is current.
ControlTable<ListView>& listViews() {
    return kernel::currentContext().attachment<ControlTable<ListView>>();
}

// A zero lParam becomes a null pointer, which the cases that use it test before they dereference
// it.
template <typename T> T* pointerOf(LPARAM lParam) {
    return reinterpret_cast<T*>(lParam);
}

} // namespace

// The result shares ownership: a caller that holds on to it keeps the ListView object alive, even
// if the window goes away meanwhile.
std::shared_ptr<ListView> listViewOf(HWND handle) {
    return listViews().find(handle);
}

// The parameters are cast up front to the shapes that several messages share. The casts read no
// memory, so they do no harm for a message like WM_SIZE, whose lParam is no pointer; only a case
// whose message carries an LVITEM or LVCOLUMN may use item or column. A null structure gives the
// message's failure value, -1 or FALSE.
LRESULT ListView::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    auto* item = pointerOf<LVITEM>(lParam);
    auto* column = pointerOf<LVCOLUMN>(lParam);
    auto index = static_cast<int>(wParam);
    switch (message) {
    case WM_CREATE:
        return onCreate();
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        return onSetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SIZE:
    case WM_STYLECHANGED:
        // A new view (a program switching to large icons) lays out again like a new size.
        return onSize();
    case WM_VSCROLL:
        return onVScroll(wParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return onFocus(message == WM_SETFOCUS);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        stylusDown(pointOf(lParam), message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_LBUTTONUP:
        stylusUp();
        return 0;
    case WM_KEYDOWN:
        keyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Nonzero says that the background is dealt with, so the window is not wiped before each
        // WM_PAINT; onPaint hands the background colour to the painter instead.
        return 1;
    case WM_PAINT:
        return onPaint();
    case WM_DESTROY:
        return onDestroy();

    case LVM_SETBKCOLOR:
        return onSetBkColor(static_cast<COLORREF>(lParam));
    case LVM_GETIMAGELIST:
        return onGetImageList(wParam);
    case LVM_SETIMAGELIST:
        return onSetImageList(wParam, reinterpret_cast<HIMAGELIST>(lParam));
    case LVM_GETITEMCOUNT:
        return m_model.count();
    case LVM_INSERTITEM:
        return item ? insertItem(*item) : -1;
    case LVM_DELETEITEM:
        return fromBool(deleteItem(index));
    case LVM_DELETEALLITEMS:
        return fromBool(deleteAllItems());
    case LVM_GETITEM:
        return fromBool(item && getItem(*item));
    case LVM_SETITEM:
        return fromBool(item && setItem(*item));
    case LVM_SETITEMSTATE:
        // The row comes from wParam. Of the structure only state and stateMask are read; its iItem
        // and mask are ignored.
        return fromBool(item && setItemState(index, item->state, item->stateMask));
    case LVM_GETITEMSTATE:
        return onGetItemState(index, static_cast<UINT>(lParam));
    case LVM_GETITEMTEXT:
        return onGetItemText(index, item);
    case LVM_SETITEMTEXT:
        return onSetItemText(index, item);
    case LVM_GETNEXTITEM:
        return m_model.next(index, static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT:
        return m_model.selectedCount();
    case LVM_GETSELECTIONMARK:
        return m_model.selectionMark();
    case LVM_SETSELECTIONMARK:
        return m_model.setSelectionMark(static_cast<int>(lParam));
    case LVM_GETITEMRECT:
        // The null test has to stand first, since the right-hand side dereferences the pointer.
        return fromBool(pointerOf<RECT>(lParam) && itemRect(index, *pointerOf<RECT>(lParam)));
    case LVM_HITTEST:
        return onHitTest(pointerOf<LVHITTESTINFO>(lParam));
    case LVM_FINDITEM:
        return pointerOf<LVFINDINFO>(lParam) ? findItem(index, *pointerOf<LVFINDINFO>(lParam)) : -1;
    case LVM_ENSUREVISIBLE:
        return fromBool(ensureVisible(index, lParam != 0 ? Reveal::PartlyEnough : Reveal::Whole));
    case LVM_SCROLL:
        return onScroll(static_cast<int>(lParam));
    case LVM_GETTOPINDEX:
        return m_top;
    case LVM_GETCOUNTPERPAGE:
        return layout().perPage();
    case LVM_REDRAWITEMS:
        return onRedrawItems(index, static_cast<int>(lParam));
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return onSetExtendedStyle(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(m_extendedStyle);
    case LVM_INSERTCOLUMN:
        return column ? insertColumn(index, *column) : -1;
    case LVM_SETCOLUMN:
        return fromBool(column && setColumn(index, *column));
    case LVM_GETCOLUMN:
        return fromBool(column && getColumn(index, *column));
    case LVM_DELETECOLUMN:
        return fromBool(deleteColumn(index));
    case LVM_GETCOLUMNWIDTH:
        return onGetColumnWidth(index);
    case LVM_SETCOLUMNWIDTH:
        // The width is the low word read as signed. LVSCW_AUTOSIZE (-1) arrives there as 0xFFFF;
        // without the cast to SHORT it would be 65535, and onSetColumnWidth would take it for a
        // real width.
        return onSetColumnWidth(index, static_cast<SHORT>(LOWORD(lParam)));
    case LVM_EDITLABEL:
        return onEditLabel(index);
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(m_labelEdit.editWindow());
    default:
        return DefWindowProc(m_handle, message, wParam, lParam);
    }
}

LRESULT ListView::onCreate() {
    measure();
    // The rows scroll up and down only.
    ShowScrollBar(m_handle, SB_HORZ, FALSE);
    // Set last, because the bar's range and page are worked out from layout().
    syncScrollBar();
    return 0;
}

LRESULT ListView::onSetFont(HFONT font, bool redraw) {
    m_font = font;
    measure();
    // The top is unchanged but goes through setTop again after measuring, since a new font can
    // change how many lines fit. onSize, onSetImageList and onSetExtendedStyle do the same.
    setTop(m_top);
    if (redraw) {
        invalidate();
    }
    return 0;
}

LRESULT ListView::onSize() {
    setTop(m_top);
    invalidate();
    return 0;
}

LRESULT ListView::onFocus(bool gained) {
    m_hasFocus = gained;
    invalidate();
    // The parent is told last, when m_hasFocus already holds the new state, so anything it asks of
    // the list from its handler meets the list as it now is. No member is touched after the call.
    NMHDR header{};
    notify(header, gained ? NM_SETFOCUS : NM_KILLFOCUS);
    return 0;
}

LRESULT ListView::onPaint() {
    PaintScope scope(m_handle);
    DWORD windowStyle = style();
    // The look is gathered afresh for each paint from the window's style and the members, so a
    // changed style bit needs only a repaint to show. The painter gets it with the model and the
    // layout.
    ListViewLook look;
    GetClientRect(m_handle, &look.client);
    look.font = font();
    look.background = m_background;
    look.border = (windowStyle & WS_BORDER) != 0;
    look.focused = m_hasFocus;
    look.showSelection = (windowStyle & LVS_SHOWSELALWAYS) != 0;
    look.checkBoxes = checkBoxes();
    look.stateImages = m_stateImages;
    look.smallImages = m_smallImages;
    look.normalImages = m_normalImages;
    ListViewLayout now = layout();
    ListViewPainter(m_model, now, look, scope.dc()).paint();
    return 0;
}

LRESULT ListView::onDestroy() {
    m_labelEdit.abandon();
    // Image lists are left to their owner, who may share them between lists.
    return 0;
}

LRESULT ListView::onSetBkColor(COLORREF colour) {
    // CLR_NONE asks for no background colour at all; it is stored as white, so the painter still
    // has a colour to fill with.
    m_background = colour == CLR_NONE ? RGB(255, 255, 255) : colour;
    invalidate();
    return TRUE;
}

LRESULT ListView::onGetImageList(WPARAM which) const {
    switch (which) {
    case LVSIL_NORMAL:
        return reinterpret_cast<LRESULT>(m_normalImages);
    case LVSIL_SMALL:
        return reinterpret_cast<LRESULT>(m_smallImages);
    case LVSIL_STATE:
        return reinterpret_cast<LRESULT>(m_stateImages);
    default:
        return 0;
    }
}

LRESULT ListView::onSetImageList(WPARAM which, HIMAGELIST images) {
    // Picking the slot first lets one body serve all three lists. An unknown kind leaves
    // everything as it was and returns 0. The replaced list is handed back to the caller and not
    // destroyed.
    HIMAGELIST* slot = which == LVSIL_NORMAL  ? &m_normalImages
                       : which == LVSIL_SMALL ? &m_smallImages
                       : which == LVSIL_STATE ? &m_stateImages
                                              : nullptr;
    if (!slot) {
        return 0;
    }
    HIMAGELIST previous = *slot;
    *slot = images;
    measure();
    setTop(m_top);
    invalidate();
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT ListView::onGetItemState(int index, UINT mask) const {
    // An invalid row gives 0, which a caller cannot tell from a row with none of the asked bits
    // set. State 3 with mask 2 gives 2.
    return m_model.valid(index) ? static_cast<LRESULT>(m_model.row(index).state & mask) : 0;
}

LRESULT ListView::onSetItemText(int index, const LVITEM* item) {
    if (!item) {
        return FALSE;
    }
    // A fresh structure with only LVIF_TEXT in its mask goes to setItem, so whatever the caller
    // left in the other fields, the mask included, is not applied. The row comes from the message
    // and not from the caller's iItem.
    LVITEM change{};
    change.mask = LVIF_TEXT;
    change.iItem = index;
    change.iSubItem = item->iSubItem;
    change.pszText = item->pszText;
    return fromBool(setItem(change));
}

LRESULT ListView::onHitTest(LVHITTESTINFO* info) const {
    if (!info) {
        return -1;
    }
    ListViewHit hit = layout().hitTest(info->pt);
    info->iItem = hit.index;
    info->flags = hit.flags;
    // Only rows are told apart, so the subitem is reported as 0 wherever the point lies.
    info->iSubItem = 0;
    return info->iItem;
}

LRESULT ListView::onScroll(int dy) {
    // Pixels become whole rows, and the division drops the rest towards zero: with rows of 16, a
    // dy of 40 moves two rows and a dy of -15 none. The max keeps a row height of 0 from dividing
    // by zero.
    setTop(m_top + dy / std::max(m_rowHeight, 1));
    return TRUE;
}

LRESULT ListView::onRedrawItems(int first, int last) {
    // Both ends are included. A first below 0 starts at row 0 and a last past the end stops at the
    // final row, so an empty or reversed range redraws nothing and still answers TRUE.
    for (int i = std::max(first, 0); i <= last && i < m_model.count(); ++i) {
        invalidateRow(i);
    }
    return TRUE;
}

LRESULT ListView::onSetExtendedStyle(DWORD mask, DWORD extendedStyle) {
    DWORD previous = m_extendedStyle;
    // A zero mask means that every bit may change. With old style 5, mask 4 and new style 0 the
    // result is 1; with mask 0 it would be 0.
    DWORD changing = mask ? mask : 0xFFFFFFFFu;
    m_extendedStyle = (m_extendedStyle & ~changing) | (extendedStyle & changing);
    // Only the step from off to on gives the rows their boxes; setting the style again while it is
    // on does not repeat it.
    if (checkBoxes() && !(previous & LVS_EX_CHECKBOXES)) {
        m_model.giveCheckBoxes();
    }
    measure();
    setTop(m_top);
    invalidate();
    return static_cast<LRESULT>(previous);
}

LRESULT ListView::onGetColumnWidth(int index) const {
    return m_model.validColumn(index) ? m_model.column(index).width : 0;
}

LRESULT ListView::onSetColumnWidth(int index, int width) {
    LVCOLUMN column{};
    column.mask = LVCF_WIDTH;
    column.cx = width;
    // The two negative widths are requests, not sizes: autoWidth turns them into pixels before the
    // column is set. Other widths pass through as they came.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        column.cx = autoWidth(index, width == LVSCW_AUTOSIZE_USEHEADER);
    }
    return fromBool(setColumn(index, column));
}

LRESULT ListView::onEditLabel(int index) {
    // Row -1 names no row but ends the edit in progress and throws its text away. Otherwise the
    // answer is what begin() returns for the row, as a window handle.
    if (index == -1) {
        m_labelEdit.end(EditEnd::Discard);
        return 0;
    }
    return reinterpret_cast<LRESULT>(m_labelEdit.begin(index));
}

LRESULT listViewProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return listViews().dispatch(handle, message, wParam, lParam);
}

} // namespace platform::user
