// The taskbar's tray: the notification icons that programs add with Shell_NotifyIcon.
//
// Icons are named by their owner window and id and kept in the order they were added. The shell
// keeps its own copy of each picture, with the picture's origin (the module and icon resource it
// came from) so that the console can say which picture an icon shows.
//
// An icon lives as long as its owner window: once the window is destroyed (its process ended, or
// the program forgot to delete its icons) the icon is dropped the next time the tray is looked
// at, and the taskbar, which checks its icons once a second, repaints without it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "resources/icon_origin.h"

namespace platform::shell {

/// The class of the taskbar window that shows the tray.
inline constexpr const char16_t* kTaskbarClass = u"HHTaskBar";

struct TrayIcon {
    HWND owner = nullptr;
    UINT id = 0;
    UINT flags = 0;           // NIF_MESSAGE and NIF_ICON as last set
    UINT callbackMessage = 0; // meaningful with NIF_MESSAGE
    HICON picture = nullptr;  // the shell's own copy, or null
    std::optional<resources::IconOrigin> origin;
};

class Tray {
  public:
    Tray() = default;
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    /// NIM_ADD, NIM_MODIFY and NIM_DELETE with the platform's results and last errors.
    BOOL notify(DWORD message, const NOTIFYICONDATA& data);
    /// The live icons in the order added (icons of destroyed owners are dropped first).
    const std::vector<TrayIcon>& icons();
    /// True when some icon's owner window is gone, so the taskbar should repaint.
    bool hasDeadOwners() const;

  private:
    std::vector<TrayIcon>::iterator findIcon(HWND owner, UINT id);
    void prune();
    static void release(TrayIcon& icon);

    std::vector<TrayIcon> m_icons;
};

/// The tray of the booted machine.
Tray& tray();

/// The class name of an icon's owner window, in UTF-8 ("?" once the window is gone).
std::string ownerClassName(const TrayIcon& icon);
/// How the event log and the console name an icon's picture: the resource number when it came
/// from the owner's own program, "\Windows\x.exe#RES" when from another module, "none" without
/// a known origin.
std::string describePicture(const TrayIcon& icon);

} // namespace platform::shell
