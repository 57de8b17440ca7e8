// What the device's built-in programs share: per-window records, the single-instance rule, the
// message loop and a few painting helpers. Built on the public platform API only.
#pragma once

#include <memory>
#include <string_view>

#include "platform/gdi.h"
#include "platform/user.h"

namespace device::programs {

/// Attaches a window's record at WM_CREATE; the window owns it until detachState at WM_DESTROY.
template <typename State> void attachState(HWND window, std::unique_ptr<State> state) {
    SetWindowLongPtr(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(state.release()));
}

/// The record attached to a window, or null before WM_CREATE and after WM_DESTROY.
template <typename State> State* stateOf(HWND window) {
    return reinterpret_cast<State*>(GetWindowLongPtr(window, GWL_USERDATA));
}

/// Takes a window's record back so that it is freed.
template <typename State> std::unique_ptr<State> detachState(HWND window) {
    std::unique_ptr<State> state(stateOf<State>(window));
    SetWindowLongPtr(window, GWL_USERDATA, 0);
    return state;
}

/// A program that already runs is brought forward instead of started twice: true when a window
/// of that class (and title, when given) exists and was brought to the foreground.
bool bringExistingForward(LPCWSTR className, LPCWSTR title = nullptr);

/// Registers a class of the program; false when it cannot.
bool registerProgramClass(HINSTANCE instance, LPCWSTR className, WNDPROC procedure, HBRUSH background,
                          HICON icon = nullptr);

/// Runs the thread's message loop until WM_QUIT; returns the quit code.
int runMessageLoop();

/// A Tahoma font of that pixel height and weight; delete it with DeleteObject.
HFONT createFont(int pixelHeight, int weight);

/// Draws a line of text in a rectangle with the font and colour, on a transparent background.
void drawTextLine(HDC dc, std::u16string_view text, RECT rect, HFONT font, COLORREF color, UINT format);

/// Fills a rectangle with a colour.
void fillColor(HDC dc, const RECT& rect, COLORREF color);

/// The working area of a program window: the screen below the taskbar.
RECT workArea();

} // namespace device::programs
