// The device's shell programs: the taskbar across the top of the screen and the Today screen.
#pragma once

#include "platform/types.h"

namespace device::shell {

/// The taskbar program: the "HHTaskBar" window with the title, the tray and the clock.
int taskbarMain(HINSTANCE instance, LPCWSTR commandLine);
/// The Today screen program: the "DesktopExplorerWindow" window below the taskbar.
int todayMain(HINSTANCE instance, LPCWSTR commandLine);

inline constexpr const char16_t* kTaskbarProgram = u"\\Windows\\taskbar.exe";
inline constexpr const char16_t* kTodayProgram = u"\\Windows\\today.exe";

} // namespace device::shell
