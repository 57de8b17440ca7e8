// What the device's built-in programs share: per-window records, the window procedure and start-up
// that every program runs through, the single-instance rule, the message loop and a few painting
// helpers. Built on the public platform API only.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/gdi.h"
#include "platform/host/paint_scope.h"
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

/// Gives a window of the system's dialog class a procedure of the program's own, with a record
/// attached; the record keeps the class's procedure in its member dialogProcedure, for the messages
/// the program's procedure passes on.
template <typename Record>
void subclassDialogWindow(HWND window, std::unique_ptr<Record> record, WNDPROC procedure) {
    record->dialogProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWL_WNDPROC));
    attachState(window, std::move(record));
    SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
}

/// WM_DESTROY of such a window: frees the record first, puts the class's procedure back and hands
/// it the message.
template <typename Record>
LRESULT endDialogWindowSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC dialogProcedure = detachState<Record>(window)->dialogProcedure;
    SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(dialogProcedure));
    return CallWindowProc(dialogProcedure, window, message, wParam, lParam);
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

/// A window of that class, title and style covering the working area; null when it cannot be made.
HWND createWorkAreaWindow(HINSTANCE instance, LPCWSTR className, LPCWSTR title, DWORD style);

/// When the screen has turned (WM_SETTINGCHANGE), a program's top-level window that filled the
/// work area of the screen as it was fills the new one, and gets WM_SIZE; other windows stay as
/// they are. True when the window was moved.
bool followScreenTurn(HWND window);

/// One WM_PAINT between BeginPaint and EndPaint, with the window's client rectangle at hand.
using PaintSession = platform::PaintScope;

/// Whether destroying the window ends its thread's message loop (a program's main window) or not
/// (a child window of a program).
enum class OnDestroy { EndProgram, KeepRunning };

/// The window procedure of a program's window whose per-window record is a Record:
/// - WM_CREATE makes the record from the window (its constructor does the window's own set-up);
/// - WM_PAINT calls the record's paint(PaintSession&);
/// - every other message goes to the record's onMessage(window, message, wParam, lParam), which
///   returns nothing for the messages it leaves to DefWindowProc;
/// - WM_SETTINGCHANGE first lets a window that fills the work area follow a turn of the screen;
/// - WM_DESTROY frees the record and, for a program's main window, ends the program.
/// Before WM_CREATE and after WM_DESTROY messages go to DefWindowProc.
template <typename Record, OnDestroy onDestroy = OnDestroy::EndProgram>
LRESULT programProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Record* record = stateOf<Record>(window);
    switch (message) {
    case WM_CREATE:
        attachState(window, std::make_unique<Record>(window));
        return 0;
    case WM_PAINT:
        if (record) {
            PaintSession paint(window);
            record->paint(paint);
            return 0;
        }
        break;
    case WM_DESTROY:
        detachState<Record>(window);
        if constexpr (onDestroy == OnDestroy::EndProgram) {
            PostQuitMessage(0);
        }
        return 0;
    default:
        if (message == WM_SETTINGCHANGE) {
            followScreenTurn(window);
        }
        if (record) {
            if (std::optional<LRESULT> result = record->onMessage(window, message, wParam, lParam)) {
                return *result;
            }
        }
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

/// Whether a program's class carries the program's own icon (resource kProgramIconId).
enum class ProgramIcon { None, FromResources };

/// What a program with one full-screen window starts.
struct ProgramWindow {
    LPCWSTR className;
    LPCWSTR title;
    WNDPROC procedure;
    ProgramIcon icon = ProgramIcon::FromResources;
};

/// Runs a program whose one window covers the working area: a copy that already runs is brought
/// forward instead (0); otherwise the class is registered, the window opened in front and the
/// message loop run until WM_QUIT (its code). 1 when the class or the window cannot be made.
int runProgram(HINSTANCE instance, const ProgramWindow& program);

} // namespace device::programs
