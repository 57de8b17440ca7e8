/*
 * Shared helpers that control procedures call while they handle messages: choosing fonts and
 * colours, notifying the parent, drawing outlines and measuring text. Windows are looked up by
 * handle in the window manager, and a handle it does not know gives a neutral result (no style, no
 * notification, the default brush). Text is measured through ControlDc, which keeps the given font
 * selected for its lifetime, so callers that pass fontOf's choice measure with the font they draw
 * with.
 */
#include "user/controls/control_support.h"

namespace platform::user::controls {

DWORD styleOf(HWND handle) {
    Window* window = windowManager().find(handle);
    return window ? window->style : 0;
}

HFONT fontOf(const ControlBase& state) {
    return state.font ? state.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

bool handleFontMessage(HWND handle, ControlBase& state, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) {
    if (message == WM_SETFONT) {
        state.font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam is the caller's request to redraw at once; without it the new
        // font shows at the next paint.
        if (LOWORD(lParam)) {
            InvalidateRect(handle, nullptr, TRUE);
        }
        result = 0;
        return true;
    }
    if (message == WM_GETFONT) {
        // Answers with the font as it was set, so null when none was, not the default that fontOf
        // falls back to.
        result = reinterpret_cast<LRESULT>(state.font);
        return true;
    }
    return false;
}

void notifyParent(HWND control, WORD code) {
    Window* window = windowManager().find(control);
    if (!window) {
        return;
    }
    HWND parent = window->isChild() ? window->parent : window->owner;
    if (parent) {
        // Sent, not posted: the parent's handler has run by the time this returns and may have
        // changed the control.
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(window->id), code),
                    reinterpret_cast<LPARAM>(control));
    }
}

HBRUSH controlColours(HWND control, HDC dc, UINT message) {
    bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    int backgroundIndex = field ? COLOR_WINDOW : COLOR_STATIC;
    int textIndex = field ? COLOR_WINDOWTEXT : COLOR_STATICTEXT;
    if (message == WM_CTLCOLORBTN) {
        backgroundIndex = COLOR_BTNFACE;
        textIndex = COLOR_BTNTEXT;
    }
    // The defaults go in before the parent is asked, so that any colours its handler sets on the
    // DC stand.
    SetTextColor(dc, GetSysColor(textIndex));
    SetBkColor(dc, GetSysColor(backgroundIndex));
    HBRUSH brush = nullptr;
    Window* window = windowManager().find(control);
    HWND parent = window ? (window->isChild() ? window->parent : window->owner) : nullptr;
    if (parent) {
        brush = reinterpret_cast<HBRUSH>(
            SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    }
    return brush ? brush : GetSysColorBrush(backgroundIndex);
}

void frameRect(HDC dc, const RECT& rect, COLORREF colour, int thickness) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT edges[4] = {
        {rect.left, rect.top, rect.right, rect.top + thickness},
        {rect.left, rect.bottom - thickness, rect.right, rect.bottom},
        {rect.left, rect.top, rect.left + thickness, rect.bottom},
        {rect.right - thickness, rect.top, rect.right, rect.bottom},
    };
    for (const RECT& edge : edges) {
        FillRect(dc, &edge, brush);
    }
    DeleteObject(brush);
}

int itemHeightOf(HWND handle, const ControlBase& state) {
    return lineHeightOf(handle, fontOf(state)) + 2;
}

int lineHeightOf(HWND handle, HFONT font) {
    ControlDc dc(handle, font);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc.get(), &metrics);
    // The fallback keeps the height positive when the metrics cannot be read.
    return metrics.tmHeight > 0 ? metrics.tmHeight : 13;
}

std::u16string withoutPrefixes(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            // Skipping the second '&' of a pair keeps it from counting as a prefix: "&Cut &&
            // Paste" gives "Cut & Paste". A lone '&' at the end is dropped.
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out.push_back(u'&');
                ++i;
            }
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

void inset(RECT& rect, int amount) {
    rect.left += amount;
    rect.top += amount;
    rect.right -= amount;
    rect.bottom -= amount;
}

POINT pointOf(LPARAM lParam) {
    // The halves are signed: during a capture the point can lie left of or above the window, and
    // 0xFFFF must read as -1.
    return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

ControlDc::ControlDc(HWND window, HFONT font) : m_window(window), m_dc(GetDC(window)) {
    m_oldFont = SelectObject(m_dc, font);
}

ControlDc::~ControlDc() {
    // The old font goes back before the DC is released, so the control's font is not left selected
    // in it.
    SelectObject(m_dc, m_oldFont);
    ReleaseDC(m_window, m_dc);
}

int ControlDc::textWidth(std::u16string_view text) const {
    if (text.empty()) {
        return 0;
    }
    SIZE size{};
    GetTextExtentPoint32(m_dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

} // namespace platform::user::controls
