// The trackbar control: a thumb on a channel between a minimum and a maximum, moved by the stylus
// or the keys, with ticks and scroll messages to the parent.
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "kernel/machine_context.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "user/common/common_controls_registry.h"
#include "user/common/control_table.h"
#include "user/paint_scope.h"

namespace platform::user {
namespace {

// An odd length gives the thumb a middle pixel: thumbRect reaches 11 / 2 = 5 pixels to each side
// of it, and 5 + 1 + 5 = 11. An even length would come out one pixel longer there.
constexpr int kThumbLength = 11; // along the channel
constexpr int kEdge = 2;
constexpr int kTickLength = 3;
constexpr int kChannelThickness = 4;

// State and geometry of one trackbar. Only the range, position, step sizes and the drag in
// progress are stored; rectangles and pixels are worked out from the window's current size and
// style whenever they are needed. Input goes through step or stylusMove, which change the position
// first and then tell the parent, while the TBM_ messages change it without telling the parent.
class Trackbar {
  public:
    explicit Trackbar(HWND handle) : m_handle(handle) {}

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    DWORD style() const { return static_cast<DWORD>(GetWindowLong(m_handle, GWL_STYLE)); }
    bool vertical() const { return (style() & TBS_VERT) != 0; }
    // With no size set, a page follows the range: 0 to 100 gives 20, and 0 to 3 gives 3 / 5 = 0,
    // raised to 1 so that a page step still moves the thumb.
    int pageSize() const { return m_pageSize > 0 ? m_pageSize : std::max((m_max - m_min) / 5, 1); }

    // Geometry, in "along" (the channel's direction) and "across" coordinates.
    int length() const;
    int breadth() const;
    // The thumb's centre at the minimum, chosen so that its near end stays kEdge inside the
    // window: 2 + 5 = 7, which puts the thumb on pixels 2 to 12.
    int firstPixel() const { return kEdge + kThumbLength / 2; }
    // The centre at the maximum: a length of 100 gives 99 - 2 - 5 = 92. In a window too short for
    // the thumb to travel it equals firstPixel, so the span is zero and not negative.
    int lastPixel() const { return std::max(length() - 1 - kEdge - kThumbLength / 2, firstPixel()); }
    int tickSpace() const { return (style() & TBS_NOTICKS) ? 0 : kTickLength + 1; }
    bool ticksBefore() const { return (style() & (TBS_TOP | TBS_BOTH)) != 0; }
    bool ticksAfter() const { return (style() & TBS_TOP) == 0 || (style() & TBS_BOTH) != 0; }
    int thumbAcrossStart() const { return kEdge + (ticksBefore() ? tickSpace() : 0); }
    // At least one pixel past the start, so a very thin window still gives the thumb a rectangle
    // that is not inverted.
    int thumbAcrossEnd() const {
        return std::max(breadth() - kEdge - (ticksAfter() ? tickSpace() : 0), thumbAcrossStart() + 1);
    }
    RECT makeRect(int alongStart, int alongEnd, int acrossStart, int acrossEnd) const;
    int pixelOf(int position) const;
    int positionAt(int pixel) const;
    RECT thumbRect() const;
    RECT channelRect() const;
    int along(POINT point) const { return vertical() ? point.y : point.x; }
    int tickCount() const;

    void setPosition(int position, bool redraw);
    void setRange(int minimum, int maximum, bool redraw);
    void scroll(int code);
    void step(int code, int position);

    void stylusDown(POINT point);
    void stylusMove(POINT point);
    void stylusUp();
    void keyDown(UINT key);
    void paint(HDC dc);

    HWND m_handle;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_lineSize = 1;
    int m_pageSize = 0; // 0: a fifth of the range
    int m_ticFrequency = 1;
    // Page marks a tap on the channel: later stylus moves are ignored, but the release still has
    // to send TB_ENDTRACK.
    enum class Tracking { None, Thumb, Page } m_tracking = Tracking::None;
    // How far from the thumb's centre the stylus took hold; subtracting it during a drag keeps the
    // thumb from jumping to centre itself under the stylus.
    int m_grabOffset = 0;
};

// The table is fetched through the current kernel context on each call, not kept in a static of
// this code.
ControlTable<Trackbar>& trackbars() {
    return kernel::currentContext().attachment<ControlTable<Trackbar>>();
}

int Trackbar::length() const {
    RECT client{};
    GetClientRect(m_handle, &client);
    return vertical() ? client.bottom - client.top : client.right - client.left;
}

int Trackbar::breadth() const {
    RECT client{};
    GetClientRect(m_handle, &client);
    return vertical() ? client.right - client.left : client.bottom - client.top;
}

// Turns along and across into x and y. Code that goes through here needs no case of its own for
// vertical bars; the ends are exclusive, as in other RECTs.
RECT Trackbar::makeRect(int alongStart, int alongEnd, int acrossStart, int acrossEnd) const {
    return vertical() ? RECT{acrossStart, alongStart, acrossEnd, alongEnd}
                      : RECT{alongStart, acrossStart, alongEnd, acrossEnd};
}

// Maps the range linearly onto the thumb's travel, rounding down. With centres from 7 to 92 and a
// range of 0 to 100, position 50 gives 50 * 85 / 100 = 42, so pixel 49. An empty range puts the
// thumb at the start and avoids dividing by zero.
int Trackbar::pixelOf(int position) const {
    if (m_max <= m_min) {
        return firstPixel();
    }
    long long span = lastPixel() - firstPixel();
    return firstPixel() +
           static_cast<int>((static_cast<long long>(position - m_min) * span) / (m_max - m_min));
}

int Trackbar::positionAt(int pixel) const {
    int span = lastPixel() - firstPixel();
    if (span <= 0 || m_max <= m_min) {
        return m_min;
    }
    // Pixels beyond the travel count as its ends, so a drag past the window stops at the minimum
    // or maximum. Adding half the span rounds to the nearest: with a span of 85 and a range of
    // 100, pixel 50 gives offset 43 and (4300 + 42) / 85 = 51.
    long long offset = std::clamp(pixel - firstPixel(), 0, span);
    long long range = m_max - m_min;
    // The nearest position to the pixel.
    return m_min + static_cast<int>((offset * range + span / 2) / span);
}

RECT Trackbar::thumbRect() const {
    int center = pixelOf(m_position);
    return makeRect(center - kThumbLength / 2, center + kThumbLength / 2 + 1, thumbAcrossStart(),
                    thumbAcrossEnd());
}

RECT Trackbar::channelRect() const {
    int middle = (thumbAcrossStart() + thumbAcrossEnd()) / 2;
    return makeRect(kEdge, length() - kEdge, middle - kChannelThickness / 2, middle + kChannelThickness / 2);
}

int Trackbar::tickCount() const {
    if (style() & TBS_NOTICKS) {
        return 0;
    }
    if (!(style() & TBS_AUTOTICKS) || m_max <= m_min) {
        return m_max > m_min ? 2 : 1;
    }
    int frequency = std::max(m_ticFrequency, 1);
    // The - 1 keeps a tick that would fall on the maximum from being counted twice: 0 to 9 by 3
    // gives 8 / 3 = 2 (at 3 and 6), 4 with the ends; 0 to 10 by 3 gives 3, so 5.
    int inner = (m_max - m_min - 1) / frequency; // ticks strictly between the ends
    return inner + 2;
}

// Callers may pass a position outside the range, as the line and page steps do near the ends; it
// is clamped here. An unchanged position causes no repaint.
void Trackbar::setPosition(int position, bool redraw) {
    int clamped = std::clamp(position, m_min, std::max(m_min, m_max));
    if (clamped == m_position) {
        return;
    }
    m_position = clamped;
    if (redraw) {
        InvalidateRect(m_handle, nullptr, TRUE);
    }
}

// Keeps m_min <= m_position <= m_max. A maximum below the minimum is raised to it, which also
// meets std::clamp's demand for ordered bounds.
void Trackbar::setRange(int minimum, int maximum, bool redraw) {
    m_min = minimum;
    m_max = std::max(maximum, minimum);
    m_position = std::clamp(m_position, m_min, m_max);
    if (redraw) {
        InvalidateRect(m_handle, nullptr, TRUE);
    }
}

void Trackbar::scroll(int code) {
    bool track = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
    // The position travels in the high word for the two thumb codes and is 0 for the others. That
    // word holds 16 bits, so a parent with a larger range has to ask with TBM_GETPOS.
    WPARAM wParam = MAKEWPARAM(code, track ? m_position : 0);
    if (HWND parent = GetParent(m_handle)) {
        SendMessage(parent, vertical() ? WM_VSCROLL : WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(m_handle));
    }
}

// The position is stored before the parent hears of it, so a TBM_GETPOS sent from its scroll
// handler reads the new value. The message goes out even when the thumb was already at the end and
// did not move.
void Trackbar::step(int code, int position) {
    setPosition(position, true);
    scroll(code);
}

void Trackbar::stylusDown(POINT point) {
    if (GetFocus() != m_handle) {
        SetFocus(m_handle);
    }
    RECT thumb = thumbRect();
    // With the capture, moves and the release keep coming here when the stylus leaves the window.
    SetCapture(m_handle);
    int at = along(point);
    int center = pixelOf(m_position);
    if (point.x >= thumb.left && point.x < thumb.right && point.y >= thumb.top && point.y < thumb.bottom) {
        m_tracking = Tracking::Thumb;
        m_grabOffset = at - center;
        return;
    }
    // A tap on the channel moves the thumb a page towards the stylus.
    // FIXME: holding the stylus on the channel steps once; it does not repeat until the thumb
    // reaches the stylus.
    m_tracking = Tracking::Page;
    if (at < center) {
        step(TB_PAGEUP, m_position - pageSize());
    } else {
        step(TB_PAGEDOWN, m_position + pageSize());
    }
}

void Trackbar::stylusMove(POINT point) {
    if (m_tracking != Tracking::Thumb) {
        return;
    }
    int position = positionAt(along(point) - m_grabOffset);
    // Several pixels can map to one position, so the parent gets TB_THUMBTRACK only when the
    // position really changes.
    if (position != m_position) {
        setPosition(position, true);
        scroll(TB_THUMBTRACK);
    }
}

void Trackbar::stylusUp() {
    if (m_tracking == Tracking::None) {
        return;
    }
    Tracking was = m_tracking;
    // Cleared before the capture is released and the parent is told, so a handler that re-enters
    // the control finds no drag in progress.
    m_tracking = Tracking::None;
    if (GetCapture() == m_handle) {
        ReleaseCapture();
    }
    // A drag ends with its final position and then TB_ENDTRACK; a page tap sends only the latter,
    // its step having been reported on the way down.
    if (was == Tracking::Thumb) {
        scroll(TB_THUMBPOSITION);
    }
    scroll(TB_ENDTRACK);
}

void Trackbar::keyDown(UINT key) {
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        step(TB_LINEUP, m_position - m_lineSize);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        step(TB_LINEDOWN, m_position + m_lineSize);
        break;
    case VK_PRIOR:
        step(TB_PAGEUP, m_position - pageSize());
        break;
    case VK_NEXT:
        step(TB_PAGEDOWN, m_position + pageSize());
        break;
    case VK_HOME:
        step(TB_TOP, m_min);
        break;
    case VK_END:
        step(TB_BOTTOM, m_max);
        break;
    default:
        break;
    }
}

void Trackbar::paint(HDC dc) {
    RECT client{};
    GetClientRect(m_handle, &client);
    HBRUSH background = nullptr;
    // The parent may choose the background brush by answering WM_CTLCOLORSTATIC; a null answer, or
    // no parent, falls back to the system colour.
    if (HWND parent = GetParent(m_handle)) {
        background = reinterpret_cast<HBRUSH>(SendMessage(
            parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_handle)));
    }
    FillRect(dc, &client, background ? background : GetSysColorBrush(COLOR_STATIC));

    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ previousPen = SelectObject(dc, shadow);
    // Outlines a rectangle with whichever pen is selected. Right and bottom are exclusive, hence
    // the - 1.
    auto frame = [&](const RECT& rect) {
        MoveToEx(dc, rect.left, rect.top, nullptr);
        LineTo(dc, rect.right - 1, rect.top);
        LineTo(dc, rect.right - 1, rect.bottom - 1);
        LineTo(dc, rect.left, rect.bottom - 1);
        LineTo(dc, rect.left, rect.top);
    };

    RECT channel = channelRect();
    FillRect(dc, &channel, GetSysColorBrush(COLOR_WINDOW));
    frame(channel);

    SelectObject(dc, dark);
    auto tickAt = [&](int position) {
        int pixel = pixelOf(position);
        if (ticksBefore()) {
            // Leaves one blank pixel between ticks and thumb: the thumb starts at 2 + 4 = 6, so
            // end is 5 and the tick covers pixels 2 to 4, LineTo leaving out its end point.
            int end = thumbAcrossStart() - 1;
            RECT r = makeRect(pixel, pixel + 1, end - kTickLength, end);
            MoveToEx(dc, r.left, r.top, nullptr);
            LineTo(dc, vertical() ? r.right : r.left, vertical() ? r.top : r.bottom);
        }
        if (ticksAfter()) {
            int start = thumbAcrossEnd() + 1;
            RECT r = makeRect(pixel, pixel + 1, start, start + kTickLength);
            MoveToEx(dc, r.left, r.top, nullptr);
            LineTo(dc, vertical() ? r.right : r.left, vertical() ? r.top : r.bottom);
        }
    };
    if (!(style() & TBS_NOTICKS)) {
        tickAt(m_min);
        if (style() & TBS_AUTOTICKS) {
            // Starts one step past the minimum and stops short of the maximum, because both ends
            // are drawn separately; tickCount must agree with this loop.
            for (int position = m_min + std::max(m_ticFrequency, 1); position < m_max;
                 position += std::max(m_ticFrequency, 1)) {
                tickAt(position);
            }
        }
        tickAt(m_max);
    }

    RECT thumb = thumbRect();
    bool focused = GetFocus() == m_handle;
    FillRect(dc, &thumb, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    frame(thumb);
    // The pens can be deleted only once neither is selected in the device context.
    SelectObject(dc, previousPen);
    DeleteObject(shadow);
    DeleteObject(dark);
}

LRESULT Trackbar::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    auto point = [&] {
        // The casts through SHORT keep the sign: under capture, a stylus left of or above the
        // window gives negative coordinates.
        return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    };
    switch (message) {
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move the focus between its controls.
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SIZE:
        // The thumb's colour depends on the focus and the geometry on the window's size, so each
        // of these needs a full repaint.
        InvalidateRect(m_handle, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
        stylusDown(point());
        return 0;
    case WM_MOUSEMOVE:
        stylusMove(point());
        return 0;
    case WM_LBUTTONUP:
        stylusUp();
        return 0;
    case WM_KEYDOWN:
        keyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_KEYUP:
        switch (wParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
            // Ends what the key press began: repeated WM_KEYDOWN messages each step, and the
            // parent gets one TB_ENDTRACK when the key is let go.
            scroll(TB_ENDTRACK);
            break;
        default:
            break;
        }
        return 0;
    case WM_ERASEBKGND:
        // Claims the erasing as done, since paint fills the whole client area itself; erasing as
        // well would flicker.
        return 1;
    case WM_PAINT: {
        PaintScope scope(m_handle);
        paint(scope.dc());
        return 0;
    }
    case TBM_GETPOS:
        return m_position;
    case TBM_SETPOS:
        setPosition(static_cast<int>(lParam), wParam != 0);
        return 0;
    case TBM_GETRANGEMIN:
        return m_min;
    case TBM_GETRANGEMAX:
        return m_max;
    case TBM_SETRANGE:
        setRange(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)), wParam != 0);
        return 0;
    case TBM_SETRANGEMIN:
        // A minimum above the maximum pulls the maximum up: 150 on a range of 0 to 100 gives 150
        // to 150. TBM_SETRANGEMAX pulls the minimum down in the same way.
        setRange(static_cast<int>(lParam), std::max(m_max, static_cast<int>(lParam)), wParam != 0);
        return 0;
    case TBM_SETRANGEMAX:
        setRange(std::min(m_min, static_cast<int>(lParam)), static_cast<int>(lParam), wParam != 0);
        return 0;
    case TBM_SETTICFREQ:
        // At least 1, because tickCount divides by the frequency and paint steps by it.
        m_ticFrequency = std::max(static_cast<int>(wParam), 1);
        InvalidateRect(m_handle, nullptr, TRUE);
        return 0;
    case TBM_GETNUMTICS:
        return tickCount();
    case TBM_SETPAGESIZE: {
        // The caller gets the size that was in effect, which may be the computed fifth of the
        // range.
        int previous = pageSize();
        m_pageSize = std::max(static_cast<int>(lParam), 1);
        return previous;
    }
    case TBM_GETPAGESIZE:
        return pageSize();
    case TBM_SETLINESIZE: {
        int previous = m_lineSize;
        m_lineSize = std::max(static_cast<int>(lParam), 1);
        return previous;
    }
    case TBM_GETLINESIZE:
        return m_lineSize;
    case TBM_GETTHUMBRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam)) {
            *rect = thumbRect();
        }
        return 0;
    case TBM_GETCHANNELRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam)) {
            *rect = channelRect();
        }
        return 0;
    default:
        return DefWindowProc(m_handle, message, wParam, lParam);
    }
}

} // namespace

LRESULT trackbarProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return trackbars().dispatch(handle, message, wParam, lParam);
}

} // namespace platform::user
