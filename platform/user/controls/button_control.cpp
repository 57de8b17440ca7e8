// The BUTTON class: push and default push buttons, check boxes, radio buttons and group boxes,
// pressed while the stylus holds them, clicked by a tap, BM_CLICK or the space key.
#include <algorithm>

#include "user/controls/control_parts.h"
#include "user/controls/control_support.h"
#include "user/paint_scope.h"

namespace platform::user::controls {

namespace {

constexpr int kBoxSize = 11;

struct ButtonState : ControlBase {
    UINT check = BST_UNCHECKED;
    bool pushed = false;  // drawn pressed
    bool holding = false; // the stylus or the space key holds it
    bool focused = false;
};

DWORD buttonType(HWND handle) {
    return styleOf(handle) & BS_TYPEMASK;
}

bool isCheckType(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
           type == BS_AUTORADIOBUTTON || type == 5 /* BS_3STATE */ || type == 6 /* BS_AUTO3STATE */;
}

bool isRadioType(DWORD type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

/// The radio buttons of the group the button is in: from the sibling that starts the group (with
/// WS_GROUP) to the one before the next group.
std::vector<HWND> radioGroupOf(HWND handle) {
    WindowManager& manager = windowManager();
    Window* window = manager.find(handle);
    Window* parent = window && window->isChild() ? manager.find(window->parent) : nullptr;
    if (!parent) {
        return {handle};
    }
    const std::vector<HWND>& siblings = parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), handle);
    if (at == siblings.end()) {
        return {handle};
    }
    auto first = at;
    while (first != siblings.begin()) {
        Window* w = manager.find(*first);
        if (w && (w->style & WS_GROUP)) {
            break;
        }
        --first;
    }
    std::vector<HWND> group;
    for (auto it = first; it != siblings.end(); ++it) {
        Window* w = manager.find(*it);
        if (it != first && w && (w->style & WS_GROUP)) {
            break;
        }
        if (w && equalsIgnoreCase(w->windowClass->name, u"BUTTON") &&
            (w->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            group.push_back(*it);
        }
    }
    return group;
}

void setChecked(HWND handle, ButtonState& state, UINT check) {
    if (state.check != check) {
        state.check = check;
        InvalidateRect(handle, nullptr, TRUE);
    }
}

void setPushed(HWND handle, ButtonState& state, bool pushed) {
    if (state.pushed != pushed) {
        state.pushed = pushed;
        InvalidateRect(handle, nullptr, TRUE);
    }
}

/// What a click does: an automatic box changes its state, then the parent hears of it.
void click(HWND handle, ButtonState& state) {
    DWORD type = buttonType(handle);
    if (type == BS_AUTOCHECKBOX) {
        setChecked(handle, state, state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    } else if (type == 6 /* BS_AUTO3STATE */) {
        setChecked(handle, state, (state.check + 1) % 3);
    } else if (type == BS_AUTORADIOBUTTON) {
        for (HWND other : radioGroupOf(handle)) {
            if (ButtonState* otherState = stateOf<ButtonState>(other); otherState && other != handle) {
                setChecked(other, *otherState, BST_UNCHECKED);
            }
        }
        setChecked(handle, state, BST_CHECKED);
    }
    notifyParent(handle, BN_CLICKED);
}

void drawText(HDC dc, HWND handle, ButtonState& state, RECT area, UINT horizontal) {
    Window* window = windowManager().find(handle);
    if (!window) {
        return;
    }
    DWORD style = window->style;
    UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    DWORD align = style & BS_CENTER;
    if (align == BS_LEFT) {
        horizontal = DT_LEFT;
    } else if (align == BS_RIGHT) {
        horizontal = DT_RIGHT;
    } else if (align == BS_CENTER) {
        horizontal = DT_CENTER;
    }
    format |= horizontal;
    HGDIOBJ oldFont = SelectObject(dc, fontOf(state));
    SetBkMode(dc, TRANSPARENT);
    if (style & BS_MULTILINE) {
        // Wrapped text sits in the middle of the button as a block.
        RECT measure = area;
        int height = DrawText(dc, window->text.c_str(), static_cast<int>(window->text.size()), &measure,
                              format | DT_CALCRECT);
        int top = area.top + std::max(0, (area.bottom - area.top - height) / 2);
        area.top = top;
    }
    DrawText(dc, window->text.c_str(), static_cast<int>(window->text.size()), &area, format);
    SelectObject(dc, oldFont);
}

void drawCheckMark(HDC dc, const RECT& box, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    for (int offset = 0; offset < 2; ++offset) {
        POINT mark[3] = {{box.left + 2, box.top + 4 + offset},
                         {box.left + 4, box.top + 6 + offset},
                         {box.left + 9, box.top + 1 + offset}};
        Polyline(dc, mark, 3);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void drawRadio(HDC dc, const RECT& box, bool checked, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // A round mark drawn as an octagon that fits the box.
    int l = box.left;
    int t = box.top;
    int s = kBoxSize - 1;
    POINT ring[9] = {{l + 3, t},     {l + s - 3, t}, {l + s, t + 3}, {l + s, t + s - 3}, {l + s - 3, t + s},
                     {l + 3, t + s}, {l, t + s - 3}, {l, t + 3},     {l + 3, t}};
    Polyline(dc, ring, 9);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (checked) {
        HBRUSH dot = CreateSolidBrush(colour);
        RECT inner{l + 3, t + 3, l + s - 2, t + s - 2};
        FillRect(dc, &inner, dot);
        DeleteObject(dot);
    }
}

void paintButton(HWND handle, ButtonState& state) {
    PaintScope paint(handle);
    HDC dc = paint.dc();
    RECT client = paint.client();
    DWORD style = styleOf(handle);
    DWORD type = style & BS_TYPEMASK;
    bool disabled = (style & WS_DISABLED) != 0;
    bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
    HBRUSH brush = controlColours(handle, dc, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    COLORREF text = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
    if (push) {
        if (state.pushed) {
            FillRect(dc, &client, GetSysColorBrush(COLOR_HIGHLIGHT));
            text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        } else {
            FillRect(dc, &client, brush);
        }
        frameRect(dc, client, disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0),
                  type == BS_DEFPUSHBUTTON ? 2 : 1);
        SetTextColor(dc, text);
        RECT area = client;
        inset(area, 3);
        drawText(dc, handle, state, area, DT_CENTER);
    } else if (type == BS_GROUPBOX) {
        FillRect(dc, &client, brush);
        int lineHeight = lineHeightOf(handle, fontOf(state));
        RECT frame{client.left, client.top + lineHeight / 2, client.right, client.bottom};
        frameRect(dc, frame, RGB(0, 0, 0));
        Window* window = windowManager().find(handle);
        if (window && !window->text.empty()) {
            HGDIOBJ oldFont = SelectObject(dc, fontOf(state));
            RECT label{client.left + 6, client.top, client.right - 6, client.top + lineHeight};
            DrawText(dc, window->text.c_str(), static_cast<int>(window->text.size()), &label,
                     DT_SINGLELINE | DT_CALCRECT);
            label.left -= 2;
            label.right += 2;
            FillRect(dc, &label, brush);
            label.left += 2;
            SetTextColor(dc, text);
            SetBkMode(dc, TRANSPARENT);
            DrawText(dc, window->text.c_str(), static_cast<int>(window->text.size()), &label, DT_SINGLELINE);
            SelectObject(dc, oldFont);
        }
    } else {
        FillRect(dc, &client, brush);
        int top = (client.bottom - kBoxSize) / 2;
        if (style & BS_MULTILINE) {
            top = std::max(0, top);
        }
        RECT box{client.left, top, client.left + kBoxSize, top + kBoxSize};
        COLORREF mark = disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
        if (isRadioType(type)) {
            drawRadio(dc, box, state.check == BST_CHECKED, mark);
        } else {
            FillRect(dc, &box,
                     state.pushed ? GetSysColorBrush(COLOR_BTNFACE) : GetSysColorBrush(COLOR_WINDOW));
            frameRect(dc, box, mark);
            if (state.check == BST_CHECKED) {
                drawCheckMark(dc, box, mark);
            } else if (state.check == BST_INDETERMINATE) {
                RECT inner = box;
                inset(inner, 3);
                FillRect(dc, &inner, GetSysColorBrush(COLOR_GRAYTEXT));
            }
        }
        SetTextColor(dc, text);
        RECT area{client.left + kBoxSize + 4, client.top, client.right, client.bottom};
        drawText(dc, handle, state, area, DT_LEFT);
        if (state.focused) {
            // The focus shows as a dotted line under the label.
            HPEN pen = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            MoveToEx(dc, area.left, client.bottom - 1, nullptr);
            LineTo(dc, client.right - 1, client.bottom - 1);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
    }
}

LRESULT dialogCode(DWORD type) {
    switch (type) {
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

LRESULT buttonProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        attachState<ButtonState>(handle);
        return 0;
    }
    ButtonState* state = stateOf<ButtonState>(handle);
    if (!state) {
        return DefWindowProc(handle, message, wParam, lParam);
    }
    LRESULT result = 0;
    if (handleFontMessage(handle, *state, message, wParam, lParam, result)) {
        return result;
    }
    DWORD type = buttonType(handle);
    switch (message) {
    case WM_PAINT:
        paintButton(handle, *state);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return dialogCode(type);
    case WM_ENABLE:
        if (!wParam) {
            state->holding = false;
            setPushed(handle, *state, false);
        }
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX || (styleOf(handle) & WS_DISABLED)) {
            return 0;
        }
        state->holding = true;
        SetCapture(handle);
        setPushed(handle, *state, true);
        return 0;
    case WM_MOUSEMOVE:
        if (state->holding && GetCapture() == handle) {
            RECT client{};
            GetClientRect(handle, &client);
            setPushed(handle, *state, containsPoint(client, pointOf(lParam)));
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!state->holding) {
            return 0;
        }
        state->holding = false;
        bool wasPushed = state->pushed;
        if (GetCapture() == handle) {
            ReleaseCapture();
        }
        RECT client{};
        GetClientRect(handle, &client);
        setPushed(handle, *state, false);
        if (wasPushed && containsPoint(client, pointOf(lParam))) {
            click(handle, *state);
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX) {
            state->holding = true;
            setPushed(handle, *state, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && state->holding) {
            state->holding = false;
            setPushed(handle, *state, false);
            click(handle, *state);
        }
        return 0;
    case WM_SETFOCUS:
        state->focused = true;
        InvalidateRect(handle, nullptr, TRUE);
        if (styleOf(handle) & BS_NOTIFY) {
            notifyParent(handle, BN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        if (state->holding && GetCapture() != handle) {
            state->holding = false;
            setPushed(handle, *state, false);
        }
        InvalidateRect(handle, nullptr, TRUE);
        if (styleOf(handle) & BS_NOTIFY) {
            notifyParent(handle, BN_KILLFOCUS);
        }
        return 0;
    case BM_CLICK:
        if ((styleOf(handle) & WS_DISABLED) == 0) {
            click(handle, *state);
        }
        return 0;
    case BM_GETCHECK:
        return isCheckType(type) ? state->check : BST_UNCHECKED;
    case BM_SETCHECK:
        if (isCheckType(type)) {
            UINT check = static_cast<UINT>(wParam);
            bool threeState = type == 5 || type == 6;
            setChecked(handle, *state,
                       check == BST_INDETERMINATE && threeState ? BST_INDETERMINATE
                       : check == BST_CHECKED                   ? BST_CHECKED
                                                                : BST_UNCHECKED);
        }
        return 0;
    case BM_GETSTATE:
        return state->check | (state->pushed ? BST_PUSHED : 0) | (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        setPushed(handle, *state, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        Window* window = windowManager().find(handle);
        if (window) {
            window->style = (window->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
            if (LOWORD(lParam)) {
                InvalidateRect(handle, nullptr, TRUE);
            }
        }
        return 0;
    }
    default:
        return DefWindowProc(handle, message, wParam, lParam);
    }
}

} // namespace

WNDPROC buttonClassProcedure() {
    return buttonProcedure;
}

} // namespace platform::user::controls
