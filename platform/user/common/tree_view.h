// The tree view control: items under items with buttons, lines, check boxes as state images,
// images from an image list, one selected item, expansion, single expansion and a vertical
// scroll. The control ties its model, layout and painter to a window: it asks the parent before
// a change where the parent may refuse (TVN_SELCHANGING, TVN_ITEMEXPANDING), tells it after,
// and survives a parent that changes or destroys the tree from inside a notification.
#pragma once

#include <memory>

#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "user/common/tree_view_layout.h"
#include "user/common/tree_view_model.h"

namespace platform::user {

/// Who asked for a change, as the notifications tell it (TVC_*).
enum class Cause : UINT { Unknown = TVC_UNKNOWN, Stylus = TVC_BYMOUSE, Keys = TVC_BYKEYBOARD };

class TreeView : public std::enable_shared_from_this<TreeView> {
  public:
    explicit TreeView(HWND handle) : m_handle(handle) {}

    /// The window procedure's switch: each case hands its message to one handler.
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void destroyed() { m_destroyed = true; }

  private:
    DWORD style() const { return static_cast<DWORD>(GetWindowLong(m_handle, GWL_STYLE)); }
    bool checkBoxes() const { return (style() & TVS_CHECKBOXES) != 0; }
    HFONT font() const;
    void measure();
    TreeViewMetrics metrics() const;
    /// Where the parts lie now, from the window's size and style as they are.
    TreeViewLayout layout() const;
    void invalidate() { InvalidateRect(m_handle, nullptr, TRUE); }

    // Notifications.
    LRESULT notify(NMHDR& header, UINT code);
    LRESULT notifyTree(UINT code, UINT action, TreeId oldItem, TreeId newItem);
    TVITEM itemInfo(TreeId id) const;

    // Items.
    HTREEITEM insertItem(const TVINSERTSTRUCT& insert);
    bool deleteItem(HTREEITEM handle);
    bool getItem(TVITEM& item) const;
    bool setItem(const TVITEM& item);
    HTREEITEM nextItem(UINT code, HTREEITEM from) const;
    bool itemRect(bool textOnly, RECT& rect) const;

    // Changes the parent hears of; each false when it was refused or the tree went on the way.
    bool expand(TreeId id, UINT code, Cause cause);
    bool select(TreeId id, Cause cause);
    bool selectAndExpand(TreeId id, Cause cause);
    void toggleCheck(TreeId id);

    // Scrolling.
    void setTop(int top);
    bool ensureVisible(TreeId id);

    // Input.
    void stylusDown(POINT point, bool doubleTap);
    void tapScrollBar(const TreeViewLayout& now, POINT point);
    void stylusMove(POINT point);
    void stylusUp();
    void keyDown(UINT key);

    // Message handlers, one per case of the switch.
    LRESULT onCreate();
    LRESULT onSetFont(HFONT font, bool redraw);
    LRESULT onSize();
    LRESULT onFocus(bool gained);
    LRESULT onPaint();
    LRESULT onSetImageList(WPARAM which, HIMAGELIST images);
    LRESULT onGetImageList(WPARAM which) const;
    LRESULT onSelectItem(UINT code, HTREEITEM item);
    LRESULT onHitTest(TVHITTESTINFO* info) const;
    LRESULT onGetItemState(HTREEITEM item, UINT mask) const;
    LRESULT onSetItemHeight(int height);
    LRESULT onSetIndent(int indent);
    LRESULT onSetColour(COLORREF& slot, COLORREF colour);

    HWND m_handle;
    bool m_destroyed = false;
    TreeViewModel m_model;
    HIMAGELIST m_images = nullptr;
    HIMAGELIST m_stateImages = nullptr;
    HFONT m_font = nullptr;
    int m_textHeight = 13;
    int m_rowHeight = 17;
    int m_chosenRowHeight = 0; // 0: from the font and images
    int m_indent = kTreeIndent;
    COLORREF m_background = CLR_NONE;
    COLORREF m_textColour = CLR_NONE;
    int m_top = 0;
    bool m_hasFocus = false;
    // A tap in progress: the item and part it went down on.
    bool m_tracking = false;
    TreeViewHit m_down;
    // A drag of the scroll bar's thumb: where on the thumb the stylus holds it.
    bool m_dragging = false;
    int m_grab = 0;
};

/// Converts between the API's item handles and the model's ids; TVI_ROOT and null are kNoItem.
HTREEITEM handleOf(TreeId id);
TreeId idOf(HTREEITEM item);

} // namespace platform::user
