// The taskbar's volume icon and the popup it opens: the ringer's state as the sound settings hold
// it, the icon's picture of that state, and the popup with its On, Vibrate and Off buttons.
//
// The popup is built the way other programs expect to find it: a top-level window of the system
// "Dialog" class, topmost, owned by the taskbar, whose first child is a "Worker" window holding an
// inner "Dialog" with the buttons (commands kVolumeOnId, kVolumeVibrateId, kVolumeOffId). Any
// program may send the inner dialog those commands, whatever the control handle says.
#pragma once

#include <string>

#include "platform/gdi.h"
#include "platform/types.h"

namespace device::shell {

enum class RingState { Normal, Vibrate, Off };

/// The ringer's state from the ring tone's "Sound" setting: the markers for vibrate-only and off,
/// anything else (a ring tone file, or nothing) rings normally.
RingState currentRingState();

/// Puts a ringer state into effect: vibrate and off write their marker as the ring tone, keeping
/// the ring tone they replace so that Normal can put it back. Then every top-level window hears
/// of the settings change.
void setRingState(RingState state);

/// Draws the 16 x 16 loudspeaker showing a state, its top left corner at (x, y).
void drawVolumeIcon(HDC dc, int x, int y, RingState state);

/// Registers the popup's window classes in the taskbar's process; false when it cannot.
bool registerVolumePopupClasses(HINSTANCE instance);

/// Opens the popup below the bar, owned by the taskbar, and brings it to the foreground. It closes
/// itself after a command, and when it loses the foreground.
HWND openVolumePopup(HWND taskbar, HINSTANCE instance);

} // namespace device::shell
