/*
 * Moves the foreground window and the keyboard focus, and tells the windows that lose and gain
 * them. The calls that change either one resolve and check their handle, store the new window in
 * the window manager and only then notify the old window and the new one. Foreground and focus are
 * separate state there, and activate() itself leaves the focus alone. The active window and the
 * foreground window are one and the same here.
 */
#include "user/activation.h"

#include "kernel/scheduler.h"
#include "user/painting.h"
#include "user/window_manager.h"

using namespace platform;
using namespace platform::user;

namespace {

bool canActivate(Window* window) {
    return window && !window->isChild() && !window->destroying && window->visible() &&
           (window->style & WS_DISABLED) == 0 && (window->exStyle & WS_EX_NOACTIVATE) == 0;
}

} // namespace

namespace platform::user {

void activate(HWND handle) {
    WindowManager& manager = windowManager();
    HWND previous = manager.foreground();
    if (previous == handle) {
        return;
    }
    // Stored before either message goes out, so a handler that asks for the foreground window gets
    // the new one, and a nested activate() for the same handle returns at once.
    manager.setForegroundRaw(handle);
    if (previous) {
        SendNotifyMessage(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0),
                          reinterpret_cast<LPARAM>(handle));
    }
    if (handle) {
        SendNotifyMessage(handle, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(previous));
    }
}

void activateAfterClose(HWND preferred) {
    WindowManager& manager = windowManager();
    if (canActivate(manager.find(preferred))) {
        activate(preferred);
        return;
    }
    for (HWND handle : manager.zOrder()) {
        if (canActivate(manager.find(handle)) && handle != manager.foreground()) {
            activate(handle);
            return;
        }
    }
    // No window can take over. The raw setter is used, so the old foreground window gets no
    // WM_ACTIVATE.
    manager.setForegroundRaw(nullptr);
}

} // namespace platform::user

BOOL SetForegroundWindow(HWND handle) {
    WindowManager& manager = windowManager();
    auto raw = reinterpret_cast<std::uintptr_t>(handle);
    // The lowest bit of the handle is a flag and not part of the handle: 0x1235 means window
    // 0x1234 together with its owned windows. It is cleared before the lookup.
    bool withOwned = (raw & 1) != 0;
    HWND target = manager.topLevelOf(reinterpret_cast<HWND>(raw & ~static_cast<std::uintptr_t>(1)));
    Window* window = manager.find(target);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->exStyle & WS_EX_NOACTIVATE) {
        return FALSE;
    }
    // A copy, since the calls below reorder the manager's list; comparing the two at the end
    // limits zOrderChanged() to real changes.
    std::vector<HWND> oldZOrder = manager.zOrder();
    manager.bringToTop(target);
    HWND activated = target;
    // Owned windows come along above their owner; the topmost of them that can take activation
    // becomes the foreground window, as a modal dialog does over its disabled owner.
    if (withOwned || (window->style & WS_DISABLED)) {
        std::vector<HWND> owned;
        for (HWND top : manager.zOrder()) {
            if (Window* w = manager.find(top); w && w->owner == target) {
                owned.push_back(top);
            }
        }
        // Raised from the lowest up to keep their order: with A above B, B is raised first and A
        // last, so A ends on top again.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            manager.bringToTop(*it);
        }
        for (HWND candidate : owned) {
            Window* w = manager.find(candidate);
            if (w && w->visible() && (w->style & WS_DISABLED) == 0 && (w->exStyle & WS_EX_NOACTIVATE) == 0) {
                activated = candidate;
                break;
            }
        }
    }
    if (oldZOrder != manager.zOrder()) {
        zOrderChanged(oldZOrder);
    }
    activate(activated);
    return TRUE;
}

HWND GetForegroundWindow() {
    WindowManager* manager = currentWindowManager();
    return manager ? manager->foreground() : nullptr;
}

HWND SetActiveWindow(HWND handle) {
    HWND previous = GetForegroundWindow();
    WindowManager& manager = windowManager();
    Window* window = manager.find(manager.topLevelOf(handle));
    if (!window || (window->exStyle & WS_EX_NOACTIVATE)) {
        return nullptr;
    }
    activate(window->handle);
    return previous;
}

HWND GetActiveWindow() {
    return GetForegroundWindow();
}

namespace {

/// Every dialog that holds the window as a child (directly or through other children) remembers it
/// as its focused control, to give the focus back to it when the dialog is active again.
void noteDialogFocus(WindowManager& manager, HWND focus) {
    // Climbs for as long as the window is a child. A top-level dialog is still noted, because its
    // record is set while the loop stands on its child.
    for (Window* child = manager.find(focus); child && child->isChild();) {
        Window* parent = manager.find(child->parent);
        if (parent && parent->dialog) {
            parent->dialog->savedFocus = focus;
        }
        child = parent;
    }
}

} // namespace

HWND SetFocus(HWND handle) {
    WindowManager& manager = windowManager();
    HWND previous = manager.focus();
    if (handle && !manager.find(handle)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (previous == handle) {
        return previous;
    }
    // Stored before the messages, so GetFocus() already gives the new window inside a WM_KILLFOCUS
    // handler.
    manager.setFocusRaw(handle);
    noteDialogFocus(manager, handle);
    if (previous) {
        SendNotifyMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    }
    if (handle) {
        SendNotifyMessage(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND GetFocus() {
    WindowManager* manager = currentWindowManager();
    return manager ? manager->focus() : nullptr;
}
