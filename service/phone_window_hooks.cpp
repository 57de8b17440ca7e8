#include "phone_window_hooks.h"

#include "add_sender_contact.h"
#include "divert_worker.h"
#include "main_window.h"

std::atomic<bool> watcherStarted{false};
std::atomic<bool> phoneWindowHooked{false};
std::atomic<HWND> messengerWindow{nullptr};
std::atomic<bool> messengerSignedIn{false};
std::atomic<bool> messengerSignInPending{false};

namespace {

// Puts a window's own procedure back if the window is still there and the hook is still in place.
void restoreWindowProcedure(HWND window, WNDPROC& previousProcedure) {
    if (previousProcedure == nullptr)
        return;
    if (IsWindow(window))
        SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previousProcedure));
    previousProcedure = nullptr;
}

} // namespace

void startPhoneWindowWatcher() {
    // FIXME: the watcher thread is not built: the phone application's window is never hooked, so
    // the status cycle keeps its fast period.
}

void hookMessengerWindow(HWND) {
    // FIXME: the messenger hook is not built: the window is remembered by the caller but its
    // procedure is left alone.
}

void removeWindowHooks() {
    // FIXME: the phone window, its first child and the messenger window are not hooked yet; their
    // procedures go back here, the child before the phone window, once they are.
    restoreWindowProcedure(inboxHookedWindow, inboxPreviousProcedure);
    restoreWindowProcedure(forwardingPage, forwardingPagePreviousProcedure);
}
