// The BUTTON class: push and default push buttons, check boxes, radio buttons and group boxes,
// pressed while the stylus holds them, clicked by a tap, BM_CLICK or the space key.
#include <algorithm>

#include "user/controls/control_parts.h"
#include "user/controls/control_support.h"
#include "user/paint_scope.h"

namespace platform::user::controls {

namespace {

constexpr int kBoxSize = 11;
// A box beside text at the top of its button (BS_TOP) sits this far below the top, level with the first line.
constexpr int kTopBoxOffset = 1;

struct ButtonState : ControlBase {
    UINT check = BST_UNCHECKED;
    bool pushed = false;  // drawn pressed
    bool holding = false; // the stylus or the space key holds it
    bool focused = false;
};

DWORD buttonType(HWND handle) {
    return styleOf(handle) & BS_TYPEMASK;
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

/// Draws the button's text in the area and returns where the text stands: the box the focus
/// mark goes around.
RECT drawText(HDC dc, HWND handle, ButtonState& state, RECT area, UINT horizontal) {
    Window* window = windowManager().find(handle);
    if (!window) {
        return RECT{area.left, area.top, area.left, area.top};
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
    const WCHAR* text = window->text.c_str();
    int length = static_cast<int>(window->text.size());
    RECT measure = area;
    DrawText(dc, text, length, &measure, format | DT_CALCRECT);
    int width = std::min(measure.right - measure.left, area.right - area.left);
    int height = std::min(measure.bottom - measure.top, area.bottom - area.top);
    bool centred = !(style & BS_MULTILINE) || (style & BS_VCENTER) != BS_TOP;
    if ((style & BS_MULTILINE) && centred) {
        // Wrapped text sits in the middle of the button as a block, or at its top with BS_TOP.
        area.top += std::max(0, (area.bottom - area.top - height) / 2);
    }
    DrawText(dc, text, length, &area, format);
    SelectObject(dc, oldFont);
    RECT placed{area.left, area.top, area.left + width, area.top + height};
    if (horizontal == DT_CENTER) {
        placed.left += (area.right - area.left - width) / 2;
    } else if (horizontal == DT_RIGHT) {
        placed.left = area.right - width;
    }
    placed.right = placed.left + width;
    if (!(style & BS_MULTILINE)) {
        placed.top += (area.bottom - area.top - height) / 2;
        placed.bottom = placed.top + height;
    }
    return placed;
}

/// The focus mark around the text, a pixel clear of it, kept inside the button.
void drawTextFocus(HDC dc, const RECT& text, const RECT& client) {
    if (isEmpty(text)) {
        return;
    }
    RECT mark{text.left - 1, text.top - 1, text.right + 1, text.bottom + 1};
    mark = intersect(mark, client);
    DrawFocusRect(dc, &mark);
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

/// What painting one button needs: its DC and area, its style and state, and the colours its
/// parent chose.
struct ButtonPaint {
    HWND handle;
    ButtonState& state;
    HDC dc;
    RECT client;
    DWORD style;
    bool disabled;
    HBRUSH brush;
    COLORREF text;
};

void paintPushButton(const ButtonPaint& p) {
    COLORREF text = p.text;
    if (p.state.pushed) {
        FillRect(p.dc, &p.client, GetSysColorBrush(COLOR_HIGHLIGHT));
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else {
        FillRect(p.dc, &p.client, p.brush);
    }
    bool isDefault = (p.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    frameRect(p.dc, p.client, p.disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0), isDefault ? 2 : 1);
    SetTextColor(p.dc, text);
    RECT area = p.client;
    inset(area, 3);
    drawText(p.dc, p.handle, p.state, area, DT_CENTER);
    if (p.state.focused && area.right > area.left + 1 && area.bottom > area.top + 1) {
        // The focus shows as a dotted rectangle just inside the frame.
        RECT mark = p.client;
        inset(mark, isDefault ? 3 : 2);
        DrawFocusRect(p.dc, &mark);
    }
}

void paintGroupBox(const ButtonPaint& p) {
    FillRect(p.dc, &p.client, p.brush);
    int lineHeight = lineHeightOf(p.handle, fontOf(p.state));
    RECT frame{p.client.left, p.client.top + lineHeight / 2, p.client.right, p.client.bottom};
    frameRect(p.dc, frame, RGB(0, 0, 0));
    Window* window = windowManager().find(p.handle);
    if (!window || window->text.empty()) {
        return;
    }
    // The label breaks the frame's top edge, on the parent's background.
    HGDIOBJ oldFont = SelectObject(p.dc, fontOf(p.state));
    RECT label{p.client.left + 6, p.client.top, p.client.right - 6, p.client.top + lineHeight};
    DrawText(p.dc, window->text.c_str(), static_cast<int>(window->text.size()), &label,
             DT_SINGLELINE | DT_CALCRECT);
    label.left -= 2;
    label.right += 2;
    FillRect(p.dc, &label, p.brush);
    label.left += 2;
    SetTextColor(p.dc, p.text);
    SetBkMode(p.dc, TRANSPARENT);
    DrawText(p.dc, window->text.c_str(), static_cast<int>(window->text.size()), &label, DT_SINGLELINE);
    SelectObject(p.dc, oldFont);
}

void drawCheckBox(const ButtonPaint& p, const RECT& box, COLORREF mark) {
    FillRect(p.dc, &box, p.state.pushed ? GetSysColorBrush(COLOR_BTNFACE) : GetSysColorBrush(COLOR_WINDOW));
    frameRect(p.dc, box, mark);
    if (p.state.check == BST_CHECKED) {
        drawCheckMark(p.dc, box, mark);
    } else if (p.state.check == BST_INDETERMINATE) {
        RECT inner = box;
        inset(inner, 3);
        FillRect(p.dc, &inner, GetSysColorBrush(COLOR_GRAYTEXT));
    }
}

void drawRadioBox(const ButtonPaint& p, const RECT& box, COLORREF mark) {
    drawRadio(p.dc, box, p.state.check == BST_CHECKED, mark);
}

/// A box (or a ring) beside a label, with the focus shown around the label.
void paintBoxed(const ButtonPaint& p, void (*drawBox)(const ButtonPaint&, const RECT&, COLORREF)) {
    FillRect(p.dc, &p.client, p.brush);
    int top = (p.client.bottom - kBoxSize) / 2;
    if (p.style & BS_MULTILINE) {
        top = std::max(0, top);
    }
    if ((p.style & BS_VCENTER) == BS_TOP) {
        // The box stands beside the first line of the text.
        top = std::min(top, kTopBoxOffset);
    }
    RECT box{p.client.left, top, p.client.left + kBoxSize, top + kBoxSize};
    drawBox(p, box, p.disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
    SetTextColor(p.dc, p.text);
    RECT area{p.client.left + kBoxSize + 4, p.client.top, p.client.right, p.client.bottom};
    RECT text = drawText(p.dc, p.handle, p.state, area, DT_LEFT);
    if (p.state.focused) {
        drawTextFocus(p.dc, text, p.client);
    }
}

void paintCheckBox(const ButtonPaint& p) {
    paintBoxed(p, drawCheckBox);
}

void paintRadioButton(const ButtonPaint& p) {
    paintBoxed(p, drawRadioBox);
}

/// What a click does to the button's own state before the parent hears of it.
enum class OnClick { Nothing, Toggle, CycleThree, CheckInGroup };
/// Which check states the button keeps.
enum class Checks { None, TwoStates, ThreeStates };

/// Each type of button: how it is drawn, which colour message asks the parent for its colours,
/// what it tells the dialog manager, which check states it keeps and what a click does.
struct ButtonKind {
    DWORD type;
    void (*paint)(const ButtonPaint&);
    UINT colourMessage;
    LRESULT dialogCode;
    Checks checks;
    OnClick onClick;
};

constexpr ButtonKind kButtonKinds[] = {
    {BS_PUSHBUTTON, paintPushButton, WM_CTLCOLORBTN, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, Checks::None,
     OnClick::Nothing},
    {BS_DEFPUSHBUTTON, paintPushButton, WM_CTLCOLORBTN, DLGC_BUTTON | DLGC_DEFPUSHBUTTON, Checks::None,
     OnClick::Nothing},
    {BS_CHECKBOX, paintCheckBox, WM_CTLCOLORSTATIC, DLGC_BUTTON, Checks::TwoStates, OnClick::Nothing},
    {BS_AUTOCHECKBOX, paintCheckBox, WM_CTLCOLORSTATIC, DLGC_BUTTON, Checks::TwoStates, OnClick::Toggle},
    {BS_RADIOBUTTON, paintRadioButton, WM_CTLCOLORSTATIC, DLGC_BUTTON | DLGC_RADIOBUTTON, Checks::TwoStates,
     OnClick::Nothing},
    {BS_3STATE, paintCheckBox, WM_CTLCOLORSTATIC, DLGC_BUTTON, Checks::ThreeStates, OnClick::Nothing},
    {BS_AUTO3STATE, paintCheckBox, WM_CTLCOLORSTATIC, DLGC_BUTTON, Checks::ThreeStates, OnClick::CycleThree},
    {BS_GROUPBOX, paintGroupBox, WM_CTLCOLORSTATIC, DLGC_STATIC, Checks::None, OnClick::Nothing},
    {BS_AUTORADIOBUTTON, paintRadioButton, WM_CTLCOLORSTATIC, DLGC_BUTTON | DLGC_RADIOBUTTON,
     Checks::TwoStates, OnClick::CheckInGroup},
};

// Types without an entry (user and owner-drawn buttons) draw as a plain box and keep no check.
constexpr ButtonKind kOtherButton{0,           paintCheckBox, WM_CTLCOLORSTATIC,
                                  DLGC_BUTTON, Checks::None,  OnClick::Nothing};

const ButtonKind& kindOf(DWORD type) {
    for (const ButtonKind& kind : kButtonKinds) {
        if (kind.type == type) {
            return kind;
        }
    }
    return kOtherButton;
}

/// What a click does: an automatic box changes its state, then the parent hears of it.
void click(HWND handle, ButtonState& state) {
    switch (kindOf(buttonType(handle)).onClick) {
    case OnClick::Toggle:
        setChecked(handle, state, state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case OnClick::CycleThree:
        setChecked(handle, state, (state.check + 1) % 3);
        break;
    case OnClick::CheckInGroup:
        for (HWND other : radioGroupOf(handle)) {
            if (ButtonState* otherState = stateOf<ButtonState>(other); otherState && other != handle) {
                setChecked(other, *otherState, BST_UNCHECKED);
            }
        }
        setChecked(handle, state, BST_CHECKED);
        break;
    case OnClick::Nothing:
        break;
    }
    notifyParent(handle, BN_CLICKED);
}

void paintButton(HWND handle, ButtonState& state) {
    PaintScope paint(handle);
    HDC dc = paint.dc();
    DWORD style = styleOf(handle);
    const ButtonKind& kind = kindOf(style & BS_TYPEMASK);
    bool disabled = (style & WS_DISABLED) != 0;
    HBRUSH brush = controlColours(handle, dc, kind.colourMessage);
    COLORREF text = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
    kind.paint(ButtonPaint{handle, state, dc, paint.client(), style, disabled, brush, text});
}

/// The check state a BM_SETCHECK asks for, as the kind can hold it.
UINT checkFor(const ButtonKind& kind, UINT asked) {
    if (asked == BST_INDETERMINATE && kind.checks == Checks::ThreeStates) {
        return BST_INDETERMINATE;
    }
    return asked == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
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
        return kindOf(type).dialogCode;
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
        // A tap gives the button the keyboard focus, as it does any control that takes it.
        if (GetFocus() != handle) {
            SetFocus(handle);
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
        return kindOf(type).checks != Checks::None ? state->check : BST_UNCHECKED;
    case BM_SETCHECK:
        if (kindOf(type).checks != Checks::None) {
            setChecked(handle, *state, checkFor(kindOf(type), static_cast<UINT>(wParam)));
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
