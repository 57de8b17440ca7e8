/*
 * Passes a request to watch the foreground to the window manager.
 */
#include "platform/host/foreground_watch.h"

#include "user/window_manager.h"

namespace platform::shell {

void watchForeground(HWND watcher, UINT message) {
    user::windowManager().watchForeground(watcher, message);
}

} // namespace platform::shell
