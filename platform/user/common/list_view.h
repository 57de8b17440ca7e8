// The list view control: report view with columns and sub-items, small and state images,
// selection, focus, the selection mark, a vertical scroll and in-place label editing. The control
// ties its model, layout, painter and label editor to a window: it tells the parent of every
// change (asking first where the parent may refuse) and survives a parent that changes or
// destroys the list from inside a notification.
#pragma once

#include <memory>

#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "user/common/list_view_label_edit.h"
#include "user/common/list_view_layout.h"
#include "user/common/list_view_model.h"

namespace platform::user {

enum class Reveal { Whole, PartlyEnough };

class ListView : public std::enable_shared_from_this<ListView> {
  public:
    explicit ListView(HWND handle) : m_handle(handle), m_labelEdit(*this) {}
    // The label editor refers back to its list.
    ListView(const ListView&) = delete;
    ListView& operator=(const ListView&) = delete;

    /// The window procedure's switch: each case hands its message to one handler.
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void destroyed() { m_destroyed = true; }

    // What the label editor uses of the list.
    HWND window() const { return m_handle; }
    bool isDestroyed() const { return m_destroyed; }
    const ListViewModel& model() const { return m_model; }
    ListViewModel& model() { return m_model; }
    /// Where the parts lie now, from the window's size and style as they are.
    ListViewLayout layout() const { return ListViewLayout(m_model, metrics(), m_top); }
    HFONT font() const;
    LRESULT notify(NMHDR& header, UINT code);
    bool ensureVisible(int index, Reveal reveal);
    void invalidateRow(int index);
    LabelEditor& labelEdit() { return m_labelEdit; }

  private:
    DWORD style() const { return static_cast<DWORD>(GetWindowLong(m_handle, GWL_STYLE)); }
    Selection selectionKind() const;
    Sorting sorting() const;
    bool checkBoxes() const { return (m_extendedStyle & LVS_EX_CHECKBOXES) != 0; }

    // The row height follows the font and the images; the rest is read from the window.
    void measure();
    ListViewMetrics metrics() const;

    // Notifications.
    LRESULT notifyItem(UINT code, int index, UINT oldState, UINT newState, UINT changed, POINT point = {});
    void notifyActivate(UINT code, int index, POINT point);

    // Rows and their states.
    int insertItem(const LVITEM& item);
    bool deleteItem(int index);
    bool deleteAllItems();
    bool getItem(LVITEM& item) const;
    bool setItem(const LVITEM& item);
    bool changeState(int index, UINT newState);
    bool runPlan(const std::vector<StateChange>& plan);
    bool setItemState(int index, UINT state, UINT mask);
    void selectOnly(int index);
    bool itemRect(int index, RECT& rect) const;
    int insertColumn(int index, const LVCOLUMN& column);
    bool setColumn(int index, const LVCOLUMN& column);
    bool getColumn(int index, LVCOLUMN& column) const;
    bool deleteColumn(int index);
    int autoWidth(int index, bool useHeader) const;
    int findItem(int start, const LVFINDINFO& find) const;

    // Scrolling.
    void setTop(int top);
    /// Sets the window's vertical bar to the rows: it shows while they do not all fit.
    void syncScrollBar();
    LRESULT onVScroll(WPARAM request);
    void invalidate() { InvalidateRect(m_handle, nullptr, TRUE); }

    // Input.
    void stylusDown(POINT point, bool doubleTap);
    void tapHeader(int column, POINT point);
    void tapRows(POINT point, bool doubleTap);
    void stylusUp();
    void keyDown(UINT key);
    void moveFocusTo(int index);
    void toggleCheck(int index);

    // Message handlers, one per case of the switch.
    LRESULT onCreate();
    LRESULT onSetFont(HFONT font, bool redraw);
    LRESULT onSize();
    LRESULT onFocus(bool gained);
    LRESULT onPaint();
    LRESULT onDestroy();
    LRESULT onSetBkColor(COLORREF colour);
    LRESULT onGetImageList(WPARAM which) const;
    LRESULT onSetImageList(WPARAM which, HIMAGELIST images);
    LRESULT onGetItemState(int index, UINT mask) const;
    LRESULT onGetItemText(int index, LVITEM* item) const;
    LRESULT onSetItemText(int index, const LVITEM* item);
    LRESULT onSetSelectionMark(int index);
    LRESULT onHitTest(LVHITTESTINFO* info) const;
    LRESULT onScroll(int dy);
    LRESULT onRedrawItems(int first, int last);
    LRESULT onSetExtendedStyle(DWORD mask, DWORD style);
    LRESULT onGetColumnWidth(int index) const;
    LRESULT onSetColumnWidth(int index, int width);
    LRESULT onEditLabel(int index);

    HWND m_handle;
    bool m_destroyed = false;
    ListViewModel m_model;
    int m_textHeight = 13;
    int m_rowHeight = 17;
    HIMAGELIST m_normalImages = nullptr;
    HIMAGELIST m_smallImages = nullptr;
    HIMAGELIST m_stateImages = nullptr;
    HFONT m_font = nullptr;
    DWORD m_extendedStyle = 0;
    COLORREF m_background = RGB(255, 255, 255);
    int m_top = 0;
    bool m_hasFocus = false;
    // A tap in progress: the row it went down on, and whether it was the second of a double tap.
    bool m_tracking = false;
    bool m_trackingDouble = false;
    int m_downItem = -1;
    POINT m_downPoint{};
    LabelEditor m_labelEdit;
};

/// The list view of a window, or null when the window has none.
std::shared_ptr<ListView> listViewOf(HWND handle);

} // namespace platform::user
