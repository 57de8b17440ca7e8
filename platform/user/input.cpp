/*
 * Turns stylus actions and keys into messages posted to a window's thread queue, so they are
 * handled when that thread next fetches them. A stylus action goes to the capture window, or else
 * to the deepest visible window under the point, and keys go to an open popup menu, the focus or
 * the foreground window. A scroll bar drag takes moves and ups before either is considered. A down
 * does more than the rest: it brings the top-level window forward, may start a scroll bar drag,
 * and is remembered so that the next one can become a double tap.
 */
#include "user/input.h"

#include <cstdlib>

#include "kernel/kernel.h"
#include "kernel/machine_context.h"
#include "platform/host/rect.h"
#include "user/activation.h"
#include "user/popup_menu.h"
#include "user/window_manager.h"
#include "user/window_scroll.h"

using namespace platform;
using namespace platform::user;

namespace {

// Two downs on the same window within this time and distance make a double tap.
constexpr std::uint64_t kDoubleTapMs = 500;
// Measured on each axis by itself: an offset of (4, 4) still counts, (5, 0) does not.
constexpr int kDoubleTapDistancePx = 4;

// The last down that was posted as a plain WM_LBUTTONDOWN, kept with the current machine context.
// While valid is false the next down cannot complete a double tap.
struct LastDown {
    HWND window = nullptr;
    POINT point{};
    std::uint64_t timeMs = 0;
    bool valid = false;
};

// Descends from parent to the innermost visible child under the point, and gives parent itself
// when no child is hit. Disabled children are found too; refusing them is left to deliverStylus.
HWND childAt(HWND parent, POINT screenPoint) {
    WindowManager& manager = windowManager();
    Window* window = manager.find(parent);
    if (!window) {
        return nullptr;
    }
    // The first child is on top of its siblings.
    for (HWND child : window->children) {
        Window* c = manager.find(child);
        // Skipping a hidden child skips everything below it as well.
        if (!c || !c->visible()) {
            continue;
        }
        RECT rect{};
        GetWindowRect(child, &rect);
        if (contains(rect, screenPoint)) {
            return childAt(child, screenPoint);
        }
    }
    return parent;
}

// Packs x into the low word and y into the high word as signed 16-bit values. Under capture the
// point may lie outside the client area: x = -5 is packed as 0xFFFB, and the receiver must
// sign-extend it.
LPARAM clientPoint(HWND window, POINT screenPoint) {
    POINT client = screenPoint;
    ScreenToClient(window, &client);
    return MAKELPARAM(static_cast<SHORT>(client.x), static_cast<SHORT>(client.y));
}

HWND keyTarget() {
    WindowManager& manager = windowManager();
    if (HWND menu = openPopupMenuWindow()) {
        return menu;
    }
    if (HWND focus = manager.focus()) {
        return focus;
    }
    return manager.foreground();
}

// Zero means the key has no character, and deliverKey then posts no WM_CHAR.
WCHAR characterOf(UINT virtualKey) {
    switch (virtualKey) {
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_RETURN:
        return 13;
    case VK_ESCAPE:
        return 27;
    case VK_SPACE:
        return u' ';
    default:
        return 0;
    }
}

} // namespace

// The first visible top-level window in z-order that contains the point decides; windows behind it
// are not tried. A disabled window is returned as well, which deliverStylus needs in order to
// bring its dialog forward.
HWND WindowFromPoint(POINT point) {
    WindowManager* manager = currentWindowManager();
    if (!manager) {
        return nullptr;
    }
    for (HWND top : manager->zOrder()) {
        Window* window = manager->find(top);
        if (!window || !window->visible() || window->destroying) {
            continue;
        }
        if (contains(window->rect, point)) {
            return childAt(top, point);
        }
    }
    return nullptr;
}

// Null gives up the capture. An unknown handle leaves the capture where it was, and the return
// value is the current holder either way, so only the last error tells the failure.
HWND SetCapture(HWND window) {
    WindowManager& manager = windowManager();
    HWND previous = manager.capture();
    if (window && !manager.find(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return previous;
    }
    manager.setCaptureRaw(window);
    return previous;
}

BOOL ReleaseCapture() {
    windowManager().setCaptureRaw(nullptr);
    return TRUE;
}

HWND GetCapture() {
    WindowManager* manager = currentWindowManager();
    return manager ? manager->capture() : nullptr;
}

namespace platform::user {

void deliverStylus(StylusAction action, POINT screenPoint) {
    WindowManager& manager = windowManager();
    // A down is never offered to a running drag, because drags start further below, in
    // stylusDownOnScrollBar.
    if (action != StylusAction::Down && stylusOnScrollDrag(action, screenPoint)) {
        return;
    }
    HWND target = manager.capture();
    if (!target) {
        target = WindowFromPoint(screenPoint);
    }
    if (!target) {
        return;
    }
    if (action == StylusAction::Down) {
        HWND top = manager.topLevelOf(target);
        Window* topWindow = manager.find(top);
        if (!topWindow) {
            return;
        }
        if (topWindow->style & WS_DISABLED) {
            // A window under a modal dialog does not take the tap; its dialog comes forward.
            SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(top) | 1));
            return;
        }
        if ((topWindow->exStyle & WS_EX_NOACTIVATE) == 0 && manager.foreground() != top) {
            SetForegroundWindow(top);
        }
        // Looked up only after the activation, so a target that is gone by then ends the delivery
        // here. A disabled child swallows the tap; it does not pass to its parent.
        Window* targetWindow = manager.find(target);
        if (!targetWindow || (targetWindow->style & WS_DISABLED)) {
            return;
        }
        // A window's own bars answer the stylus even while it holds the capture (an open list).
        if (stylusDownOnScrollBar(target, screenPoint)) {
            return;
        }
        std::uint64_t now = kernel::runningKernel().scheduler().nowMs();
        LastDown& lastDown = kernel::currentContext().attachment<LastDown>();
        bool doubleTap = lastDown.valid && lastDown.window == target &&
                         now - lastDown.timeMs <= kDoubleTapMs &&
                         std::abs(lastDown.point.x - screenPoint.x) <= kDoubleTapDistancePx &&
                         std::abs(lastDown.point.y - screenPoint.y) <= kDoubleTapDistancePx &&
                         (targetWindow->windowClass->style & CS_DBLCLKS) != 0;
        // A double tap clears the record, so a third quick tap starts afresh: downs at 0, 200 and
        // 400 ms give down, double click, down. A window class without CS_DBLCLKS gets plain downs
        // throughout.
        lastDown = doubleTap ? LastDown{} : LastDown{target, screenPoint, now, true};
        postToWindow(target, doubleTap ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON,
                     clientPoint(target, screenPoint));
        return;
    }
    Window* targetWindow = manager.find(target);
    // A window disabled while it holds the capture still gets its moves and the final up, so it
    // can finish what the down began.
    if (!targetWindow || ((targetWindow->style & WS_DISABLED) && manager.capture() != target)) {
        return;
    }
    if (action == StylusAction::Move) {
        postToWindow(target, WM_MOUSEMOVE, MK_LBUTTON, clientPoint(target, screenPoint));
    } else {
        postToWindow(target, WM_LBUTTONUP, 0, clientPoint(target, screenPoint));
    }
}

// The target is chosen once, so all three messages reach the same window even if handling the
// first moves the focus.
void deliverKey(UINT virtualKey) {
    HWND target = keyTarget();
    if (!target) {
        return;
    }
    postToWindow(target, WM_KEYDOWN, virtualKey, 1);
    if (WCHAR character = characterOf(virtualKey)) {
        postToWindow(target, WM_CHAR, character, 1);
    }
    // The low word is the repeat count, 1; the two top bits mark a key that was down and is now
    // released.
    postToWindow(target, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
}

void deliverCharacter(WCHAR character) {
    if (HWND target = keyTarget()) {
        postToWindow(target, WM_CHAR, character, 1);
    }
}

} // namespace platform::user
