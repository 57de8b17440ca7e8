// The shell's colours: the dark blue of the taskbar, the white drawn on it, and the pale blue of
// the popups that drop from the bar (the tray's overflow, the volume popup), edged in the bar's
// blue so they read as part of it.
#pragma once

#include "platform/gdi.h"

namespace device::shell {

inline constexpr COLORREF kBarColor = RGB(0, 40, 128);
inline constexpr COLORREF kBarTextColor = RGB(255, 255, 255);
inline constexpr COLORREF kPopupColor = RGB(224, 228, 240);
inline constexpr COLORREF kPopupEdgeColor = kBarColor;

} // namespace device::shell
