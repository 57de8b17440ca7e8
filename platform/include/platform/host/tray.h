// The taskbar's tray as the device's shell draws it and the console looks at it: the notification
// icons that programs add with Shell_NotifyIcon, in the order they were added. Call these on the
// device's side (the taskbar's thread, or inside Machine::execute).
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::shell {

/// A tray icon as the taskbar shows it.
struct TrayIconView {
    HWND owner = nullptr;
    UINT id = 0;
    UINT flags = 0;           // NIF_MESSAGE and NIF_ICON as last set
    UINT callbackMessage = 0; // meaningful with NIF_MESSAGE
    HICON picture = nullptr;  // the shell's own copy, valid while the icon is in the tray; or null
    std::string ownerClass;   // the owner window's class name in UTF-8, "?" once it is gone
    /// How the event log and the console name the picture: the resource number when it came from
    /// the owner's own program, "\Windows\x.exe#RES" when from another module, "none" without a
    /// known origin.
    std::string pictureName;
};

/// The live icons of the running machine's tray, in the order added; icons whose owner window is
/// gone are dropped first.
PLATFORM_API std::vector<TrayIconView> trayIcons();
/// True when some icon's owner window is gone since the tray was last looked at, so the taskbar
/// should repaint.
PLATFORM_API bool trayHasDeadOwners();

} // namespace platform::shell
