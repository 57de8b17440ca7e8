// The soft input panel: an on-screen keyboard docked just above the menu bar, across the screen.
//
// Rules
// - The panel is one window of class "SipWndClass" on a thread of the shell's own (outside every
//   program, so no program's end takes it away), made the first time the panel goes up. It never
//   becomes active and never takes the focus: a tap on a key types into the window that has the
//   focus, as the hardware keys do (characters as WM_CHAR, backspace, enter and space as key
//   presses), so the dialog being typed into stays in front with its edit focused.
// - Up or down is the panel's state, changed at once by the menu bar's button, SipSetInfo or a
//   dialog's input-panel-down flag; the window follows when the shell's thread runs. Every change
//   is an event line ("sip up", "sip down") and reaches every top-level window as WM_SETTINGCHANGE
//   with SPI_SETSIPINFO.
// - Locked (SIPF_LOCKED through SipSetInfo), the menu bar's button no longer moves it; programs
//   still can.
// - A turned screen moves the panel to the new bottom and width.
#pragma once

#include "platform/types.h"

namespace platform::shell {

inline constexpr const char16_t* kInputPanelClass = u"SipWndClass";

/// Whether the soft input panel is up on the running machine.
bool inputPanelUp();
bool inputPanelLocked();
/// Raises or lowers the panel; nothing happens when it already is where asked.
void setInputPanel(bool up);
void setInputPanelLocked(bool locked);
/// Where the panel is (or would be, when down) in screen coordinates.
RECT inputPanelRect();

} // namespace platform::shell
