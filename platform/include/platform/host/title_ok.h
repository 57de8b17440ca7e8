// The ok button that the taskbar shows in the title bar of a window made with SHInitDialog's
// done-button flag (or created with WS_EX_CAPTIONOKBTN).
#pragma once

#include "platform/types.h"

namespace platform::shell {

/// The command parameter of a tap on the title bar's ok button: IDOK with notification 0x1000.
inline constexpr WPARAM kTitleOkCommand = 0x10000001;

/// True when the window shows the ok button in the title bar (false for a handle that names no
/// window). Call it on the device's side.
PLATFORM_API bool hasTitleOkButton(HWND window);

/// Presses the window's title bar ok button, when it shows one: the window gets WM_COMMAND with wParam
/// 0x10000001 and lParam 0. Sent without waiting for the answer, so a caller on another thread (the taskbar,
/// the console) is not held while the dialog closes or asks a question.
PLATFORM_API void pressTitleOkButton(HWND window);

} // namespace platform::shell
