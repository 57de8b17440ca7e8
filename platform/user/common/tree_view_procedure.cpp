// The tree view's window procedure: one switch whose cases unpack a message and hand it to one
// handler, and the handlers that have no other home.
#include "kernel/machine_context.h"
#include "platform/gdi.h"
#include "user/common/common_controls_registry.h"
#include "user/common/common_support.h"
#include "user/common/control_table.h"
#include "user/common/tree_view.h"
#include "user/common/tree_view_paint.h"
#include "user/paint_scope.h"

namespace platform::user {
namespace {

// The table hangs on the current machine context, so each context has tree views of its own.
ControlTable<TreeView>& treeViews() {
    return kernel::currentContext().attachment<ControlTable<TreeView>>();
}

// A plain cast: whether the handle names a living item is left to the code that receives it.
HTREEITEM itemOf(LPARAM lParam) {
    return reinterpret_cast<HTREEITEM>(lParam);
}

} // namespace

// The cast to TVITEM is made for every message but is followed only in the two cases that carry
// one, after a null test. Elsewhere lParam may be a point, a handle or a colour.
LRESULT TreeView::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    auto* item = reinterpret_cast<TVITEM*>(lParam);
    switch (message) {
    case WM_CREATE:
        return onCreate();
    case WM_GETDLGCODE:
        // Inside a dialog this makes the arrow keys reach keyDown instead of moving the focus
        // between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        return onSetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SIZE:
    case WM_STYLECHANGED:
        return onSize();
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return onFocus(message == WM_SETFOCUS);
    case WM_LBUTTONDOWN:
    // The second press of a double tap arrives as this message in place of a button down, so both
    // go to one handler with a flag.
    case WM_LBUTTONDBLCLK:
        stylusDown(pointOf(lParam), message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        stylusMove(pointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        stylusUp();
        return 0;
    case WM_KEYDOWN:
        keyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, since paint fills the whole client area itself; erasing
        // here as well would flicker.
        return 1;
    case WM_PAINT:
        return onPaint();

    case TVM_INSERTITEM:
        return lParam ? reinterpret_cast<LRESULT>(insertItem(*reinterpret_cast<TVINSERTSTRUCT*>(lParam))) : 0;
    case TVM_DELETEITEM:
        return fromBool(deleteItem(itemOf(lParam)));
    case TVM_EXPAND:
        // Requests sent by message are marked Unknown, to tell them from those of the stylus and
        // the keys.
        return fromBool(expand(idOf(itemOf(lParam)), static_cast<UINT>(wParam), Cause::Unknown));
    case TVM_GETITEMRECT:
        return fromBool(lParam && itemRect(wParam != 0, *reinterpret_cast<RECT*>(lParam)));
    case TVM_GETCOUNT:
        return m_model.count();
    case TVM_GETINDENT:
        return m_indent;
    case TVM_SETINDENT:
        return onSetIndent(static_cast<int>(wParam));
    case TVM_GETIMAGELIST:
        return onGetImageList(wParam);
    case TVM_SETIMAGELIST:
        return onSetImageList(wParam, reinterpret_cast<HIMAGELIST>(lParam));
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(nextItem(static_cast<UINT>(wParam), itemOf(lParam)));
    case TVM_SELECTITEM:
        return onSelectItem(static_cast<UINT>(wParam), itemOf(lParam));
    case TVM_GETITEM:
        return fromBool(item && getItem(*item));
    case TVM_SETITEM:
        return fromBool(item && setItem(*item));
    case TVM_GETITEMSTATE:
        // Here the item travels in wParam and the mask in lParam, unlike the other item messages.
        return onGetItemState(reinterpret_cast<HTREEITEM>(wParam), static_cast<UINT>(lParam));
    case TVM_GETVISIBLECOUNT:
        return layout().perPage();
    case TVM_HITTEST:
        return onHitTest(reinterpret_cast<TVHITTESTINFO*>(lParam));
    case TVM_ENSUREVISIBLE:
        return fromBool(ensureVisible(idOf(itemOf(lParam))));
    case TVM_GETITEMHEIGHT:
        return m_rowHeight;
    case TVM_SETITEMHEIGHT:
        // The cast to a signed short keeps -1 negative: a low word of 0xFFFF becomes -1, which
        // onSetItemHeight takes as no chosen height.
        return onSetItemHeight(static_cast<SHORT>(LOWORD(wParam)));
    case TVM_SETBKCOLOR:
        return onSetColour(m_background, static_cast<COLORREF>(lParam));
    case TVM_GETBKCOLOR:
        // A colour that was not chosen reads back as -1, not as the system colour that onPaint
        // puts in its place.
        return static_cast<LRESULT>(m_background == CLR_NONE ? static_cast<COLORREF>(-1) : m_background);
    case TVM_SETTEXTCOLOR:
        return onSetColour(m_textColour, static_cast<COLORREF>(lParam));
    case TVM_GETTEXTCOLOR:
        return static_cast<LRESULT>(m_textColour == CLR_NONE ? static_cast<COLORREF>(-1) : m_textColour);
    default:
        return DefWindowProc(m_handle, message, wParam, lParam);
    }
}

LRESULT TreeView::onCreate() {
    measure();
    return 0;
}

LRESULT TreeView::onSetFont(HFONT font, bool redraw) {
    m_font = font;
    measure();
    // A different font can change how many rows fit, so the top row is set again, after measure.
    setTop(m_top);
    if (redraw) {
        invalidate();
    }
    return 0;
}

LRESULT TreeView::onSize() {
    // A new size or style can add or remove room for rows, so the current top row goes through
    // setTop again before the repaint.
    setTop(m_top);
    invalidate();
    return 0;
}

// The repaint is needed because the highlight depends on the focus. The parent is told last, since
// it may destroy the control while handling the notification, and nothing here touches a member
// afterwards.
LRESULT TreeView::onFocus(bool gained) {
    m_hasFocus = gained;
    invalidate();
    NMHDR header{};
    notify(header, gained ? NM_SETFOCUS : NM_KILLFOCUS);
    return 0;
}

LRESULT TreeView::onPaint() {
    PaintScope scope(m_handle);
    DWORD windowStyle = style();
    TreeViewLook look;
    GetClientRect(m_handle, &look.client);
    look.font = font();
    // Unset colours are looked up at each paint, so a changed system colour shows at the next one.
    look.background = m_background == CLR_NONE ? GetSysColor(COLOR_WINDOW) : m_background;
    look.text = m_textColour == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : m_textColour;
    look.border = (windowStyle & WS_BORDER) != 0;
    look.showSelection = m_hasFocus || (windowStyle & TVS_SHOWSELALWAYS) != 0;
    look.checkBoxes = checkBoxes();
    look.images = m_images;
    look.stateImages = m_stateImages;
    // The painter keeps references to this layout and to look, so both are locals that outlive it.
    TreeViewLayout now = layout();
    TreeViewPainter(m_model, now, look, scope.dc()).paint();
    return 0;
}

LRESULT TreeView::onSetImageList(WPARAM which, HIMAGELIST images) {
    // An unknown kind selects no slot, and the call then changes nothing and returns 0.
    HIMAGELIST* slot = which == TVSIL_NORMAL ? &m_images : which == TVSIL_STATE ? &m_stateImages : nullptr;
    if (!slot) {
        return 0;
    }
    // The old list is handed back, not destroyed, so it remains the caller's to deal with.
    HIMAGELIST previous = *slot;
    *slot = images;
    measure();
    setTop(m_top);
    invalidate();
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT TreeView::onGetImageList(WPARAM which) const {
    return reinterpret_cast<LRESULT>(which == TVSIL_NORMAL  ? m_images
                                     : which == TVSIL_STATE ? m_stateImages
                                                            : nullptr);
}

LRESULT TreeView::onSelectItem(UINT code, HTREEITEM item) {
    TreeId id = idOf(item);
    // A null item passes, because for the caret it means select nothing; a handle to a deleted
    // item is refused for every code.
    if (id != kNoItem && !m_model.valid(id)) {
        return FALSE;
    }
    switch (code) {
    case TVGN_CARET:
        return fromBool(select(id, Cause::Unknown));
    case TVGN_FIRSTVISIBLE:
        if (id == kNoItem || !ensureVisible(id)) {
            return FALSE;
        }
        // The layout is built after ensureVisible, because opening ancestors changes the rows: an
        // index from an earlier layout could name another item.
        setTop(layout().rowOf(id));
        return TRUE;
    case TVGN_DROPHILITE:
        // Dragging is not offered, so there is never a drop target to show.
        return TRUE;
    default:
        return FALSE;
    }
}

// A miss still fills in the flags, which say on which side the point fell; the item is then the
// handle for none.
LRESULT TreeView::onHitTest(TVHITTESTINFO* info) const {
    if (!info) {
        return 0;
    }
    TreeViewHit hit = layout().hitTest(info->pt);
    info->flags = hit.flags;
    info->hItem = handleOf(hit.item);
    return reinterpret_cast<LRESULT>(info->hItem);
}

LRESULT TreeView::onGetItemState(HTREEITEM item, UINT mask) const {
    TreeId id = idOf(item);
    return m_model.valid(id) ? static_cast<LRESULT>(m_model.node(id).state & mask) : 0;
}

LRESULT TreeView::onSetItemHeight(int height) {
    // Read before measure, so the answer is the height in use until now. Zero or a negative height
    // is stored as 0.
    int previous = m_rowHeight;
    m_chosenRowHeight = height > 0 ? height : 0;
    measure();
    setTop(m_top);
    invalidate();
    return previous;
}

LRESULT TreeView::onSetIndent(int indent) {
    // The smallest indent is 11: with a button of 9, paintButton then starts the box one pixel
    // into its column. A smaller or negative request is raised to that.
    m_indent = std::max(indent, kTreeButtonSize + 2);
    invalidate();
    return 0;
}

// The slot is the member for the background or the text colour, so one handler serves both; the
// old value is copied before it is overwritten.
LRESULT TreeView::onSetColour(COLORREF& slot, COLORREF colour) {
    COLORREF previous = slot;
    slot = colour;
    invalidate();
    return static_cast<LRESULT>(previous == CLR_NONE ? static_cast<COLORREF>(-1) : previous);
}

// The entry point for each tree view window: the table takes the handle and passes the message on.
LRESULT treeViewProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return treeViews().dispatch(handle, message, wParam, lParam);
}

} // namespace platform::user
