// Invalid regions, WM_PAINT, WM_ERASEBKGND and the default window procedure.
//
// A window's update region is kept as one rectangle, the union of what was invalidated: painting a
// little more than needed is harmless, and every caller invalidates rectangles. ValidateRect with
// a rectangle validates the window only when the rectangle covers the whole update rectangle.
//
// Invalidating a window also invalidates the part of each of its shown children over the area, as
// a parent's device context leaves its children out. WM_PAINT for a child comes after its
// parent's when both are pending. Hidden windows are not invalidated (showing a window
// invalidates it whole). A window's device context is clipped to what of it shows on the screen,
// so a window that is off the screen or covered paints nothing there.
//
// BeginPaint on a window that is not invalid (a WM_PAINT sent by hand) paints the whole client
// area rather than nothing.
#include "user/painting.h"

#include <algorithm>

#include "gdi/dc.h"
#include "kernel/scheduler.h"
#include "platform/gdi.h"
#include "platform/host/rect.h"
#include "platform/host/utf.h"
#include "user/cursor.h"
#include "user/window_manager.h"
#include "user/window_scroll.h"

using namespace platform;
using namespace platform::user;

namespace {

RECT clientRectOf(HWND handle) {
    RECT rect{};
    GetClientRect(handle, &rect);
    return rect;
}

RECT screenRectOf(HWND handle) {
    RECT rect{};
    GetWindowRect(handle, &rect);
    return rect;
}

/// Adds a client rectangle to a window's update rectangle and queues its WM_PAINT.
void markInvalid(Window& window, const RECT& rect, bool erase) {
    if (isEmpty(rect)) {
        return;
    }
    window.needsErase = window.needsErase || erase;
    window.updateRect = window.needsPaint ? unite(window.updateRect, rect) : rect;
    if (window.needsPaint) {
        return;
    }
    window.needsPaint = true;
    if (window.thread) {
        // Before any pending descendant, so that parents paint first.
        WindowManager& manager = windowManager();
        std::vector<HWND>& pending = WindowManager::queueOf(*window.thread).paintPending;
        auto position = std::find_if(pending.begin(), pending.end(),
                                     [&](HWND other) { return manager.isAncestor(window.handle, other); });
        pending.insert(position, window.handle);
    }
}

void markValid(Window& window) {
    window.needsPaint = false;
    window.needsErase = false;
    window.updateRect = RECT{};
    if (window.thread) {
        std::erase(WindowManager::queueOf(*window.thread).paintPending, window.handle);
    }
}

bool shownOnScreen(HWND handle) {
    return IsWindowVisible(handle) != FALSE;
}

/// Invalidates a screen rectangle in a window and its shown descendants.
void invalidateScreenArea(HWND root, const RECT& screenArea, bool erase) {
    windowManager().forEachDescendant(root, [&](Window& w) {
        if (!shownOnScreen(w.handle)) {
            return;
        }
        RECT own = screenRectOf(w.handle);
        RECT part = intersect(own, screenArea);
        markInvalid(w, offset(part, -own.left, -own.top), erase);
    });
}

} // namespace

namespace platform::user {

void exposeScreenRect(const RECT& screenRect) {
    if (isEmpty(screenRect) || !currentWindowManager()) {
        return;
    }
    std::vector<HWND> tops = windowManager().zOrder();
    for (HWND top : tops) {
        invalidateScreenArea(top, screenRect, true);
    }
}

void zOrderChanged(const std::vector<HWND>& before) {
    const std::vector<HWND> after = windowManager().zOrder();
    for (std::size_t i = 0; i < after.size(); ++i) {
        auto old = std::find(before.begin(), before.end(), after[i]);
        if (old != before.end() && static_cast<std::size_t>(old - before.begin()) > i &&
            shownOnScreen(after[i])) {
            invalidateScreenArea(after[i], screenRectOf(after[i]), true);
        }
    }
}

} // namespace platform::user

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
    WindowManager& manager = windowManager();
    if (!handle) {
        // Every window; a rectangle is in screen coordinates.
        if (rect) {
            exposeScreenRect(*rect);
            return TRUE;
        }
        std::vector<HWND> tops = manager.zOrder();
        for (HWND top : tops) {
            InvalidateRect(top, nullptr, erase);
        }
        return TRUE;
    }
    if (!manager.find(handle)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT area = clientRectOf(handle);
    if (rect) {
        area = intersect(area, *rect);
    }
    RECT own = screenRectOf(handle);
    invalidateScreenArea(handle, offset(area, own.left, own.top), erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND handle, const RECT* rect) {
    Window* window = windowManager().find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const RECT& update = window->updateRect;
    if (!rect || (rect->left <= update.left && rect->top <= update.top && rect->right >= update.right &&
                  rect->bottom >= update.bottom)) {
        markValid(*window);
    }
    return TRUE;
}

BOOL UpdateWindow(HWND handle) {
    Window* window = windowManager().find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->needsPaint && shownOnScreen(handle)) {
        SendMessage(handle, WM_PAINT, 0, 0);
    }
    return TRUE;
}

// The window system owns the windows a context draws into: it checks the window here, and GDI
// asks it for the window's region (see windowRegionOf).
HDC GetDC(HWND window) {
    if (window && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return gdi::createWindowDC(window, false, false, RECT{});
}

HDC GetWindowDC(HWND window) {
    if (window && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return gdi::createWindowDC(window, true, false, RECT{});
}

HDC BeginPaint(HWND handle, LPPAINTSTRUCT paint) {
    Window* window = windowManager().find(handle);
    if (!window || !paint) {
        SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    RECT client = clientRectOf(handle);
    RECT update = window->needsPaint ? intersect(window->updateRect, client) : client;
    HDC dc = gdi::createWindowDC(handle, false, true, update);
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->rcPaint = update;
    bool erase = window->needsErase;
    markValid(*window);
    if (erase) {
        paint->fErase = SendMessage(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    return dc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint) {
    if (!paint) {
        return FALSE;
    }
    bool released = gdi::releaseWindowDC(paint->hdc);
    // The bars beside the client area are drawn after it, over anything the window drew there.
    paintScrollBars(handle);
    // What was painted may lie under the wait cursor.
    redrawCursor();
    return released ? TRUE : FALSE;
}

LRESULT DefWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = windowManager().find(handle);
    if (!window) {
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(handle, &paint);
        EndPaint(handle, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        // The class brush fills the background; without one the window keeps what lies beneath.
        HBRUSH brush = window->windowClass->background;
        if (!brush) {
            return 0;
        }
        RECT client = clientRectOf(handle);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_SETTEXT:
        window->text = std::u16string(view(reinterpret_cast<LPCWSTR>(lParam)));
        if (window->visible()) {
            InvalidateRect(handle, nullptr, TRUE);
        }
        if (handle == windowManager().foreground()) {
            windowManager().foregroundChanged();
        }
        return TRUE;
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        int max = static_cast<int>(wParam);
        if (!out || max <= 0) {
            return 0;
        }
        int copied =
            static_cast<int>(std::min<std::size_t>(window->text.size(), static_cast<std::size_t>(max - 1)));
        std::copy_n(window->text.begin(), copied, out);
        out[copied] = 0;
        return copied;
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(window->text.size());
    case WM_SETICON: {
        HICON& slot = wParam == ICON_SMALL ? window->smallIcon : window->bigIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_SMALL ? window->smallIcon : window->bigIcon);
    default:
        return 0;
    }
}
