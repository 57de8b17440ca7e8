// What the standard controls share: their state records, fonts, colours from the parent,
// notifications and the handset's look (white fields, black one-pixel frames).
#pragma once

#include <string>
#include <string_view>

#include "platform/gdi.h"
#include "platform/host/rect.h"
#include "platform/host/utf.h"
#include "platform/user.h"
#include "user/window_manager.h"

namespace platform::user::controls {

/// The part of every control's state that the common messages use.
struct ControlBase : ControlState {
    HFONT font = nullptr; // null: the default GUI font
};

/// The control's state record, or null for a window that has none of that type.
template <typename State> State* stateOf(HWND handle) {
    Window* window = windowManager().find(handle);
    return window ? dynamic_cast<State*>(window->control.get()) : nullptr;
}

/// Attaches a fresh state record to a window (at WM_CREATE); it goes with the window.
template <typename State> State* attachState(HWND handle) {
    Window* window = windowManager().find(handle);
    if (!window) {
        return nullptr;
    }
    auto state = std::make_unique<State>();
    State* raw = state.get();
    window->control = std::move(state);
    return raw;
}

DWORD styleOf(HWND handle);
HFONT fontOf(const ControlBase& state);
/// Handles WM_SETFONT and WM_GETFONT; true when the message was one of them.
bool handleFontMessage(HWND handle, ControlBase& state, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result);

/// WM_COMMAND with the control's id and the code to its parent (the owner for a popup).
void notifyParent(HWND control, WORD code);

/// Sets the control's default colours on the DC, asks the parent with the WM_CTLCOLOR* message
/// and returns the brush to fill with: the parent's, or the default when it returns none.
HBRUSH controlColours(HWND control, HDC dc, UINT message);

/// Draws a rectangle's outline, thickness pixels wide, inside the rectangle.
void frameRect(HDC dc, const RECT& rect, COLORREF colour, int thickness = 1);

/// The height of a line of text in the control's font.
int lineHeightOf(HWND handle, HFONT font);

/// The height of an item of a list (a list box's or a combo box's): a line with a pixel of space
/// above and below.
int itemHeightOf(HWND handle, const ControlBase& state);

/// Text without '&' prefixes ("&&" is one '&').
std::u16string withoutPrefixes(std::u16string_view text);

/// Whether a point lies in a rectangle (right and bottom excluded).
constexpr bool containsPoint(const RECT& rect, POINT point) {
    return platform::contains(rect, point);
}
/// Moves each edge of a rectangle inwards by amount pixels.
void inset(RECT& rect, int amount);
POINT pointOf(LPARAM lParam);

/// A DC for the control with its font selected, released at the end of the scope.
class ControlDc {
  public:
    ControlDc(HWND window, HFONT font);
    ~ControlDc();
    ControlDc(const ControlDc&) = delete;
    ControlDc& operator=(const ControlDc&) = delete;
    HDC get() const { return m_dc; }
    int textWidth(std::u16string_view text) const;

  private:
    HWND m_window;
    HDC m_dc;
    HGDIOBJ m_oldFont;
};

} // namespace platform::user::controls
