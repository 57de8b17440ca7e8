// What the taskbar asks of a window's title ok button: whether the window has one, and pressing it
// (the window then gets the ok command 0x10000001). The taskbar's ok button and the console's `ok`
// both go through here, so they agree about which windows show the button.
#pragma once

#include "platform/types.h"

namespace device::shell {

// FIXME: forward to platform::shell::hasTitleOkButton and pressTitleOkButton (shell/title_ok.h)
// once the dialog calls that keep the ok button land; until then no window shows one.
inline bool windowHasTitleOk([[maybe_unused]] HWND window) {
    return false;
}

inline void pressWindowTitleOk([[maybe_unused]] HWND window) {}

} // namespace device::shell
