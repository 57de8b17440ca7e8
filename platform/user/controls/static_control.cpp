// The STATIC class: text (aligned, wrapped or not, with or without '&' prefixes), an icon, a border.
#include "platform/resources.h"
#include "user/controls/control_parts.h"
#include "user/controls/control_support.h"
#include "user/paint_scope.h"

namespace platform::user::controls {

namespace {

// The icon is a borrowed handle: nothing here destroys it, and the set messages hand the old one
// back to the sender.
struct StaticState : ControlBase {
    HICON icon = nullptr;
};

// The type is a number in the low five bits, with flags above it, so it must be masked before
// comparing: SS_ICON with SS_CENTERIMAGE is 0x203, which masks to 3.
DWORD staticType(DWORD style) {
    return style & 0x1F;
}

/// An icon named by the static's text: "#N" or a number for an id, otherwise a resource name.
HICON iconNamedBy(HWND handle, const std::u16string& name) {
    Window* window = windowManager().find(handle);
    if (!window || name.empty()) {
        return nullptr;
    }
    std::u16string_view digits = name;
    if (digits.front() == u'#') {
        digits.remove_prefix(1);
    }
    // A lone "#" leaves no digits and is looked up as a name.
    bool numeric = !digits.empty();
    unsigned value = 0;
    for (char16_t c : digits) {
        // Testing the value before each multiplication keeps a long run of digits from
        // overflowing. "65536" gets through the loop and is turned away by the range check after
        // it.
        if (c < u'0' || c > u'9' || value > 0xFFFF) {
            numeric = false;
            break;
        }
        value = value * 10 + static_cast<unsigned>(c - u'0');
    }
    if (numeric && value <= 0xFFFF) {
        // Integer resource ids have 16 bits. "#12" and "12" both load id 12; a text that fails as
        // a number is passed on whole, with its "#".
        return LoadIcon(window->instance, MAKEINTRESOURCE(value));
    }
    return LoadIcon(window->instance, name.c_str());
}

void paintStatic(HWND handle, StaticState& state) {
    PaintScope paint(handle);
    HDC dc = paint.dc();
    DWORD style = styleOf(handle);
    RECT client = paint.client();
    HBRUSH brush = controlColours(handle, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &client, brush);
    if (style & WS_BORDER) {
        // The frame is drawn before the rectangle shrinks, so the icon or text stays inside the
        // border.
        frameRect(dc, client, RGB(0, 0, 0));
        inset(client, 1);
    }
    DWORD type = staticType(style);
    if (type == SS_ICON) {
        if (state.icon) {
            int x = client.left;
            int y = client.top;
            if (style & SS_CENTERIMAGE) {
                // Centring assumes an icon of 32 by 32: in a client 100 wide it starts at 34.
                x = (client.left + client.right - 32) / 2;
                y = (client.top + client.bottom - 32) / 2;
            }
            DrawIcon(dc, x, y, state.icon);
        }
        // An icon static stops here, because its text is the icon's name and not something to
        // show.
        return;
    }
    Window* window = windowManager().find(handle);
    UINT format = DT_TOP;
    switch (type) {
    case SS_CENTER:
        format |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_LEFTNOWORDWRAP:
        format |= DT_LEFT | DT_SINGLELINE;
        break;
    // Plain left text and the types not listed above all wrap; only SS_LEFTNOWORDWRAP stays on one
    // line.
    default:
        format |= DT_LEFT | DT_WORDBREAK;
        break;
    }
    if (style & SS_NOPREFIX) {
        format |= DT_NOPREFIX;
    }
    if (style & WS_DISABLED) {
        // Set after controlColours has had the device context, so grey replaces a text colour
        // chosen there.
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, fontOf(state));
    std::u16string text = window ? window->text : std::u16string();
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &client, format);
    SelectObject(dc, oldFont);
}

LRESULT staticProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    // The state is attached here, so this must come before the lookup below. Messages that arrive
    // without a state go to the default procedure.
    if (message == WM_CREATE) {
        StaticState* state = attachState<StaticState>(handle);
        if (state && staticType(styleOf(handle)) == SS_ICON) {
            const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
            // The name comes from the creation data and is resolved once; of the messages handled
            // here, only STM_SETICON and STM_SETIMAGE change the icon later.
            std::u16string name =
                create && create->lpszName ? std::u16string(create->lpszName) : std::u16string();
            state->icon = iconNamedBy(handle, name);
        }
        return 0;
    }
    StaticState* state = stateOf<StaticState>(handle);
    if (!state) {
        return DefWindowProc(handle, message, wParam, lParam);
    }
    LRESULT result = 0;
    if (handleFontMessage(handle, *state, message, wParam, lParam, result)) {
        return result;
    }
    switch (message) {
    case WM_PAINT:
        paintStatic(handle, *state);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since painting fills the whole client area itself;
        // erasing first would only add flicker.
        return 1;
    case WM_ENABLE:
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        // The parent hears of a tap only if the static was created with SS_NOTIFY.
        if (styleOf(handle) & SS_NOTIFY) {
            notifyParent(handle, STN_CLICKED);
        }
        return 0;
    case STM_SETICON:
    case STM_SETIMAGE: {
        if (message == STM_SETIMAGE && wParam != IMAGE_ICON) {
            return 0;
        }
        HICON previous = state->icon;
        // STM_SETICON carries the icon in wParam, while STM_SETIMAGE uses wParam for the image
        // type and lParam for the handle. The previous icon is returned so that the sender can
        // free it.
        state->icon = reinterpret_cast<HICON>(message == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
        InvalidateRect(handle, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(state->icon);
    case STM_GETIMAGE:
        return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(state->icon) : 0;
    default:
        return DefWindowProc(handle, message, wParam, lParam);
    }
}

} // namespace

WNDPROC staticClassProcedure() {
    return staticProcedure;
}

} // namespace platform::user::controls
