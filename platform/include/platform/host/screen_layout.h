// How the shell divides the screen: the taskbar across the top, and below it the work area that
// programs and dialogs fill. The window system, the shell's dialogs and the taskbar itself all
// place things by these, so they cannot disagree about where the bar ends.
#pragma once

#include "platform/types.h"

namespace platform::host {

/// The height of the taskbar, in pixels from the top of the screen.
inline constexpr int kTaskbarHeight = 26;

/// The work area of a screen of that size: all of it below the taskbar.
constexpr RECT workAreaOf(int screenWidth, int screenHeight) {
    return RECT{0, kTaskbarHeight, screenWidth, screenHeight};
}

} // namespace platform::host
