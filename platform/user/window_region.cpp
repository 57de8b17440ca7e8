// What of the screen each window may draw on, as the window system hands it to GDI's window
// contexts: the window's rectangle cut to its ancestors', less the shown top-level windows above
// its own top-level window and its own visible children.
#include "gdi/dc.h"
#include "user/window_manager.h"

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

bool regionOf(HWND handle, gdi::WindowRegion& region) {
    WindowManager* manager = currentWindowManager();
    Window* window = manager ? manager->find(handle) : nullptr;
    if (!window) {
        return false;
    }
    RECT own = screenRectOf(handle);
    region.origin = POINT{own.left, own.top};
    region.shown = IsWindowVisible(handle) != FALSE;
    region.covered.clear();
    if (!region.shown) {
        region.bounds = RECT{0, 0, 0, 0};
        return true;
    }
    region.bounds = own;
    for (Window* w = window; w && w->isChild();) {
        w = manager->find(w->parent);
        if (w) {
            region.bounds = intersect(region.bounds, screenRectOf(w->handle));
        }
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
}

} // namespace platform::user
