// What every modal loop of the platform (dialogs, popup menus) does to wait for its next message.
#pragma once

#include "platform/user.h"

namespace platform::user {

/// Waits for the thread's next message. False when the modal loop should end instead: on a failure,
/// or on WM_QUIT, which belongs to the thread's own loop and is posted again for it.
inline bool getModalMessage(MSG& message) {
    BOOL got = GetMessage(&message, nullptr, 0, 0);
    if (got == 0) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return false;
    }
    return got != -1;
}

} // namespace platform::user
