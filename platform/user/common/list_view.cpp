// The list view control: report view with columns and sub-items, small and state images,
// selection, focus, the selection mark, a vertical scroll and in-place label editing.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/machine_context.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/host/utf.h"
#include "user/common/common_controls_registry.h"
#include "user/common/control_table.h"
#include "user/paint_scope.h"

namespace platform::user {
namespace {

constexpr UINT kVkPrior = 0x21;
constexpr UINT kVkNext = 0x22;
constexpr UINT kVkEnd = 0x23;
constexpr UINT kVkHome = 0x24;
constexpr int kScrollBarWidth = 13;
constexpr int kCheckBoxSize = 13;
constexpr int kLabelPadding = 2;
constexpr UINT kSelectionBits = LVIS_SELECTED | LVIS_FOCUSED;

std::u16string_view textView(LPCWSTR text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

/// Copies text into a caller's buffer of maxCount characters, always terminated; returns the
/// number of characters copied.
int copyOut(std::u16string_view text, LPWSTR out, int maxCount) {
    if (!out || maxCount <= 0) {
        return 0;
    }
    int count = std::min(static_cast<int>(text.size()), maxCount - 1);
    std::copy_n(text.begin(), count, out);
    out[count] = 0;
    return count;
}

/// A pen selected into a device context for the lifetime of the object.
class ScopedPen {
  public:
    ScopedPen(HDC dc, COLORREF color) : m_dc(dc), m_pen(CreatePen(PS_SOLID, 1, color)) {
        m_previous = SelectObject(m_dc, m_pen);
    }
    ~ScopedPen() {
        SelectObject(m_dc, m_previous);
        DeleteObject(m_pen);
    }
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;

  private:
    HDC m_dc;
    HPEN m_pen;
    HGDIOBJ m_previous = nullptr;
};

void line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void fill(HDC dc, const RECT& rect, int colorIndex) {
    FillRect(dc, &rect, GetSysColorBrush(colorIndex));
}

struct Column {
    int width = 0;
    int format = LVCFMT_LEFT;
    std::u16string text;
};

/// Takes into a column the fields that an LVCOLUMN's mask names.
void applyColumnFields(Column& column, const LVCOLUMN& source) {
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

struct Item {
    std::vector<std::u16string> texts; // by sub-item; column 0 is the label
    int image = 0;
    LPARAM param = 0;
    UINT state = 0;
    int indent = 0;

    const std::u16string& text(int subItem) const {
        static const std::u16string empty;
        return subItem >= 0 && subItem < static_cast<int>(texts.size())
                   ? texts[static_cast<std::size_t>(subItem)]
                   : empty;
    }
    void setText(int subItem, std::u16string_view value) {
        if (subItem < 0) {
            return;
        }
        if (subItem >= static_cast<int>(texts.size())) {
            texts.resize(static_cast<std::size_t>(subItem) + 1);
        }
        texts[static_cast<std::size_t>(subItem)] = std::u16string(value);
    }
};

/// Where the parts of one row lie, in client coordinates.
struct RowLayout {
    RECT bounds{};
    RECT stateIcon{};
    RECT icon{};
    RECT label{};
};

class ListView : public std::enable_shared_from_this<ListView> {
  public:
    explicit ListView(HWND handle) : m_handle(handle) {}

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT editProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
    void destroyed() { m_destroyed = true; }

  private:
    DWORD style() const { return static_cast<DWORD>(GetWindowLong(m_handle, GWL_STYLE)); }
    bool report() const { return (style() & LVS_TYPEMASK) == LVS_REPORT; }
    bool singleSelection() const { return (style() & LVS_SINGLESEL) != 0; }
    int count() const { return static_cast<int>(m_items.size()); }
    bool valid(int index) const { return index >= 0 && index < count(); }
    bool hasStateImages() const { return m_stateImages || (m_extendedStyle & LVS_EX_CHECKBOXES); }

    // Layout.
    void measure();
    RECT contentRect() const;
    int headerHeight() const;
    RECT rowsRect() const;
    int perPage() const;
    bool needsScrollBar() const;
    int labelColumnWidth() const;
    int totalColumnsWidth() const;
    RowLayout rowLayout(int index) const;
    int hitTest(POINT point, UINT& flags) const;
    int headerColumnAt(POINT point) const;

    // Notifications.
    LRESULT notify(NMHDR& header, UINT code);
    LRESULT notifyItem(UINT code, int index, UINT oldState, UINT newState, UINT changed, POINT point = {});
    void notifyActivate(UINT code, int index, POINT point);

    // Items.
    int insertItem(const LVITEM& item);
    bool deleteItem(int index);
    bool deleteAllItems();
    bool getItem(LVITEM& item) const;
    bool setItem(const LVITEM& item);
    bool changeState(int index, UINT newState);
    bool setItemState(int index, UINT state, UINT mask);
    void selectOnly(int index);
    int nextItem(int start, UINT flags) const;
    int findItem(int start, const LVFINDINFO& find) const;
    bool itemRect(int index, RECT& rect) const;
    int insertColumn(int index, const LVCOLUMN& column);
    bool setColumn(int index, const LVCOLUMN& column);
    bool getColumn(int index, LVCOLUMN& column) const;
    bool deleteColumn(int index);
    int autoWidth(int index, bool useHeader) const;

    // Scrolling.
    int maxTop() const;
    void setTop(int top);
    bool ensureVisible(int index, bool partialOk);
    void invalidateRow(int index);
    void invalidate() { InvalidateRect(m_handle, nullptr, TRUE); }

    // Input.
    void stylusDown(POINT point, bool doubleTap);
    void stylusUp(POINT point);
    void keyDown(UINT key);
    void moveFocusTo(int index);

    // Label editing.
    HWND beginEdit(int index);
    void endEdit(bool keepText);

    // Painting.
    void paint(HDC dc);
    void paintHeader(HDC dc, const RECT& content);
    void paintRow(HDC dc, int index);
    void paintStateImage(HDC dc, const RECT& rect, UINT state);
    void paintScrollBar(HDC dc);
    HFONT font() const { return m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

    HWND m_handle;
    bool m_destroyed = false;
    std::vector<Column> m_columns;
    std::vector<Item> m_items;
    HIMAGELIST m_normalImages = nullptr;
    HIMAGELIST m_smallImages = nullptr;
    HIMAGELIST m_stateImages = nullptr;
    HFONT m_font = nullptr;
    DWORD m_extendedStyle = 0;
    COLORREF m_background = RGB(255, 255, 255);
    int m_textHeight = 13;
    int m_rowHeight = 17;
    int m_top = 0;
    int m_selectionMark = -1;
    bool m_hasFocus = false;
    // A tap in progress: the row it went down on, and whether it was the second of a double tap.
    bool m_tracking = false;
    bool m_trackingDouble = false;
    int m_downItem = -1;
    POINT m_downPoint{};
    // The in-place label editor.
    HWND m_edit = nullptr;
    int m_editItem = -1;
    WNDPROC m_editOriginal = nullptr;
    bool m_endingEdit = false;
};

ControlTable<ListView>& listViews() {
    return kernel::currentContext().attachment<ControlTable<ListView>>();
}

std::shared_ptr<ListView> listViewOf(HWND handle) {
    return listViews().find(handle);
}

LRESULT labelEditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ListView> list = listViewOf(GetParent(edit));
    if (!list) {
        return DefWindowProc(edit, message, wParam, lParam);
    }
    return list->editProcedure(edit, message, wParam, lParam);
}

// ---- Layout ----

void ListView::measure() {
    HDC dc = GetDC(m_handle);
    HGDIOBJ previous = SelectObject(dc, font());
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(m_handle, dc);
    m_textHeight = std::max<int>(metrics.tmHeight, 1);
    int imageHeight = 0;
    int width = 0;
    int height = 0;
    if (m_smallImages && ImageList_GetIconSize(m_smallImages, &width, &height)) {
        imageHeight = std::max(imageHeight, height);
    }
    if (m_stateImages && ImageList_GetIconSize(m_stateImages, &width, &height)) {
        imageHeight = std::max(imageHeight, height);
    } else if (m_extendedStyle & LVS_EX_CHECKBOXES) {
        imageHeight = std::max(imageHeight, kCheckBoxSize);
    }
    m_rowHeight = std::max(m_textHeight + 2, imageHeight + 1);
}

RECT ListView::contentRect() const {
    RECT rect{};
    GetClientRect(m_handle, &rect);
    if (style() & WS_BORDER) {
        rect = RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    }
    return rect;
}

int ListView::headerHeight() const {
    return report() && (style() & LVS_NOCOLUMNHEADER) == 0 ? m_textHeight + 4 : 0;
}

RECT ListView::rowsRect() const {
    RECT rect = contentRect();
    rect.top += headerHeight();
    if (needsScrollBar()) {
        rect.right -= kScrollBarWidth;
    }
    return rect;
}

int ListView::perPage() const {
    RECT content = contentRect();
    int height = content.bottom - content.top - headerHeight();
    return std::max(height / std::max(m_rowHeight, 1), 0);
}

bool ListView::needsScrollBar() const {
    return (style() & LVS_NOSCROLL) == 0 && count() > perPage();
}

int ListView::labelColumnWidth() const {
    if (!report()) {
        // FIXME: icon, small icon and list views draw as one column across the control.
        RECT content = contentRect();
        return content.right - content.left - (needsScrollBar() ? kScrollBarWidth : 0);
    }
    return m_columns.empty() ? 0 : m_columns.front().width;
}

int ListView::totalColumnsWidth() const {
    if (!report()) {
        return labelColumnWidth();
    }
    int total = 0;
    for (const Column& column : m_columns) {
        total += column.width;
    }
    return total;
}

RowLayout ListView::rowLayout(int index) const {
    RECT rows = rowsRect();
    RowLayout layout;
    int top = rows.top + (index - m_top) * m_rowHeight;
    int left = rows.left;
    layout.bounds = RECT{left, top, left + totalColumnsWidth(), top + m_rowHeight};
    int x = left + kLabelPadding;
    int right = left + labelColumnWidth();
    auto place = [&](int width) {
        RECT rect{x, top, std::min(x + width, right), top + m_rowHeight};
        rect.right = std::max(rect.right, rect.left);
        x = rect.right;
        return rect;
    };
    int width = 0;
    int height = 0;
    if (m_stateImages && ImageList_GetIconSize(m_stateImages, &width, &height)) {
        layout.stateIcon = place(width);
    } else if (m_extendedStyle & LVS_EX_CHECKBOXES) {
        layout.stateIcon = place(kCheckBoxSize);
    } else {
        layout.stateIcon = RECT{x, top, x, top + m_rowHeight};
    }
    if (m_smallImages && ImageList_GetIconSize(m_smallImages, &width, &height)) {
        layout.icon = place(width);
    } else {
        layout.icon = RECT{x, top, x, top + m_rowHeight};
    }
    layout.label = RECT{std::min(x + kLabelPadding, right), top, right, top + m_rowHeight};
    return layout;
}

bool contains(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

int ListView::hitTest(POINT point, UINT& flags) const {
    flags = LVHT_NOWHERE;
    RECT rows = rowsRect();
    if (!contains(rows, point)) {
        return -1;
    }
    int index = m_top + (point.y - rows.top) / std::max(m_rowHeight, 1);
    if (!valid(index)) {
        return -1;
    }
    RowLayout layout = rowLayout(index);
    if (contains(layout.stateIcon, point) && hasStateImages()) {
        flags = LVHT_ONITEMSTATEICON;
    } else if (contains(layout.icon, point) && m_smallImages) {
        flags = LVHT_ONITEMICON;
    } else if (contains(layout.label, point) ||
               ((m_extendedStyle & LVS_EX_FULLROWSELECT) && contains(layout.bounds, point))) {
        flags = LVHT_ONITEMLABEL;
    } else {
        return -1;
    }
    return index;
}

int ListView::headerColumnAt(POINT point) const {
    RECT content = contentRect();
    if (headerHeight() == 0 || point.y < content.top || point.y >= content.top + headerHeight()) {
        return -1;
    }
    int x = content.left;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (point.x >= x && point.x < x + m_columns[i].width) {
            return static_cast<int>(i);
        }
        x += m_columns[i].width;
    }
    return -1;
}

// ---- Notifications ----

LRESULT ListView::notify(NMHDR& header, UINT code) {
    header.hwndFrom = m_handle;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_handle));
    header.code = code;
    HWND parent = GetParent(m_handle);
    if (!parent) {
        return 0;
    }
    return SendMessage(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT ListView::notifyItem(UINT code, int index, UINT oldState, UINT newState, UINT changed, POINT point) {
    NMLISTVIEW info{};
    info.iItem = index;
    info.uOldState = oldState;
    info.uNewState = newState;
    info.uChanged = changed;
    info.ptAction = point;
    info.lParam = valid(index) ? m_items[static_cast<std::size_t>(index)].param : 0;
    return notify(info.hdr, code);
}

void ListView::notifyActivate(UINT code, int index, POINT point) {
    NMITEMACTIVATE info{};
    info.iItem = index;
    info.ptAction = point;
    if (valid(index)) {
        info.uNewState = m_items[static_cast<std::size_t>(index)].state;
        info.uOldState = info.uNewState;
        info.lParam = m_items[static_cast<std::size_t>(index)].param;
    }
    notify(info.hdr, code);
}

// ---- Items ----

int ListView::insertItem(const LVITEM& source) {
    if (source.iSubItem != 0) {
        return -1;
    }
    Item item;
    item.setText(0, (source.mask & LVIF_TEXT) ? textView(source.pszText) : std::u16string_view());
    if (source.mask & LVIF_IMAGE) {
        item.image = source.iImage;
    }
    if (source.mask & LVIF_PARAM) {
        item.param = source.lParam;
    }
    UINT requested = (source.mask & LVIF_STATE) ? (source.state & source.stateMask) : 0;
    item.state = requested & ~kSelectionBits;
    if ((m_extendedStyle & LVS_EX_CHECKBOXES) && (item.state & LVIS_STATEIMAGEMASK) == 0) {
        item.state |= INDEXTOSTATEIMAGEMASK(1);
    }
    int index = std::clamp(source.iItem, 0, count());
    DWORD sorting = style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
    if (sorting) {
        std::u16string key = foldCase(item.text(0));
        index = 0;
        while (index < count()) {
            std::u16string other = foldCase(m_items[static_cast<std::size_t>(index)].text(0));
            bool before = (sorting & LVS_SORTASCENDING) ? key < other : key > other;
            if (before) {
                break;
            }
            ++index;
        }
    }
    m_items.insert(m_items.begin() + index, std::move(item));
    if (m_selectionMark >= index) {
        ++m_selectionMark;
    }
    if (m_editItem >= index && m_edit) {
        ++m_editItem;
    }
    std::weak_ptr<ListView> alive = weak_from_this();
    notifyItem(LVN_INSERTITEM, index, 0, 0, 0);
    if (alive.expired() || m_destroyed || !valid(index)) {
        return index;
    }
    if (requested & kSelectionBits) {
        setItemState(index, requested & kSelectionBits, requested & kSelectionBits);
    }
    invalidate();
    return index;
}

bool ListView::deleteItem(int index) {
    if (!valid(index)) {
        return false;
    }
    if (m_edit && m_editItem == index) {
        endEdit(false);
    }
    notifyItem(LVN_DELETEITEM, index, 0, 0, 0);
    if (m_destroyed || !valid(index)) {
        return false;
    }
    m_items.erase(m_items.begin() + index);
    if (m_selectionMark == index) {
        m_selectionMark = -1;
    } else if (m_selectionMark > index) {
        --m_selectionMark;
    }
    if (m_edit && m_editItem > index) {
        --m_editItem;
    }
    setTop(m_top);
    invalidate();
    return true;
}

bool ListView::deleteAllItems() {
    if (m_edit) {
        endEdit(false);
    }
    // A parent that answers TRUE does not want a notification for each row.
    bool quiet = notifyItem(LVN_DELETEALLITEMS, -1, 0, 0, 0) != 0;
    if (m_destroyed) {
        return false;
    }
    if (!quiet) {
        for (int i = 0; i < count(); ++i) {
            notifyItem(LVN_DELETEITEM, i, 0, 0, 0);
            if (m_destroyed) {
                return false;
            }
        }
    }
    m_items.clear();
    m_selectionMark = -1;
    m_top = 0;
    invalidate();
    return true;
}

bool ListView::getItem(LVITEM& item) const {
    if (!valid(item.iItem)) {
        return false;
    }
    const Item& source = m_items[static_cast<std::size_t>(item.iItem)];
    if (item.mask & LVIF_TEXT) {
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

bool ListView::setItem(const LVITEM& item) {
    if (!valid(item.iItem)) {
        return false;
    }
    if (item.iSubItem != 0) {
        // Sub-items carry text only.
        if (!(item.mask & LVIF_TEXT) || item.iSubItem < 0) {
            return false;
        }
        m_items[static_cast<std::size_t>(item.iItem)].setText(item.iSubItem, textView(item.pszText));
        invalidateRow(item.iItem);
        return true;
    }
    UINT changed = item.mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM);
    if (changed) {
        if (notifyItem(LVN_ITEMCHANGING, item.iItem, 0, 0, changed) != 0 || m_destroyed ||
            !valid(item.iItem)) {
            return false;
        }
        Item& target = m_items[static_cast<std::size_t>(item.iItem)];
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
        if (m_destroyed || !valid(item.iItem)) {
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
    UINT oldState = m_items[static_cast<std::size_t>(index)].state;
    if (oldState == newState) {
        return false;
    }
    if (notifyItem(LVN_ITEMCHANGING, index, oldState, newState, LVIF_STATE) != 0 || m_destroyed ||
        !valid(index)) {
        return false;
    }
    m_items[static_cast<std::size_t>(index)].state = newState;
    invalidateRow(index);
    notifyItem(LVN_ITEMCHANGED, index, oldState, newState, LVIF_STATE);
    return !m_destroyed;
}

bool ListView::setItemState(int index, UINT state, UINT mask) {
    if (index == -1) {
        // A single-selection list cannot select every row at once.
        if (singleSelection() && (state & mask & LVIS_SELECTED)) {
            mask &= ~LVIS_SELECTED;
        }
        // Only one row can hold the focus.
        if (state & mask & LVIS_FOCUSED) {
            mask &= ~LVIS_FOCUSED;
        }
        for (int i = 0; i < count() && !m_destroyed; ++i) {
            UINT old = m_items[static_cast<std::size_t>(i)].state;
            changeState(i, (old & ~mask) | (state & mask));
        }
        return !m_destroyed;
    }
    if (!valid(index)) {
        return false;
    }
    UINT old = m_items[static_cast<std::size_t>(index)].state;
    UINT wanted = (old & ~mask) | (state & mask);
    // Gaining the focus takes it from the row that has it; gaining the selection in a
    // single-selection list takes it from the others. Each other row changes once.
    UINT takeFromOthers = 0;
    if ((wanted & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
        takeFromOthers |= LVIS_FOCUSED;
    }
    if (singleSelection() && (wanted & LVIS_SELECTED) && !(old & LVIS_SELECTED)) {
        takeFromOthers |= LVIS_SELECTED;
    }
    if (takeFromOthers) {
        for (int i = 0; i < count() && !m_destroyed; ++i) {
            UINT other = m_items[static_cast<std::size_t>(i)].state;
            if (i != index && (other & takeFromOthers)) {
                changeState(i, other & ~takeFromOthers);
            }
        }
    }
    if (m_destroyed || !valid(index)) {
        return false;
    }
    changeState(index, (m_items[static_cast<std::size_t>(index)].state & ~mask) | (state & mask));
    return !m_destroyed;
}

void ListView::selectOnly(int index) {
    if (!singleSelection()) {
        for (int i = 0; i < count() && !m_destroyed; ++i) {
            UINT other = m_items[static_cast<std::size_t>(i)].state;
            if (i != index && (other & LVIS_SELECTED)) {
                changeState(i, other & ~(LVIS_SELECTED | LVIS_FOCUSED));
            }
        }
    }
    if (!m_destroyed && valid(index)) {
        setItemState(index, kSelectionBits, kSelectionBits);
        m_selectionMark = index;
    }
}

int ListView::nextItem(int start, UINT flags) const {
    UINT wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
    auto matches = [&](int i) { return (m_items[static_cast<std::size_t>(i)].state & wanted) == wanted; };
    if (flags & LVNI_ABOVE) {
        for (int i = std::min(start, count()) - 1; i >= 0; --i) {
            if (matches(i)) {
                return i;
            }
        }
        return -1;
    }
    // The rows after start; LVNI_BELOW and LVNI_ALL look the same way in a one-column report.
    for (int i = std::max(start + 1, 0); i < count(); ++i) {
        if (matches(i)) {
            return i;
        }
    }
    return -1;
}

int ListView::findItem(int start, const LVFINDINFO& find) const {
    std::u16string key = (find.flags & (LVFI_STRING | LVFI_PARTIAL)) ? foldCase(textView(find.psz)) : u"";
    auto matches = [&](const Item& item) {
        if (find.flags & LVFI_PARAM) {
            return item.param == find.lParam;
        }
        if (find.flags & (LVFI_STRING | LVFI_PARTIAL)) {
            std::u16string text = foldCase(item.text(0));
            return (find.flags & LVFI_PARTIAL) ? text.starts_with(key) : text == key;
        }
        return false;
    };
    int first = std::max(start + 1, 0);
    for (int i = first; i < count(); ++i) {
        if (matches(m_items[static_cast<std::size_t>(i)])) {
            return i;
        }
    }
    if (find.flags & LVFI_WRAP) {
        for (int i = 0; i < std::min(first, count()); ++i) {
            if (matches(m_items[static_cast<std::size_t>(i)])) {
                return i;
            }
        }
    }
    return -1;
}

bool ListView::itemRect(int index, RECT& rect) const {
    if (!valid(index)) {
        return false;
    }
    RowLayout layout = rowLayout(index);
    switch (rect.left) {
    case LVIR_BOUNDS:
        rect = layout.bounds;
        return true;
    case LVIR_ICON:
        rect = layout.icon;
        return true;
    case LVIR_LABEL:
        rect = layout.label;
        return true;
    case LVIR_SELECTBOUNDS:
        rect = layout.icon;
        rect.right = layout.label.right;
        if (m_extendedStyle & LVS_EX_FULLROWSELECT) {
            rect.right = layout.bounds.right;
        }
        return true;
    default:
        return false;
    }
}

int ListView::insertColumn(int index, const LVCOLUMN& source) {
    Column column;
    applyColumnFields(column, source);
    int at = std::clamp(index, 0, static_cast<int>(m_columns.size()));
    m_columns.insert(m_columns.begin() + at, std::move(column));
    invalidate();
    return at;
}

bool ListView::setColumn(int index, const LVCOLUMN& source) {
    if (index < 0 || index >= static_cast<int>(m_columns.size())) {
        return false;
    }
    applyColumnFields(m_columns[static_cast<std::size_t>(index)], source);
    invalidate();
    return true;
}

bool ListView::getColumn(int index, LVCOLUMN& target) const {
    if (index < 0 || index >= static_cast<int>(m_columns.size())) {
        return false;
    }
    const Column& column = m_columns[static_cast<std::size_t>(index)];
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
    if (index < 0 || index >= static_cast<int>(m_columns.size())) {
        return false;
    }
    m_columns.erase(m_columns.begin() + index);
    for (Item& item : m_items) {
        if (index > 0 && index < static_cast<int>(item.texts.size())) {
            item.texts.erase(item.texts.begin() + index);
        }
    }
    invalidate();
    return true;
}

// The width that shows the column's widest text; with the header, the header's text counts too
// and the last column takes the rest of the control.
int ListView::autoWidth(int index, bool useHeader) const {
    if (index < 0 || index >= static_cast<int>(m_columns.size())) {
        return 0;
    }
    HDC dc = GetDC(m_handle);
    HGDIOBJ previous = SelectObject(dc, font());
    auto extent = [&](const std::u16string& text) {
        SIZE size{};
        GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    int widest = 0;
    for (const Item& item : m_items) {
        widest = std::max(widest, extent(item.text(index)));
    }
    int width = widest + (index == 0 ? 0 : 8);
    if (index == 0) {
        // The label starts after the images.
        int imageWidth = 0;
        int imageHeight = 0;
        width += kLabelPadding * 3;
        if (m_stateImages && ImageList_GetIconSize(m_stateImages, &imageWidth, &imageHeight)) {
            width += imageWidth;
        } else if (m_extendedStyle & LVS_EX_CHECKBOXES) {
            width += kCheckBoxSize;
        }
        if (m_smallImages && ImageList_GetIconSize(m_smallImages, &imageWidth, &imageHeight)) {
            width += imageWidth;
        }
    }
    if (useHeader) {
        width = std::max(width, extent(m_columns[static_cast<std::size_t>(index)].text) + 8);
        if (index == static_cast<int>(m_columns.size()) - 1) {
            RECT rows = rowsRect();
            int before = 0;
            for (int i = 0; i < index; ++i) {
                before += m_columns[static_cast<std::size_t>(i)].width;
            }
            width = std::max(width, static_cast<int>(rows.right - rows.left) - before);
        }
    }
    SelectObject(dc, previous);
    ReleaseDC(m_handle, dc);
    return width;
}

// ---- Scrolling ----

int ListView::maxTop() const {
    return std::max(count() - std::max(perPage(), 1), 0);
}

void ListView::setTop(int top) {
    int clamped = std::clamp(top, 0, maxTop());
    if (clamped != m_top) {
        if (m_edit) {
            endEdit(true);
        }
        m_top = clamped;
        invalidate();
    }
}

bool ListView::ensureVisible(int index, bool partialOk) {
    if (!valid(index)) {
        return false;
    }
    int page = std::max(perPage(), 1);
    if (index < m_top) {
        setTop(index);
    } else if (index >= m_top + page) {
        // A row cut by the bottom edge is partly visible already.
        bool partlyShown = index == m_top + page && partialOk;
        if (!partlyShown) {
            setTop(index - page + 1);
        }
    }
    return true;
}

void ListView::invalidateRow(int index) {
    if (!valid(index)) {
        return;
    }
    RECT rows = rowsRect();
    RECT rect{rows.left, rows.top + (index - m_top) * m_rowHeight, rows.right, 0};
    rect.bottom = rect.top + m_rowHeight;
    InvalidateRect(m_handle, &rect, TRUE);
}

// ---- Input ----

void ListView::stylusDown(POINT point, bool doubleTap) {
    // Taking the focus ends a label edit that is under way.
    if (GetFocus() != m_handle) {
        SetFocus(m_handle);
        if (m_destroyed) {
            return;
        }
    }
    RECT content = contentRect();
    if (needsScrollBar() && point.x >= content.right - kScrollBarWidth && contains(content, point)) {
        RECT rows = rowsRect();
        int page = std::max(perPage(), 1);
        int thumbTop = rows.top + (rows.bottom - rows.top) * m_top / std::max(count(), 1);
        setTop(point.y < thumbTop ? m_top - page : m_top + page);
        return;
    }
    int column = headerColumnAt(point);
    if (column >= 0) {
        if ((style() & LVS_NOSORTHEADER) == 0) {
            NMLISTVIEW info{};
            info.iItem = -1;
            info.iSubItem = column;
            info.ptAction = point;
            notify(info.hdr, LVN_COLUMNCLICK);
        }
        return;
    }
    UINT flags = 0;
    int index = hitTest(point, flags);
    m_tracking = true;
    m_trackingDouble = doubleTap;
    m_downItem = index;
    m_downPoint = point;
    SetCapture(m_handle);
    if (index >= 0) {
        if ((flags & LVHT_ONITEMSTATEICON) && (m_extendedStyle & LVS_EX_CHECKBOXES) && !doubleTap) {
            UINT state = m_items[static_cast<std::size_t>(index)].state;
            UINT image = (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2) ? 1 : 2;
            setItemState(index, INDEXTOSTATEIMAGEMASK(image), LVIS_STATEIMAGEMASK);
            if (m_destroyed || !valid(index)) {
                return;
            }
        }
        selectOnly(index);
        if (!m_destroyed) {
            ensureVisible(index, false);
        }
    } else if (singleSelection()) {
        // A tap beside the rows clears the selection but keeps the focus row.
        for (int i = 0; i < count() && !m_destroyed; ++i) {
            UINT state = m_items[static_cast<std::size_t>(i)].state;
            if (state & LVIS_SELECTED) {
                changeState(i, state & ~LVIS_SELECTED);
            }
        }
    } else {
        setItemState(-1, 0, LVIS_SELECTED);
    }
    if (m_destroyed) {
        return;
    }
    if (doubleTap) {
        notifyActivate(NM_DBLCLK, index, point);
        if (!m_destroyed && valid(index)) {
            notifyActivate(LVN_ITEMACTIVATE, index, point);
        }
    }
}

void ListView::stylusUp(POINT) {
    if (!m_tracking) {
        return;
    }
    m_tracking = false;
    if (GetCapture() == m_handle) {
        ReleaseCapture();
    }
    // The second tap of a double tap was reported as the double tap.
    if (!m_trackingDouble) {
        notifyActivate(NM_CLICK, valid(m_downItem) ? m_downItem : -1, m_downPoint);
    }
}

void ListView::moveFocusTo(int index) {
    if (!valid(index)) {
        return;
    }
    selectOnly(index);
    if (!m_destroyed) {
        ensureVisible(index, false);
    }
}

void ListView::keyDown(UINT key) {
    NMLVKEYDOWN info{};
    info.wVKey = static_cast<WORD>(key);
    notify(info.hdr, LVN_KEYDOWN);
    if (m_destroyed || count() == 0) {
        return;
    }
    int focus = nextItem(-1, LVNI_FOCUSED);
    int page = std::max(perPage(), 1);
    switch (key) {
    case VK_UP:
        moveFocusTo(focus < 0 ? 0 : std::max(focus - 1, 0));
        break;
    case VK_DOWN:
        moveFocusTo(focus < 0 ? 0 : std::min(focus + 1, count() - 1));
        break;
    case kVkHome:
        moveFocusTo(0);
        break;
    case kVkEnd:
        moveFocusTo(count() - 1);
        break;
    case kVkPrior:
        moveFocusTo(std::max((focus < 0 ? 0 : focus) - page, 0));
        break;
    case kVkNext:
        moveFocusTo(std::min((focus < 0 ? 0 : focus) + page, count() - 1));
        break;
    case VK_SPACE:
        if (focus >= 0 && (m_extendedStyle & LVS_EX_CHECKBOXES)) {
            UINT state = m_items[static_cast<std::size_t>(focus)].state;
            UINT image = (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2) ? 1 : 2;
            setItemState(focus, INDEXTOSTATEIMAGEMASK(image), LVIS_STATEIMAGEMASK);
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

// ---- Label editing ----

HWND ListView::beginEdit(int index) {
    if (m_edit) {
        endEdit(true);
        if (m_destroyed) {
            return nullptr;
        }
    }
    if (!valid(index)) {
        return nullptr;
    }
    if (GetFocus() != m_handle) {
        SetFocus(m_handle);
    }
    ensureVisible(index, false);
    RowLayout layout = rowLayout(index);
    RECT rect = layout.label;
    rect.left = std::max<LONG>(rect.left - kLabelPadding, 0);
    const std::u16string& text = m_items[static_cast<std::size_t>(index)].text(0);
    // The editor exists before the parent hears of it, so that the parent can limit or read it.
    HWND edit =
        CreateWindowEx(0, u"EDIT", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, rect.left, rect.top,
                       rect.right - rect.left, rect.bottom - rect.top, m_handle, nullptr, nullptr, nullptr);
    if (!edit) {
        return nullptr;
    }
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font()), FALSE);
    m_edit = edit;
    m_editItem = index;
    m_editOriginal = reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWL_WNDPROC));
    SetWindowLongPtr(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&labelEditProcedure));

    NMLVDISPINFO info{};
    info.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    info.item.iItem = index;
    info.item.pszText = const_cast<LPWSTR>(text.c_str());
    info.item.cchTextMax = static_cast<int>(text.size()) + 1;
    info.item.lParam = m_items[static_cast<std::size_t>(index)].param;
    info.item.state = m_items[static_cast<std::size_t>(index)].state;
    info.item.stateMask = 0xFFFFFFFFu;
    bool refused = notify(info.hdr, LVN_BEGINLABELEDIT) != 0;
    if (m_destroyed) {
        return nullptr;
    }
    if (refused || m_edit != edit) {
        if (m_edit == edit) {
            m_endingEdit = true;
            SetWindowLongPtr(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_editOriginal));
            DestroyWindow(edit);
            m_edit = nullptr;
            m_editItem = -1;
            m_endingEdit = false;
        }
        return nullptr;
    }
    SendMessage(edit, EM_SETSEL, 0, -1);
    ShowWindow(edit, SW_SHOW);
    SetFocus(edit);
    return edit;
}

void ListView::endEdit(bool keepText) {
    if (!m_edit || m_endingEdit) {
        return;
    }
    m_endingEdit = true;
    HWND edit = m_edit;
    int index = m_editItem;
    std::u16string text;
    int length = GetWindowTextLength(edit);
    text.resize(static_cast<std::size_t>(std::max(length, 0)) + 1);
    int got = GetWindowText(edit, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    bool hadFocus = GetFocus() == edit;
    if (hadFocus) {
        SetFocus(m_handle);
    }
    SetWindowLongPtr(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_editOriginal));
    DestroyWindow(edit);
    m_edit = nullptr;
    m_editItem = -1;
    m_endingEdit = false;
    if (m_destroyed || !valid(index)) {
        return;
    }
    NMLVDISPINFO info{};
    info.item.mask = LVIF_TEXT | LVIF_PARAM;
    info.item.iItem = index;
    info.item.pszText = keepText ? text.data() : nullptr;
    info.item.cchTextMax = keepText ? static_cast<int>(text.size()) + 1 : 0;
    info.item.lParam = m_items[static_cast<std::size_t>(index)].param;
    // The row takes the new text only when the parent accepts it; otherwise the old label stays
    // and the parent may set a text of its own.
    bool accepted = notify(info.hdr, LVN_ENDLABELEDIT) != 0;
    if (!m_destroyed && keepText && accepted && valid(index)) {
        m_items[static_cast<std::size_t>(index)].setText(0, text);
    }
    if (!m_destroyed) {
        invalidateRow(index);
    }
}

LRESULT ListView::editProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC original = m_editOriginal ? m_editOriginal : DefWindowProc;
    if (edit != m_edit) {
        return CallWindowProc(original, edit, message, wParam, lParam);
    }
    switch (message) {
    case WM_GETDLGCODE:
        // Enter and escape end the edit rather than pressing a dialog's buttons.
        return DLGC_WANTALLKEYS | CallWindowProc(original, edit, message, wParam, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            std::shared_ptr<ListView> self = shared_from_this();
            endEdit(wParam == VK_RETURN);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == 13 || wParam == 27) {
            return 0;
        }
        break;
    case WM_KILLFOCUS: {
        LRESULT result = CallWindowProc(original, edit, message, wParam, lParam);
        std::shared_ptr<ListView> self = shared_from_this();
        endEdit(true);
        return result;
    }
    default:
        break;
    }
    return CallWindowProc(original, edit, message, wParam, lParam);
}

// ---- Painting ----

void ListView::paintStateImage(HDC dc, const RECT& rect, UINT state) {
    int image = static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12);
    if (image == 0) {
        return;
    }
    if (m_stateImages) {
        int width = 0;
        int height = 0;
        ImageList_GetIconSize(m_stateImages, &width, &height);
        ImageList_Draw(m_stateImages, image - 1, dc, rect.left,
                       rect.top + (rect.bottom - rect.top - height) / 2, ILD_TRANSPARENT);
        return;
    }
    // The built-in check boxes: image 1 clear, image 2 ticked.
    int top = rect.top + (rect.bottom - rect.top - kCheckBoxSize) / 2;
    RECT box{rect.left, top, rect.left + kCheckBoxSize, top + kCheckBoxSize};
    fill(dc, box, COLOR_WINDOW);
    ScopedPen pen(dc, GetSysColor(COLOR_WINDOWTEXT));
    line(dc, box.left, box.top, box.right - 1, box.top);
    line(dc, box.right - 1, box.top, box.right - 1, box.bottom - 1);
    line(dc, box.right - 1, box.bottom - 1, box.left, box.bottom - 1);
    line(dc, box.left, box.bottom - 1, box.left, box.top);
    if (image == 2) {
        for (int d = 0; d < 2; ++d) {
            line(dc, box.left + 3, box.top + 6 + d, box.left + 5, box.top + 8 + d);
            line(dc, box.left + 5, box.top + 8 + d, box.left + 10, box.top + 3 + d);
        }
    }
}

void ListView::paintHeader(HDC dc, const RECT& content) {
    int height = headerHeight();
    if (height == 0) {
        return;
    }
    RECT header{content.left, content.top, content.right, content.top + height};
    fill(dc, header, COLOR_BTNFACE);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    ScopedPen pen(dc, GetSysColor(COLOR_BTNSHADOW));
    int x = content.left;
    for (const Column& column : m_columns) {
        RECT text{x + 4, header.top, x + column.width - 4, header.bottom};
        UINT align = column.format == LVCFMT_RIGHT    ? DT_RIGHT
                     : column.format == LVCFMT_CENTER ? DT_CENTER
                                                      : DT_LEFT;
        DrawText(dc, column.text.c_str(), static_cast<int>(column.text.size()), &text,
                 align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        x += column.width;
        line(dc, x - 1, header.top + 2, x - 1, header.bottom - 2);
    }
    line(dc, header.left, header.bottom - 1, header.right, header.bottom - 1);
}

void ListView::paintRow(HDC dc, int index) {
    const Item& item = m_items[static_cast<std::size_t>(index)];
    RowLayout layout = rowLayout(index);
    bool showSelection = (item.state & LVIS_SELECTED) && (m_hasFocus || (style() & LVS_SHOWSELALWAYS));
    if (hasStateImages()) {
        paintStateImage(dc, layout.stateIcon, item.state);
    }
    if (m_smallImages && item.image >= 0) {
        int width = 0;
        int height = 0;
        ImageList_GetIconSize(m_smallImages, &width, &height);
        ImageList_Draw(m_smallImages, item.image, dc, layout.icon.left,
                       layout.icon.top + (layout.icon.bottom - layout.icon.top - height) / 2,
                       ILD_TRANSPARENT);
    }
    const std::u16string& label = item.text(0);
    RECT labelRect = layout.label;
    if (showSelection) {
        RECT highlight = labelRect;
        if (m_extendedStyle & LVS_EX_FULLROWSELECT) {
            highlight.right = layout.bounds.right;
        } else {
            // The highlight covers the label's text, not the empty rest of the column.
            HDC measureDc = dc;
            SIZE extent{};
            GetTextExtentPoint32(measureDc, label.c_str(), static_cast<int>(label.size()), &extent);
            highlight.right = std::min<LONG>(labelRect.left + extent.cx + 2 * kLabelPadding, labelRect.right);
        }
        highlight.left = std::max<LONG>(highlight.left - kLabelPadding, layout.icon.right);
        fill(dc, highlight, COLOR_HIGHLIGHT);
    }
    SetTextColor(dc, GetSysColor(showSelection ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &labelRect,
             DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (!report()) {
        return;
    }
    bool fullRow = showSelection && (m_extendedStyle & LVS_EX_FULLROWSELECT);
    SetTextColor(dc, GetSysColor(fullRow ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    int x = layout.bounds.left + (m_columns.empty() ? 0 : m_columns.front().width);
    for (std::size_t c = 1; c < m_columns.size(); ++c) {
        const Column& column = m_columns[c];
        const std::u16string& text = item.text(static_cast<int>(c));
        RECT rect{x + 4, layout.bounds.top, x + column.width - 4, layout.bounds.bottom};
        UINT align = column.format == LVCFMT_RIGHT    ? DT_RIGHT
                     : column.format == LVCFMT_CENTER ? DT_CENTER
                                                      : DT_LEFT;
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rect,
                 align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        x += column.width;
    }
}

void ListView::paintScrollBar(HDC dc) {
    RECT rows = rowsRect();
    RECT bar{rows.right, rows.top, rows.right + kScrollBarWidth, rows.bottom};
    fill(dc, bar, COLOR_SCROLLBAR);
    int height = bar.bottom - bar.top;
    int total = std::max(count(), 1);
    int thumbTop = bar.top + height * m_top / total;
    int thumbBottom = bar.top + height * std::min(m_top + perPage(), total) / total;
    RECT thumb{bar.left + 1, thumbTop, bar.right - 1, std::max(thumbBottom, thumbTop + 4)};
    fill(dc, thumb, COLOR_BTNFACE);
    ScopedPen pen(dc, GetSysColor(COLOR_BTNSHADOW));
    line(dc, bar.left, bar.top, bar.left, bar.bottom);
}

void ListView::paint(HDC dc) {
    RECT client{};
    GetClientRect(m_handle, &client);
    HBRUSH background = CreateSolidBrush(m_background);
    FillRect(dc, &client, background);
    DeleteObject(background);
    if (style() & WS_BORDER) {
        ScopedPen pen(dc, GetSysColor(COLOR_WINDOWFRAME));
        line(dc, client.left, client.top, client.right - 1, client.top);
        line(dc, client.right - 1, client.top, client.right - 1, client.bottom - 1);
        line(dc, client.right - 1, client.bottom - 1, client.left, client.bottom - 1);
        line(dc, client.left, client.bottom - 1, client.left, client.top);
    }
    HGDIOBJ previousFont = SelectObject(dc, font());
    SetBkMode(dc, TRANSPARENT);
    RECT content = contentRect();
    paintHeader(dc, content);
    int last = std::min(count(), m_top + perPage() + 1);
    for (int i = m_top; i < last; ++i) {
        paintRow(dc, i);
    }
    if (needsScrollBar()) {
        paintScrollBar(dc);
    }
    SelectObject(dc, previousFont);
}

// ---- Messages ----

LRESULT ListView::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    auto item = [&] { return reinterpret_cast<LVITEM*>(lParam); };
    auto point = [&] {
        return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    };
    switch (message) {
    case WM_CREATE:
        measure();
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        measure();
        if (LOWORD(lParam)) {
            invalidate();
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SIZE:
        setTop(m_top);
        invalidate();
        return 0;
    case WM_SETFOCUS: {
        m_hasFocus = true;
        invalidate();
        NMHDR header{};
        notify(header, NM_SETFOCUS);
        return 0;
    }
    case WM_KILLFOCUS: {
        m_hasFocus = false;
        invalidate();
        NMHDR header{};
        notify(header, NM_KILLFOCUS);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        stylusDown(point(), message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_LBUTTONUP:
        stylusUp(point());
        return 0;
    case WM_KEYDOWN:
        keyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PaintScope scope(m_handle);
        paint(scope.dc());
        return 0;
    }
    case WM_DESTROY:
        if (m_edit) {
            // The editor goes with the list; nobody is told about an edit that cannot finish.
            m_endingEdit = true;
            SetWindowLongPtr(m_edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_editOriginal));
            m_edit = nullptr;
        }
        // Image lists are left to their owner, who may share them between lists.
        return 0;

    case LVM_SETBKCOLOR:
        m_background =
            static_cast<COLORREF>(lParam) == CLR_NONE ? RGB(255, 255, 255) : static_cast<COLORREF>(lParam);
        invalidate();
        return TRUE;
    case LVM_GETIMAGELIST:
        switch (wParam) {
        case LVSIL_NORMAL:
            return reinterpret_cast<LRESULT>(m_normalImages);
        case LVSIL_SMALL:
            return reinterpret_cast<LRESULT>(m_smallImages);
        case LVSIL_STATE:
            return reinterpret_cast<LRESULT>(m_stateImages);
        default:
            return 0;
        }
    case LVM_SETIMAGELIST: {
        HIMAGELIST* slot = wParam == LVSIL_NORMAL  ? &m_normalImages
                           : wParam == LVSIL_SMALL ? &m_smallImages
                           : wParam == LVSIL_STATE ? &m_stateImages
                                                   : nullptr;
        if (!slot) {
            return 0;
        }
        HIMAGELIST previous = *slot;
        *slot = reinterpret_cast<HIMAGELIST>(lParam);
        measure();
        setTop(m_top);
        invalidate();
        return reinterpret_cast<LRESULT>(previous);
    }
    case LVM_GETITEMCOUNT:
        return count();
    case LVM_INSERTITEM:
        return item() ? insertItem(*item()) : -1;
    case LVM_DELETEITEM:
        return deleteItem(static_cast<int>(wParam)) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS:
        return deleteAllItems() ? TRUE : FALSE;
    case LVM_GETITEM:
        return item() && getItem(*item()) ? TRUE : FALSE;
    case LVM_SETITEM:
        return item() && setItem(*item()) ? TRUE : FALSE;
    case LVM_SETITEMSTATE:
        return item() && setItemState(static_cast<int>(wParam), item()->state, item()->stateMask) ? TRUE
                                                                                                  : FALSE;
    case LVM_GETITEMSTATE: {
        int index = static_cast<int>(wParam);
        return valid(index) ? static_cast<LRESULT>(m_items[static_cast<std::size_t>(index)].state &
                                                   static_cast<UINT>(lParam))
                            : 0;
    }
    case LVM_GETITEMTEXT: {
        int index = static_cast<int>(wParam);
        if (!item() || !valid(index)) {
            return 0;
        }
        return copyOut(m_items[static_cast<std::size_t>(index)].text(item()->iSubItem), item()->pszText,
                       item()->cchTextMax);
    }
    case LVM_SETITEMTEXT: {
        if (!item()) {
            return FALSE;
        }
        LVITEM change{};
        change.mask = LVIF_TEXT;
        change.iItem = static_cast<int>(wParam);
        change.iSubItem = item()->iSubItem;
        change.pszText = item()->pszText;
        return setItem(change) ? TRUE : FALSE;
    }
    case LVM_GETNEXTITEM:
        return nextItem(static_cast<int>(wParam), static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(m_items.begin(), m_items.end(),
                             [](const Item& entry) { return (entry.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK:
        return m_selectionMark;
    case LVM_SETSELECTIONMARK: {
        int previous = m_selectionMark;
        int index = static_cast<int>(lParam);
        m_selectionMark = valid(index) ? index : -1;
        return previous;
    }
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        return rect && itemRect(static_cast<int>(wParam), *rect) ? TRUE : FALSE;
    }
    case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info) {
            return -1;
        }
        info->iItem = hitTest(info->pt, info->flags);
        info->iSubItem = 0;
        return info->iItem;
    }
    case LVM_FINDITEM: {
        auto* find = reinterpret_cast<LVFINDINFO*>(lParam);
        return find ? findItem(static_cast<int>(wParam), *find) : -1;
    }
    case LVM_ENSUREVISIBLE:
        return ensureVisible(static_cast<int>(wParam), lParam != 0) ? TRUE : FALSE;
    case LVM_SCROLL: {
        int rows = static_cast<int>(lParam) / std::max(m_rowHeight, 1);
        setTop(m_top + rows);
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return m_top;
    case LVM_GETCOUNTPERPAGE:
        return perPage();
    case LVM_REDRAWITEMS:
        for (int i = std::max(static_cast<int>(wParam), 0); i <= static_cast<int>(lParam) && i < count();
             ++i) {
            invalidateRow(i);
        }
        return TRUE;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD previous = m_extendedStyle;
        DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        m_extendedStyle = (m_extendedStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        if ((m_extendedStyle & LVS_EX_CHECKBOXES) && !(previous & LVS_EX_CHECKBOXES)) {
            for (Item& entry : m_items) {
                if ((entry.state & LVIS_STATEIMAGEMASK) == 0) {
                    entry.state |= INDEXTOSTATEIMAGEMASK(1);
                }
            }
        }
        measure();
        invalidate();
        return static_cast<LRESULT>(previous);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(m_extendedStyle);
    case LVM_INSERTCOLUMN: {
        auto* column = reinterpret_cast<LVCOLUMN*>(lParam);
        return column ? insertColumn(static_cast<int>(wParam), *column) : -1;
    }
    case LVM_SETCOLUMN: {
        auto* column = reinterpret_cast<LVCOLUMN*>(lParam);
        return column && setColumn(static_cast<int>(wParam), *column) ? TRUE : FALSE;
    }
    case LVM_GETCOLUMN: {
        auto* column = reinterpret_cast<LVCOLUMN*>(lParam);
        return column && getColumn(static_cast<int>(wParam), *column) ? TRUE : FALSE;
    }
    case LVM_DELETECOLUMN:
        return deleteColumn(static_cast<int>(wParam)) ? TRUE : FALSE;
    case LVM_GETCOLUMNWIDTH: {
        int index = static_cast<int>(wParam);
        return index >= 0 && index < static_cast<int>(m_columns.size())
                   ? m_columns[static_cast<std::size_t>(index)].width
                   : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
        LVCOLUMN column{};
        column.mask = LVCF_WIDTH;
        column.cx = static_cast<SHORT>(LOWORD(lParam));
        if (column.cx == LVSCW_AUTOSIZE || column.cx == LVSCW_AUTOSIZE_USEHEADER) {
            column.cx = autoWidth(static_cast<int>(wParam), column.cx == LVSCW_AUTOSIZE_USEHEADER);
        }
        return setColumn(static_cast<int>(wParam), column) ? TRUE : FALSE;
    }
    case LVM_EDITLABEL:
        if (static_cast<int>(wParam) == -1) {
            endEdit(false);
            return 0;
        }
        return reinterpret_cast<LRESULT>(beginEdit(static_cast<int>(wParam)));
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(m_edit);
    default:
        return DefWindowProc(m_handle, message, wParam, lParam);
    }
}

} // namespace

LRESULT listViewProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return listViews().dispatch(handle, message, wParam, lParam);
}

} // namespace platform::user
