// The tree view's items and changes as the parent sees them: every change made through the
// model, the parent asked first where it may refuse and told after, and the tree checked after
// each notification, since a parent may change or destroy it from inside one.
#include "user/common/tree_view.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/gdi.h"
#include "user/common/common_support.h"
#include "user/common/list_view_model.h"
#include "user/common/paint_helpers.h"

namespace platform::user {
namespace {

// What a notification tells of an item: handle, state and param. The text is not included, so a
// parent that wants it has to ask for the item.
constexpr UINT kItemInfo = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;

} // namespace

// A handle is the id itself stored in a pointer's bits, not an address, so it must not be
// dereferenced; idOf(handleOf(5)) is 5.
HTREEITEM handleOf(TreeId id) {
    return id == kNoItem ? nullptr : reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(id));
}

TreeId idOf(HTREEITEM item) {
    auto value = reinterpret_cast<std::uintptr_t>(item);
    // TVI_ROOT and values too large for an id become kNoItem, so a wide value is not cut down to
    // the id of some other item. The result may still name an item that is gone; callers check
    // with valid().
    if (item == TVI_ROOT || value > std::numeric_limits<TreeId>::max()) {
        return kNoItem;
    }
    return static_cast<TreeId>(value);
}

HFONT TreeView::font() const {
    return m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// ---- Metrics ----

void TreeView::measure() {
    HDC dc = GetDC(m_handle);
    HGDIOBJ previous = SelectObject(dc, font());
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(m_handle, dc);
    m_textHeight = std::max<int>(metrics.tmHeight, 1);
    int imageHeight = std::max(imageSize(m_images).cy, imageSize(m_stateImages).cy);
    if (checkBoxes()) {
        imageHeight = std::max(imageHeight, kCheckBoxSize);
    }
    m_rowHeight = m_chosenRowHeight > 0 ? m_chosenRowHeight : std::max(m_textHeight + 3, imageHeight + 1);
}

TreeViewMetrics TreeView::metrics() const {
    DWORD windowStyle = style();
    TreeViewMetrics metrics;
    GetClientRect(m_handle, &metrics.content);
    // With a border the rows get the client area less one pixel on each side: 100 by 80 leaves 1,1
    // to 99,79.
    if (windowStyle & WS_BORDER) {
        RECT& content = metrics.content;
        content = RECT{content.left + 1, content.top + 1, content.right - 1, content.bottom - 1};
    }
    metrics.rowHeight = m_rowHeight;
    metrics.indent = m_indent;
    metrics.buttons = (windowStyle & TVS_HASBUTTONS) != 0;
    metrics.lines = (windowStyle & TVS_HASLINES) != 0;
    metrics.linesAtRoot = (windowStyle & TVS_LINESATROOT) != 0;
    metrics.scrolls = (windowStyle & TVS_NOSCROLL) == 0;
    // A state image list takes precedence over the built-in check boxes; with neither, the column
    // takes no width.
    metrics.stateImageWidth = m_stateImages ? imageSize(m_stateImages).cx : checkBoxes() ? kCheckBoxSize : 0;
    metrics.imageWidth = imageSize(m_images).cx;
    return metrics;
}

TreeViewLayout TreeView::layout() const {
    HWND window = m_handle;
    HFONT textFont = font();
    // The window and font are captured by value, so the function handed to the layout does not
    // refer to locals that end with this call.
    auto measureText = [window, textFont](std::u16string_view text) {
        HDC dc = GetDC(window);
        HGDIOBJ previous = SelectObject(dc, textFont);
        SIZE size{};
        GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
        SelectObject(dc, previous);
        ReleaseDC(window, dc);
        return static_cast<int>(size.cx);
    };
    return TreeViewLayout(m_model, metrics(), m_top, measureText);
}

// ---- Notifications ----

LRESULT TreeView::notify(NMHDR& header, UINT code) {
    header.hwndFrom = m_handle;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_handle));
    header.code = code;
    HWND parent = GetParent(m_handle);
    // With no parent the answer is 0, which expand and select read as consent.
    if (!parent) {
        return 0;
    }
    return SendMessage(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// For kNoItem, or an item deleted in the meantime, the result is all zeros with an empty mask, so
// a notification can be built without checking both items first.
TVITEM TreeView::itemInfo(TreeId id) const {
    TVITEM item{};
    if (m_model.valid(id)) {
        item.mask = kItemInfo;
        item.hItem = handleOf(id);
        item.state = m_model.node(id).state;
        item.lParam = m_model.node(id).param;
    }
    return item;
}

// The structure lives on this stack frame. SendMessage returns only after the parent has handled
// it, so the parent may read it during the call but must not keep the pointer.
LRESULT TreeView::notifyTree(UINT code, UINT action, TreeId oldItem, TreeId newItem) {
    NMTREEVIEW info{};
    info.action = action;
    info.itemOld = itemInfo(oldItem);
    info.itemNew = itemInfo(newItem);
    return notify(info.hdr, code);
}

// ---- Items ----

HTREEITEM TreeView::insertItem(const TVINSERTSTRUCT& insert) {
    TreeId parent = idOf(insert.hParent);
    // kNoItem is a valid parent, meaning the top level; only a handle to an item that no longer
    // exists is refused.
    if (parent != kNoItem && !m_model.valid(parent)) {
        return nullptr;
    }
    // A value that is none of the special ones below is taken as the handle of the sibling to
    // insert after.
    InsertPlace place = InsertPlace::After;
    if (insert.hInsertAfter == TVI_FIRST) {
        place = InsertPlace::First;
    } else if (insert.hInsertAfter == TVI_SORT) {
        place = InsertPlace::Sorted;
    } else if (insert.hInsertAfter == TVI_LAST || insert.hInsertAfter == TVI_ROOT || !insert.hInsertAfter) {
        place = InsertPlace::Last;
    }
    const TVITEM& source = insert.item;
    TreeNode node;
    if (source.mask & TVIF_TEXT) {
        node.text = std::u16string(textView(source.pszText));
    }
    if (source.mask & TVIF_IMAGE) {
        node.image = source.iImage;
    }
    if (source.mask & TVIF_SELECTEDIMAGE) {
        node.selectedImage = source.iSelectedImage;
    }
    if (source.mask & TVIF_PARAM) {
        node.param = source.lParam;
    }
    if (source.mask & TVIF_STATE) {
        node.state = source.state & source.stateMask;
    }
    if (source.mask & TVIF_CHILDREN) {
        // Marks the count as given by the application, which lets an item claim children before
        // they have been inserted.
        node.childrenSet = true;
        node.childrenCount = source.cChildren;
    }
    // State image 0 means no box at all, so a new item gets image 1, which is 0x1000 in the state.
    // An index given by the caller is kept.
    if (checkBoxes() && (node.state & TVIS_STATEIMAGEMASK) == 0) {
        node.state |= INDEXTOSTATEIMAGEMASK(1);
    }
    TreeId id = m_model.insert(parent, place, idOf(insert.hInsertAfter), std::move(node));
    if (id != kNoItem) {
        invalidate();
    }
    return handleOf(id);
}

// Deletes one branch, or the whole tree for TVI_ROOT or null. The ids are collected first, then
// the parent is told of each, and only then does the model change.
bool TreeView::deleteItem(HTREEITEM handle) {
    TreeId id = idOf(handle);
    bool all = id == kNoItem;
    if (!all && !m_model.valid(id)) {
        return false;
    }
    std::vector<TreeId> doomed = all ? std::vector<TreeId>() : m_model.branch(id);
    if (all) {
        for (TreeId root : m_model.children(kNoItem)) {
            std::vector<TreeId> branch = m_model.branch(root);
            doomed.insert(doomed.end(), branch.begin(), branch.end());
        }
    }
    // Each item is told of while it is still there to be read.
    for (TreeId each : doomed) {
        // The parent may delete other items while it is being told of one, so each id is checked
        // again just before its turn.
        if (m_model.valid(each)) {
            notifyTree(TVN_DELETEITEM, 0, each, kNoItem);
            // Once the window is destroyed, nothing more may be done with it, so the work stops
            // here.
            if (m_destroyed) {
                return false;
            }
        }
    }
    if (all) {
        m_model.clear();
    } else if (m_model.valid(id)) {
        m_model.erase(id);
    }
    // Fewer rows may leave the scroll position past the end; setTop clamps it.
    setTop(m_top);
    invalidate();
    return true;
}

// Fills only the fields named in the mask and leaves the others as the caller had them. State bits
// outside stateMask come back as 0.
bool TreeView::getItem(TVITEM& item) const {
    TreeId id = idOf(item.hItem);
    if (!m_model.valid(id)) {
        return false;
    }
    const TreeNode& node = m_model.node(id);
    if (item.mask & TVIF_TEXT) {
        copyOut(node.text, item.pszText, item.cchTextMax);
    }
    if (item.mask & TVIF_IMAGE) {
        item.iImage = node.image;
    }
    if (item.mask & TVIF_SELECTEDIMAGE) {
        item.iSelectedImage = node.selectedImage;
    }
    if (item.mask & TVIF_PARAM) {
        item.lParam = node.param;
    }
    if (item.mask & TVIF_STATE) {
        item.state = node.state & item.stateMask;
    }
    if (item.mask & TVIF_CHILDREN) {
        item.cChildren = m_model.childrenCount(id);
    }
    return true;
}

bool TreeView::setItem(const TVITEM& item) {
    TreeId id = idOf(item.hItem);
    if (!m_model.valid(id)) {
        return false;
    }
    TreeNode& node = m_model.node(id);
    if (item.mask & TVIF_TEXT) {
        node.text = std::u16string(textView(item.pszText));
    }
    if (item.mask & TVIF_IMAGE) {
        node.image = item.iImage;
    }
    if (item.mask & TVIF_SELECTEDIMAGE) {
        node.selectedImage = item.iSelectedImage;
    }
    if (item.mask & TVIF_PARAM) {
        node.param = item.lParam;
    }
    if (item.mask & TVIF_STATE) {
        // The selection moves only with the caret.
        UINT mask = item.stateMask & ~TVIS_SELECTED;
        // Replaces only the bits in the mask. State 0x1020 with mask 0xF000 and new state 0x2000
        // becomes 0x2020: the state image changes and the expanded bit stays.
        node.state = (node.state & ~mask) | (item.state & mask);
    }
    if (item.mask & TVIF_CHILDREN) {
        node.childrenSet = true;
        node.childrenCount = item.cChildren;
    }
    // The new state may include TVIS_EXPANDED, which changes the number of rows without going
    // through expand, so the scroll position is clamped again.
    setTop(m_top);
    invalidate();
    return true;
}

HTREEITEM TreeView::nextItem(UINT code, HTREEITEM from) const {
    TreeId id = idOf(from);
    switch (code) {
    case TVGN_ROOT:
        return handleOf(m_model.firstChild(kNoItem));
    case TVGN_NEXT:
        return handleOf(m_model.nextSibling(id));
    case TVGN_PREVIOUS:
        return handleOf(m_model.previousSibling(id));
    case TVGN_PARENT:
        return handleOf(m_model.parentOf(id));
    case TVGN_CHILD:
        // kNoItem asks for the first top-level item; a stale handle must get null instead.
        return id == kNoItem || m_model.valid(id) ? handleOf(m_model.firstChild(id)) : nullptr;
    case TVGN_CARET:
        return handleOf(m_model.caret());
    case TVGN_FIRSTVISIBLE: {
        std::vector<TreeId> rows = m_model.rows();
        return m_top < static_cast<int>(rows.size()) ? handleOf(rows[static_cast<std::size_t>(m_top)])
                                                     : nullptr;
    }
    case TVGN_LASTVISIBLE: {
        std::vector<TreeId> rows = m_model.rows();
        // The last row of the expanded tree, even when it is scrolled out of the window.
        return rows.empty() ? nullptr : handleOf(rows.back());
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        std::vector<TreeId> rows = m_model.rows();
        auto found = std::find(rows.begin(), rows.end(), id);
        if (id == kNoItem || found == rows.end()) {
            return nullptr;
        }
        if (code == TVGN_NEXTVISIBLE) {
            return found + 1 == rows.end() ? nullptr : handleOf(*(found + 1));
        }
        return found == rows.begin() ? nullptr : handleOf(*(found - 1));
    }
    default:
        return nullptr;
    }
}

// The item comes in the rectangle's first bytes, as the platform's callers pass it.
bool TreeView::itemRect(bool textOnly, RECT& rect) const {
    std::uintptr_t raw = 0;
    static_assert(sizeof(RECT) >= sizeof(raw));
    std::memcpy(&raw, &rect, sizeof(raw));
    TreeId id = idOf(reinterpret_cast<HTREEITEM>(raw));
    // An item under a collapsed parent has no row, and so no rectangle.
    if (!m_model.shown(id)) {
        return false;
    }
    TreeRowLayout row = layout().row(id);
    rect = textOnly ? row.label : row.bounds;
    return true;
}

// ---- Changes ----

bool TreeView::expand(TreeId id, UINT code, Cause cause) {
    if (!m_model.valid(id)) {
        return false;
    }
    // The low two bits hold the action: 1 collapses, 2 expands and 3 toggles. The mask strips
    // flags such as TVE_COLLAPSERESET.
    UINT action = code & TVE_TOGGLE;
    if (action == TVE_TOGGLE) {
        action = m_model.expanded(id) ? TVE_COLLAPSE : TVE_EXPAND;
    }
    if (action == 0) {
        return false;
    }
    bool expanding = action == TVE_EXPAND;
    // An item already in the wanted state counts as success without a notification. A collapse
    // with reset goes on even if the item is closed, since its children still have to be deleted.
    if (expanding == m_model.expanded(id) && !(code & TVE_COLLAPSERESET)) {
        return true;
    }
    // By message, an item that was expanded once changes without a word to the parent.
    bool tell = cause != Cause::Unknown || (m_model.node(id).state & TVIS_EXPANDEDONCE) == 0;
    if (tell &&
        (notifyTree(TVN_ITEMEXPANDING, action, kNoItem, id) != 0 || m_destroyed || !m_model.valid(id))) {
        return false;
    }
    // Taken only after TVN_ITEMEXPANDING, as a parent that adds or removes items there could leave
    // an earlier reference dangling.
    TreeNode& node = m_model.node(id);
    if (expanding) {
        node.state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        node.state &= ~TVIS_EXPANDED;
        if (code & TVE_COLLAPSERESET) {
            // Forgetting the first expansion makes the next one by message notify the parent
            // again, so it can refill the children removed below.
            node.state &= ~TVIS_EXPANDEDONCE;
        }
    }
    // A selection hidden by the collapse moves up to the collapsed item.
    if (!expanding && m_model.isAncestor(id, m_model.caret())) {
        if (!select(id, cause) || !m_model.valid(id)) {
            return false;
        }
    }
    if (!expanding && (code & TVE_COLLAPSERESET)) {
        // Loops over a copy, because deleteItem changes the node's own list of children.
        for (TreeId child : std::vector<TreeId>(m_model.node(id).children)) {
            deleteItem(handleOf(child));
            if (m_destroyed || !m_model.valid(id)) {
                return false;
            }
        }
    }
    setTop(m_top);
    invalidate();
    if (tell) {
        notifyTree(TVN_ITEMEXPANDED, action, kNoItem, id);
    }
    return !m_destroyed;
}

// Moves the selection, or clears it for kNoItem. Choosing the current item again succeeds without
// notifications. Any nonzero answer to TVN_SELCHANGING refuses the change, and the new item must
// also have survived that call.
bool TreeView::select(TreeId id, Cause cause) {
    TreeId old = m_model.caret();
    if (id == old) {
        return true;
    }
    if (notifyTree(TVN_SELCHANGING, static_cast<UINT>(cause), old, id) != 0 || m_destroyed ||
        (id != kNoItem && !m_model.valid(id))) {
        return false;
    }
    m_model.setCaret(id);
    invalidate();
    notifyTree(TVN_SELCHANGED, static_cast<UINT>(cause), old, id);
    if (m_destroyed) {
        return false;
    }
    if (id != kNoItem) {
        // The parent may have deleted the item during TVN_SELCHANGED; ensureVisible checks for
        // that and then does nothing.
        ensureVisible(id);
    }
    return !m_destroyed;
}

// A selection by the user: with TVS_SINGLEEXPAND the new item opens and the old one closes,
// unless it holds the new one; a tap on the selected item opens or closes it.
bool TreeView::selectAndExpand(TreeId id, Cause cause) {
    bool single = (style() & TVS_SINGLEEXPAND) != 0;
    TreeId old = m_model.caret();
    if (single && id == old) {
        return expand(id, TVE_TOGGLE, cause);
    }
    if (!select(id, cause) || !single) {
        return !m_destroyed;
    }
    // The old item may have been deleted during the notifications. If it is an ancestor of the new
    // one it stays open, since closing it would hide the new selection.
    if (m_model.valid(old) && old != id && !m_model.isAncestor(old, id) && m_model.expanded(old)) {
        if (!expand(old, TVE_COLLAPSE, cause)) {
            return false;
        }
    }
    // Checked afresh, because closing the old item notified the parent too.
    if (m_model.valid(id) && m_model.childrenCount(id) > 0 && !m_model.expanded(id)) {
        return expand(id, TVE_EXPAND, cause);
    }
    return true;
}

void TreeView::toggleCheck(TreeId id) {
    if (!m_model.valid(id)) {
        return;
    }
    TreeNode& node = m_model.node(id);
    // An item whose state image is 0 has no box to toggle.
    if ((node.state & TVIS_STATEIMAGEMASK) == 0) {
        return;
    }
    node.state = (node.state & ~TVIS_STATEIMAGEMASK) | toggledCheck(node.state);
    invalidate();
}

// ---- Scrolling ----

void TreeView::setTop(int top) {
    int clamped = layout().clampTop(top);
    if (clamped != m_top) {
        m_top = clamped;
        invalidate();
    }
}

bool TreeView::ensureVisible(TreeId id) {
    if (!m_model.valid(id)) {
        return false;
    }
    std::vector<TreeId> closed;
    for (TreeId up = m_model.parentOf(id); up != kNoItem; up = m_model.parentOf(up)) {
        if (!m_model.expanded(up)) {
            // Inserting at the front puts the outermost ancestor first: for C under B under A the
            // walk meets B, then A, and the list is A, B. Opening then runs from the top down.
            closed.insert(closed.begin(), up);
        }
    }
    for (TreeId each : closed) {
        // The parent may refuse an expansion or delete the item during it, and either ends the
        // attempt. Ancestors opened before that stay open.
        if (!expand(each, TVE_EXPAND, Cause::Unknown) || !m_model.valid(id)) {
            return false;
        }
    }
    // Taken after the expansions, because they add rows and shift the item's row number.
    TreeViewLayout now = layout();
    setTop(now.topShowing(now.rowOf(id)));
    return true;
}

} // namespace platform::user
