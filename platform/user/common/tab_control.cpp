// The tab control: a strip of tabs, one of them selected, on the page's side (the top, or the
// bottom with TCS_BOTTOM). A tap on another tab asks the parent (TCN_SELCHANGING, which it may
// refuse) and then tells it (TCN_SELCHANGE); selecting by message tells nobody. With
// TCS_FOCUSNEVER a tap leaves the focus where it is. The selected tab is drawn open towards the
// page; the others sit on the strip's grey, each outlined, or with TCS_EX_FLATSEPARATORS parted
// by short lines only.
#include <algorithm>
#include <memory>
#include <vector>

#include "kernel/machine_context.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "user/common/common_controls_registry.h"
#include "user/common/common_support.h"
#include "user/common/control_table.h"
#include "user/common/paint_helpers.h"
#include "user/common/tab_control_model.h"
#include "user/paint_scope.h"

namespace platform::user {
namespace {

constexpr int kStripSpace = 10; // the strip's height beyond its text's
constexpr int kSeparatorInset = 3;

// One tab window's state and behaviour. Messages enter through handle(); the tabs and the
// selection live in m_model, and the geometry is worked out again from the font, the images and
// the window each time it is needed. Calls to the parent and to SetFocus can run other code that
// destroys the window, so what follows them has to check m_destroyed before going on.
class TabControl : public std::enable_shared_from_this<TabControl> {
  public:
    explicit TabControl(HWND handle) : m_handle(handle) {}

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    // Only raises a flag. changeSelection and onStylusDown read it after a call that may have
    // ended the window, which needs the object itself to outlive that call.
    void destroyed() { m_destroyed = true; }

  private:
    // Read from the window each time and not cached, so after WM_STYLECHANGED a repaint is enough.
    DWORD style() const { return static_cast<DWORD>(GetWindowLong(m_handle, GWL_STYLE)); }
    bool bottom() const { return (style() & TCS_BOTTOM) != 0; }
    // The fallback is a stock object, so nobody has to delete it.
    HFONT font() const { return m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
    int textHeight() const;
    int stripHeight() const { return textHeight() + kStripSpace; }
    int imageWidth() const;
    // One rectangle for each tab, in the model's order, so a valid tab index is also a valid index
    // into the result. Painting, hit testing and TCM_GETITEMRECT all use it and therefore agree.
    std::vector<RECT> tabs() const;
    void invalidate() { InvalidateRect(m_handle, nullptr, TRUE); }

    LRESULT notify(UINT code);
    void changeSelection(int index);

    int insertItem(int index, const TCITEM& item);
    bool getItem(int index, TCITEM& item) const;
    bool setItem(int index, const TCITEM& item);
    bool deleteItem(int index);

    LRESULT onSetFont(HFONT font, bool redraw);
    LRESULT onStylusDown(POINT point);
    LRESULT onStylusUp();
    LRESULT onKeyDown(UINT key);
    LRESULT onPaint();
    LRESULT onGetItemRect(int index, RECT* rect) const;
    LRESULT onSetCurSel(int index);
    LRESULT onHitTest(TCHITTESTINFO* info) const;
    LRESULT onAdjustRect(bool larger, RECT* rect) const;
    LRESULT onSetImageList(HIMAGELIST images);
    LRESULT onSetExtendedStyle(DWORD mask, DWORD extendedStyle);
    LRESULT onSetVersion(int version);

    void paintTab(HDC dc, int index, const RECT& tab, int pageEdge);

    HWND m_handle;
    bool m_destroyed = false;
    TabControlModel m_model;
    HFONT m_font = nullptr;
    // Borrowed: the control hands the old list back when a new one is set and never destroys
    // either.
    HIMAGELIST m_images = nullptr;
    DWORD m_extendedStyle = 0;
    int m_version = 0;
    bool m_hasFocus = false;
    // True from a tap's start on this control until its release, so that a release without a press
    // here sends no NM_CLICK.
    bool m_pressed = false;
};

// Looked up through the current machine context on every call, so the table used is that of
// whichever context is current.
ControlTable<TabControl>& tabControls() {
    return kernel::currentContext().attachment<ControlTable<TabControl>>();
}

// As in the list view, the casts are made before the message is known and read no memory; a case
// uses item or index only where its message carries them, and tests item for null first.
LRESULT TabControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    auto* item = reinterpret_cast<TCITEM*>(lParam);
    auto index = static_cast<int>(wParam);
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_SETFONT:
        return onSetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
    case WM_GETFONT:
        // Returns the font that was set, so null while the control draws with the stock font.
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SIZE:
    case WM_STYLECHANGED:
        // No geometry is stored, so a new size or style needs nothing but a repaint.
        invalidate();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        m_hasFocus = message == WM_SETFOCUS;
        invalidate();
        return 0;
    case WM_LBUTTONDOWN:
        return onStylusDown(pointOf(lParam));
    case WM_LBUTTONUP:
        return onStylusUp();
    case WM_KEYDOWN:
        return onKeyDown(static_cast<UINT>(wParam));
    case WM_ERASEBKGND:
        // onPaint fills the whole client area itself, so erasing first would only make the strip
        // flicker.
        return 1;
    case WM_PAINT:
        return onPaint();

    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(m_images);
    case TCM_SETIMAGELIST:
        return onSetImageList(reinterpret_cast<HIMAGELIST>(lParam));
    case TCM_GETITEMCOUNT:
        return m_model.count();
    case TCM_INSERTITEM:
        return item ? insertItem(index, *item) : -1;
    case TCM_GETITEM:
        return fromBool(item && getItem(index, *item));
    case TCM_SETITEM:
        return fromBool(item && setItem(index, *item));
    case TCM_DELETEITEM:
        return fromBool(deleteItem(index));
    case TCM_DELETEALLITEMS:
        // The selection goes with the tabs, and the parent is not notified.
        m_model.clear();
        invalidate();
        return TRUE;
    case TCM_GETITEMRECT:
        return onGetItemRect(index, reinterpret_cast<RECT*>(lParam));
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS:
        // The control keeps no separate focused tab: both questions get the selected one, or -1
        // for none.
        return m_model.selection();
    case TCM_SETCURSEL:
        return onSetCurSel(index);
    case TCM_SETCURFOCUS:
        // Unlike TCM_SETCURSEL, this takes the path of a tap: the parent is asked first and told
        // afterwards.
        changeSelection(index);
        return 0;
    case TCM_HITTEST:
        return onHitTest(reinterpret_cast<TCHITTESTINFO*>(lParam));
    case TCM_ADJUSTRECT:
        return onAdjustRect(wParam != 0, reinterpret_cast<RECT*>(lParam));
    case TCM_GETROWCOUNT:
        return 1;
    case TCM_SETEXTENDEDSTYLE:
        return onSetExtendedStyle(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
    case TCM_GETEXTENDEDSTYLE:
        return static_cast<LRESULT>(m_extendedStyle);
    case CCM_SETVERSION:
        return onSetVersion(index);
    case CCM_GETVERSION:
        return m_version;
    default:
        return DefWindowProc(m_handle, message, wParam, lParam);
    }
}

// ---- Geometry ----

int TabControl::textHeight() const {
    // The device context is borrowed for measuring only. The old font has to be selected back
    // before it is released.
    HDC dc = GetDC(m_handle);
    HGDIOBJ previous = SelectObject(dc, font());
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(m_handle, dc);
    // If the metrics cannot be read the height stays 0 and counts as 1, so the strip keeps some
    // height.
    return std::max<int>(metrics.tmHeight, 1);
}

int TabControl::imageWidth() const {
    return imageSize(m_images).cx;
}

std::vector<RECT> TabControl::tabs() const {
    HDC dc = GetDC(m_handle);
    HGDIOBJ previous = SelectObject(dc, font());
    std::vector<int> widths;
    for (int i = 0; i < m_model.count(); ++i) {
        const TabItem& tab = m_model.item(i);
        SIZE extent{};
        GetTextExtentPoint32(dc, tab.text.c_str(), static_cast<int>(tab.text.size()), &extent);
        int width = extent.cx;
        // An image counts only when the tab names one and the list has a width. The gap is added
        // only between an image and a text: a 16-pixel image beside 30 pixels of text needs 46
        // plus kTabImageGap, and 16 alone without text.
        if (tab.image >= 0 && imageWidth() > 0) {
            width += imageWidth() + (tab.text.empty() ? 0 : kTabImageGap);
        }
        widths.push_back(width);
    }
    SelectObject(dc, previous);
    ReleaseDC(m_handle, dc);
    RECT client{};
    GetClientRect(m_handle, &client);
    // In a window lower than the strip, the strip shrinks to the window.
    int height = std::min<int>(stripHeight(), client.bottom - client.top);
    // The tabs hang from the page's edge: the strip's top for tabs at the bottom.
    int top = bottom() ? client.top : client.bottom - height;
    // The tabs stop two pixels short of the strip's outer side. With a strip of 23 in a window 23
    // high, tabs at the top run from 2 to 23 and tabs at the bottom from 0 to 21.
    int tabsBottom = bottom() ? client.top + height - 2 : client.bottom;
    int tabsTop = bottom() ? top : top + 2;
    return layTabs(widths, client.right - client.left, tabsTop, tabsBottom);
}

// ---- Notifications and selection ----

LRESULT TabControl::notify(UINT code) {
    // SendMessage returns only when the parent has handled the notification, so the header can
    // live on the stack.
    NMHDR header{};
    header.hwndFrom = m_handle;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_handle));
    header.code = code;
    HWND parent = GetParent(m_handle);
    // Without a parent the answer is 0, which changeSelection takes as consent.
    return parent ? SendMessage(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

// The common way for taps, arrow keys and TCM_SETCURFOCUS to change the tab. The first test also
// takes the -1 that tabAt gives for a tap beside the tabs, and keeps a tap on the selected tab
// from notifying anyone.
void TabControl::changeSelection(int index) {
    if (!m_model.valid(index) || index == m_model.selection()) {
        return;
    }
    // The parent's handler may refuse, destroy the window or delete tabs, so the index is tested
    // again: if tab 2 of three was asked for and the handler deleted one, 2 is no longer valid.
    if (notify(TCN_SELCHANGING) != 0 || m_destroyed || !m_model.valid(index)) {
        return;
    }
    // Selected before the parent is told, so that a TCM_GETCURSEL from its TCN_SELCHANGE handler
    // gets the new tab.
    m_model.select(index);
    invalidate();
    notify(TCN_SELCHANGE);
}

// ---- Tabs ----

int TabControl::insertItem(int index, const TCITEM& source) {
    // Fields that the mask leaves out keep the defaults of a new TabItem; the caller's values for
    // them are not read.
    TabItem tab;
    if (source.mask & TCIF_TEXT) {
        tab.text = std::u16string(textView(source.pszText));
    }
    if (source.mask & TCIF_IMAGE) {
        tab.image = source.iImage;
    }
    if (source.mask & TCIF_PARAM) {
        tab.param = source.lParam;
    }
    if (source.mask & TCIF_STATE) {
        tab.state = source.dwState & source.dwStateMask;
    }
    // The model settles the place: an index past the end appends, a negative one inserts nothing
    // and gives -1.
    int at = m_model.insert(std::move(tab), index);
    invalidate();
    return at;
}

bool TabControl::getItem(int index, TCITEM& target) const {
    if (!m_model.valid(index)) {
        return false;
    }
    const TabItem& tab = m_model.item(index);
    // The mask says which fields the caller wants; the others are left untouched. The text copy is
    // given the caller's buffer size as its limit.
    if (target.mask & TCIF_TEXT) {
        copyOut(tab.text, target.pszText, target.cchTextMax);
    }
    if (target.mask & TCIF_IMAGE) {
        target.iImage = tab.image;
    }
    if (target.mask & TCIF_PARAM) {
        target.lParam = tab.param;
    }
    if (target.mask & TCIF_STATE) {
        target.dwState = tab.state & target.dwStateMask;
    }
    return true;
}

bool TabControl::setItem(int index, const TCITEM& source) {
    if (!m_model.valid(index)) {
        return false;
    }
    TabItem& tab = m_model.item(index);
    if (source.mask & TCIF_TEXT) {
        tab.text = std::u16string(textView(source.pszText));
    }
    if (source.mask & TCIF_IMAGE) {
        tab.image = source.iImage;
    }
    if (source.mask & TCIF_PARAM) {
        tab.param = source.lParam;
    }
    if (source.mask & TCIF_STATE) {
        // Only the bits in the state mask change: state 5 with mask 6 and new bits 2 keeps bit 1,
        // drops bit 4 and sets bit 2, giving 3.
        tab.state = (tab.state & ~source.dwStateMask) | (source.dwState & source.dwStateMask);
    }
    invalidate();
    return true;
}

bool TabControl::deleteItem(int index) {
    // The model's erase does not check its index, so this test must come first. Deleting the
    // selected tab leaves none selected, and the parent gets no notification.
    if (!m_model.valid(index)) {
        return false;
    }
    m_model.erase(index);
    invalidate();
    return true;
}

// ---- Message handlers ----

LRESULT TabControl::onSetFont(HFONT font, bool redraw) {
    // Nothing is measured here, since the text height is read when it is next needed.
    m_font = font;
    if (redraw) {
        invalidate();
    }
    return 0;
}

LRESULT TabControl::onStylusDown(POINT point) {
    // Moving the focus runs the handlers of both windows before SetFocus returns, and one of them
    // may destroy this control; hence the test that follows.
    if ((style() & TCS_FOCUSNEVER) == 0 && GetFocus() != m_handle) {
        SetFocus(m_handle);
        if (m_destroyed) {
            return 0;
        }
    }
    // Set wherever on the control the tap lands, so a tap beside the tabs changes no selection but
    // still ends in NM_CLICK.
    m_pressed = true;
    changeSelection(tabAt(tabs(), point));
    return 0;
}

LRESULT TabControl::onStylusUp() {
    if (m_pressed) {
        // Cleared before the parent is told, so that its handler meets the control already
        // released.
        m_pressed = false;
        notify(NM_CLICK);
    }
    return 0;
}

LRESULT TabControl::onKeyDown(UINT key) {
    int selection = m_model.selection();
    // The keys stop at the ends and do not wrap round. With nothing selected (-1) the right key
    // goes to tab 0 and the left key does nothing.
    if (key == VK_LEFT && selection > 0) {
        changeSelection(selection - 1);
    } else if (key == VK_RIGHT && selection + 1 < m_model.count()) {
        changeSelection(selection + 1);
    }
    return 0;
}

LRESULT TabControl::onGetItemRect(int index, RECT* rect) const {
    if (!rect || !m_model.valid(index)) {
        return FALSE;
    }
    *rect = tabs()[static_cast<std::size_t>(index)];
    return TRUE;
}

LRESULT TabControl::onSetCurSel(int index) {
    // Tested here because the model's select would clear the selection for an invalid index. The
    // control refuses and keeps the selection; the -1 it returns is also what a valid call gives
    // when no tab was selected before.
    if (!m_model.valid(index)) {
        return -1;
    }
    int previous = m_model.select(index);
    if (previous != index) {
        invalidate();
    }
    return previous;
}

LRESULT TabControl::onHitTest(TCHITTESTINFO* info) const {
    if (!info) {
        return -1;
    }
    int index = tabAt(tabs(), info->pt);
    info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
    return index;
}

// The display area is the window without the strip; the other way the strip is added.
LRESULT TabControl::onAdjustRect(bool larger, RECT* rect) const {
    if (!rect) {
        return 0;
    }
    // The sign turns one formula both ways. With a strip of 23 and tabs at the top, a window
    // rectangle with top 0 becomes a display area with top 23, and the larger way takes 23 back to
    // 0. With tabs at the bottom, a bottom of 200 becomes 177.
    int strip = (larger ? 1 : -1) * stripHeight();
    if (bottom()) {
        rect->bottom += strip;
    } else {
        rect->top -= strip;
    }
    return 0;
}

LRESULT TabControl::onSetImageList(HIMAGELIST images) {
    HIMAGELIST previous = m_images;
    m_images = images;
    invalidate();
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT TabControl::onSetExtendedStyle(DWORD mask, DWORD extendedStyle) {
    DWORD previous = m_extendedStyle;
    // A zero mask stands for all the bits, so the style is then replaced whole.
    DWORD changing = mask ? mask : 0xFFFFFFFFu;
    m_extendedStyle = (m_extendedStyle & ~changing) | (extendedStyle & changing);
    invalidate();
    return static_cast<LRESULT>(previous);
}

LRESULT TabControl::onSetVersion(int version) {
    int previous = m_version;
    m_version = version;
    return previous;
}

// ---- Painting ----

LRESULT TabControl::onPaint() {
    PaintScope scope(m_handle);
    HDC dc = scope.dc();
    RECT client{};
    GetClientRect(m_handle, &client);
    // Covers the page's area as well as the strip, because WM_ERASEBKGND leaves the background to
    // this handler.
    fill(dc, client, COLOR_BTNFACE);
    HGDIOBJ previousFont = SelectObject(dc, font());
    SetBkMode(dc, TRANSPARENT);
    std::vector<RECT> rects = tabs();
    // The page's edge: the strip's first row for tabs at the bottom, its last row otherwise.
    int pageEdge = bottom() ? client.top : client.bottom - 1;
    int selection = m_model.selection();
    {
        // The pen is held in a block of its own, so it is put back before paintTab selects its own
        // pens.
        ScopedPen pen(dc, GetSysColor(COLOR_WINDOWFRAME));
        if (m_model.valid(selection)) {
            // The page's edge is drawn in two pieces with a gap under the selected tab, which
            // makes that tab look open towards the page.
            const RECT& open = rects[static_cast<std::size_t>(selection)];
            line(dc, client.left, pageEdge, open.left, pageEdge);
            line(dc, open.right, pageEdge, client.right, pageEdge);
        } else {
            line(dc, client.left, pageEdge, client.right, pageEdge);
        }
    }
    for (int i = 0; i < m_model.count(); ++i) {
        paintTab(dc, i, rects[static_cast<std::size_t>(i)], pageEdge);
    }
    // The earlier font goes back while the paint scope still holds the device context.
    SelectObject(dc, previousFont);
    return 0;
}

void TabControl::paintTab(HDC dc, int index, const RECT& tab, int pageEdge) {
    bool selected = index == m_model.selection();
    bool flat = (m_extendedStyle & TCS_EX_FLATSEPARATORS) != 0;
    // The far edge of the tab, away from the page.
    int farEdge = bottom() ? tab.bottom - 1 : tab.top;
    if (selected) {
        // The far edge lies above the page's edge for tabs at the top and below it for tabs at the
        // bottom, so min and max put them in order. The + 1 takes in the last row, which a RECT
        // leaves out.
        fill(dc, RECT{tab.left, std::min(pageEdge, farEdge), tab.right, std::max(pageEdge, farEdge) + 1},
             COLOR_WINDOW);
        ScopedPen pen(dc, GetSysColor(COLOR_WINDOWFRAME));
        line(dc, tab.left, pageEdge, tab.left, farEdge);
        line(dc, tab.left, farEdge, tab.right - 1, farEdge);
        line(dc, tab.right - 1, farEdge, tab.right - 1, pageEdge);
    } else if (flat) {
        // A short line before every unselected tab but the first, unless the selected one is there.
        if (index > 0 && index - 1 != m_model.selection()) {
            ScopedPen pen(dc, GetSysColor(COLOR_BTNSHADOW));
            line(dc, tab.left, tab.top + kSeparatorInset, tab.left, tab.bottom - kSeparatorInset);
        }
    } else {
        ScopedPen pen(dc, GetSysColor(COLOR_BTNSHADOW));
        // The sides keep off the row of the page's edge, so that line runs on unbroken under the
        // unselected tabs.
        int nearEdge = bottom() ? pageEdge + 1 : pageEdge - 1;
        line(dc, tab.left, nearEdge, tab.left, farEdge);
        line(dc, tab.left, farEdge, tab.right - 1, farEdge);
        line(dc, tab.right - 1, farEdge, tab.right - 1, nearEdge);
    }
    const TabItem& item = m_model.item(index);
    RECT content = tab;
    if (item.image >= 0 && m_images) {
        int width = imageSize(m_images).cx;
        int height = imageSize(m_images).cy;
        SIZE extent{};
        GetTextExtentPoint32(dc, item.text.c_str(), static_cast<int>(item.text.size()), &extent);
        int whole = width + (item.text.empty() ? 0 : kTabImageGap) + extent.cx;
        // Image, gap and text are centred as one block. In a tab from 10 to 70 a block of 40
        // starts at 20; a block of 80 would start at 0, so it is held at 11, just inside the tab,
        // and loses its right end instead.
        int x = std::max<int>(tab.left + 1, (tab.left + tab.right - whole) / 2);
        ImageList_Draw(m_images, item.image, dc, x, (tab.top + tab.bottom - height) / 2, ILD_TRANSPARENT);
        content.left = x + width + kTabImageGap;
        // Keeps the text's rectangle from turning inside out when the image leaves no room.
        content.right = std::max(content.left, content.right - 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &content,
                 DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        return;
    }
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // DT_NOPREFIX draws an ampersand as itself and not as an underline.
    DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &content,
             DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (selected && m_hasFocus) {
        // The frame stays two pixels inside the tab's lines and the page's edge. For a tab at the
        // top from 10 to 70, with far edge 2 and page edge 22, it is left 12, top 4, right 68,
        // bottom 21.
        RECT focus = tab;
        focus.left += 2;
        focus.right -= 2;
        (bottom() ? focus.bottom : focus.top) = farEdge + (bottom() ? -1 : 2);
        (bottom() ? focus.top : focus.bottom) = bottom() ? pageEdge + 2 : pageEdge - 1;
        ScopedPen pen(dc, GetSysColor(COLOR_BTNSHADOW));
        outline(dc, focus);
    }
}

} // namespace

LRESULT tabControlProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return tabControls().dispatch(handle, message, wParam, lParam);
}

} // namespace platform::user
