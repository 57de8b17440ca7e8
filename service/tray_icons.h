// The main tray icon and the indicator and shortcut icons of the taskbar.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Frame of the main icon's animation while a divert runs; -1 when the normal picture is shown.
extern std::int32_t iconFrame;

// Adds the permanent main icon, owned by the main window like every other icon of the program.
void addMainIcon(HWND owner);
// Removes every indicator icon and then the main icon.
void removeAllIcons();
// Brings every indicator and shortcut icon in line with the settings and the status record.
void updateIndicators();
// Shows the next frame of the main icon's divert animation.
void animateMainIcon();
// Puts the normal main icon back after the animation.
void restoreMainIcon();
