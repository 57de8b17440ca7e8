// Where the taskbar draws what: the title on the left, the clock on the right, the volume icon
// left of the clock, and the tray icons between them, the first icon added rightmost. While the
// foreground window has an ok button in its title, the button takes the clock's place at the
// right end and the clock is not shown; nothing else moves.
//
// Icons that do not fit in the bar are reached through a chevron in the leftmost tray slot: a tap
// on it opens a small popup below the bar that shows the rest, in the same order, in rows of
// kOverflowColumns. The console's `trayclick` and the tests place their taps from this layout, so
// the taskbar and what drives it can never disagree about where an icon is.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/host/rect.h"
#include "platform/host/screen_layout.h"
#include "platform/types.h"

namespace device::shell {

using platform::host::kTaskbarHeight;
inline constexpr int kTrayIconSize = 16;
inline constexpr int kTraySlotWidth = 18; // an icon and a 2-pixel gap
inline constexpr int kTrayIconTop = (kTaskbarHeight - kTrayIconSize) / 2;
/// The title keeps at least this much of the bar's left side.
inline constexpr int kTitleMinimumWidth = 70;
inline constexpr int kOverflowColumns = 6;
inline constexpr int kOverflowPadding = 3;

inline constexpr const char16_t* kTaskbarClassName = u"HHTaskBar";
inline constexpr const char16_t* kOverflowClassName = u"HHTaskBarOverflow";
inline constexpr const char16_t* kTodayClassName = u"DesktopExplorerWindow";

// The volume popup: a top-level "Dialog" below the bar under the volume icon, whose first child
// is a "Worker" holding the inner "Dialog" with the ring buttons. Other programs operate it by
// these classes and command numbers, so they must stay as they are.
inline constexpr const char16_t* kDialogClassName = u"Dialog";
inline constexpr const char16_t* kWorkerClassName = u"Worker";
inline constexpr int kVolumeOnId = 521;      // normal ringing with the saved ring tone
inline constexpr int kVolumeVibrateId = 522; // vibrate only
inline constexpr int kVolumeOffId = 523;     // ringer off

struct TrayLayout {
    /// Screen rectangles of the icons shown in the bar; icon i (in the order added) is at slots[i].
    std::vector<RECT> slots;
    /// The chevron's rectangle when some icons do not fit; icons from slots.size() on overflow.
    std::optional<RECT> chevron;
};

/// The clock's rectangle ("hh:mm", right-aligned).
RECT clockRect(int screenWidth);
/// The volume icon's rectangle; its centre is (screen width - 72, 10).
RECT volumeRect(int screenWidth);
/// The title bar's ok button, in the clock's place at the right end of the bar.
RECT okButtonRect(int screenWidth);
/// The volume popup's screen rectangle, below the bar under the volume icon.
RECT volumePopupRect(int screenWidth);
/// The title's rectangle (the Start flag and the foreground window's title) for a tray layout.
RECT titleRect(int screenWidth, const TrayLayout& layout);
/// The bar's tray layout for that many icons.
TrayLayout layoutTray(int screenWidth, std::size_t iconCount);

/// The overflow popup's screen rectangle for that many overflow icons, below the chevron.
RECT overflowPopupRect(int screenWidth, std::size_t overflowCount);
/// The screen rectangle of overflow icon k inside the popup.
RECT overflowSlot(int screenWidth, std::size_t overflowCount, std::size_t k);

/// Whether a point lies in a rectangle (right and bottom excluded).
using platform::contains;

} // namespace device::shell
