// What of the screen each window may draw on, as the window system hands it to GDI's window
// contexts: the window's rectangle cut to its ancestors', less the shown siblings above it and
// above each of its ancestors, the shown top-level windows above its own top-level window and its
// own visible children. And what text GDI draws into windows:
// a top-level window with neither caption nor text of its own (a tip, a popup) says nothing to a
// reader of the window list, so the text it draws is written to the event log as
// `drawn CLASS "TEXT"`.
#include "gdi/dc.h"
#include "kernel/kernel.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"
#include "user/window_manager.h"
#include "user/window_scroll.h"

namespace platform::user {

namespace {

RECT screenRectOf(HWND handle) {
    RECT rect{};
    if (!GetWindowRect(handle, &rect)) {
        return RECT{0, 0, 0, 0};
    }
    return rect;
}

std::uint64_t layoutGenerationOfMachine() {
    WindowManager* manager = currentWindowManager();
    return manager ? manager->layoutGeneration() : 0;
}

void logUntitledText(HWND handle, std::u16string_view text) {
    WindowManager* manager = currentWindowManager();
    Window* window = manager ? manager->find(handle) : nullptr;
    if (!window || window->isChild() || (window->style & WS_CAPTION) == WS_CAPTION || !window->text.empty()) {
        return;
    }
    kernel::runningKernel().events().add("drawn " + toUtf8(window->windowClass->name) + " " +
                                         platform::quoted(toUtf8(text)));
}

bool regionOf(HWND handle, gdi::WindowRegion& region) {
    WindowManager* manager = currentWindowManager();
    Window* window = manager ? manager->find(handle) : nullptr;
    if (!window) {
        return false;
    }
    RECT own = screenRectOf(handle);
    region.origin = POINT{own.left, own.top};
    region.client = offset(clientAreaOf(*window), own.left, own.top);
    region.shown = IsWindowVisible(handle) != FALSE;
    region.covered.clear();
    if (!region.shown) {
        region.bounds = RECT{0, 0, 0, 0};
        return true;
    }
    region.bounds = own;
    // Every window clips its siblings: a child, and each of its ancestors in turn, leaves out the
    // shown siblings above it in the order (earlier in its parent's list of children).
    for (Window* w = window; w && w->isChild();) {
        Window* parent = manager->find(w->parent);
        if (!parent) {
            break;
        }
        for (HWND sibling : parent->children) {
            if (sibling == w->handle) {
                break;
            }
            Window* s = manager->find(sibling);
            if (s && s->visible()) {
                region.covered.push_back(screenRectOf(sibling));
            }
        }
        region.bounds = intersect(region.bounds, screenRectOf(parent->handle));
        w = parent;
    }
    HWND top = manager->topLevelOf(handle);
    for (HWND above : manager->zOrder()) {
        if (above == top) {
            break;
        }
        Window* other = manager->find(above);
        if (other && IsWindowVisible(above)) {
            region.covered.push_back(screenRectOf(above));
        }
    }
    for (HWND child : window->children) {
        Window* c = manager->find(child);
        if (c && c->visible()) {
            region.covered.push_back(screenRectOf(child));
        }
    }
    return true;
}

} // namespace

void installWindowRegionSource() {
    gdi::setWindowRegionSource(gdi::WindowRegionSource{layoutGenerationOfMachine, regionOf});
    gdi::setWindowTextSink(logUntitledText);
}

} // namespace platform::user
