// Invalid regions, WM_PAINT and the default window procedure.
//
// A window is either valid or wholly invalid: update regions are kept as a flag per window
// rather than as a region, which is all the painting that reaches no screen needs.
#include <algorithm>

#include "kernel/scheduler.h"
#include "platform/host/utf.h"
#include "user/window_manager.h"

using namespace platform;
using namespace platform::user;

namespace {

// Device contexts handed out by BeginPaint; each names the window it paints.
HandleTable<HWND>& paintContexts() {
    static HandleTable<HWND> table;
    return table;
}

void markInvalid(Window& window, bool erase) {
    window.needsErase = window.needsErase || erase;
    if (window.needsPaint) {
        return;
    }
    window.needsPaint = true;
    if (window.thread) {
        WindowManager::queueOf(*window.thread).paintPending.push_back(window.handle);
    }
}

void markValid(Window& window) {
    window.needsPaint = false;
    window.needsErase = false;
    if (window.thread) {
        std::erase(WindowManager::queueOf(*window.thread).paintPending, window.handle);
    }
}

bool shownOnScreen(HWND handle) {
    return IsWindowVisible(handle) != FALSE;
}

} // namespace

BOOL InvalidateRect(HWND handle, const RECT*, BOOL erase) {
    WindowManager& manager = windowManager();
    if (!handle) {
        for (HWND top : manager.zOrder()) {
            InvalidateRect(top, nullptr, erase);
        }
        return TRUE;
    }
    Window* window = manager.find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Children are painted with their parent.
    manager.forEachDescendant(handle, [&](Window& w) {
        if (shownOnScreen(w.handle)) {
            markInvalid(w, erase != FALSE);
        }
    });
    return TRUE;
}

BOOL ValidateRect(HWND handle, const RECT*) {
    Window* window = windowManager().find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    markValid(*window);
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

HDC BeginPaint(HWND handle, LPPAINTSTRUCT paint) {
    Window* window = windowManager().find(handle);
    if (!window || !paint) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HDC dc = reinterpret_cast<HDC>(paintContexts().insert(handle));
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    GetClientRect(handle, &paint->rcPaint);
    bool erase = window->needsErase;
    markValid(*window);
    if (erase) {
        paint->fErase = SendMessage(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint) {
        return FALSE;
    }
    paintContexts().erase(reinterpret_cast<std::uintptr_t>(paint->hdc));
    return TRUE;
}

HGDIOBJ GetStockObject(int object) {
    if (object < WHITE_BRUSH || object > NULL_BRUSH) {
        return nullptr;
    }
    // Stock objects live below every table handle and are never freed.
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(0x100 + object) << 2);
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
    case WM_ERASEBKGND:
        // The class brush fills the background; without one the window keeps what lies beneath.
        return window->windowClass->background ? 1 : 0;
    case WM_SETTEXT:
        window->text = std::u16string(view(reinterpret_cast<LPCWSTR>(lParam)));
        if (window->visible()) {
            InvalidateRect(handle, nullptr, TRUE);
        }
        return TRUE;
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        int max = static_cast<int>(wParam);
        if (!out || max <= 0) {
            return 0;
        }
        int copied = static_cast<int>(std::min<std::size_t>(window->text.size(), static_cast<std::size_t>(max - 1)));
        std::copy_n(window->text.begin(), copied, out);
        out[copied] = 0;
        return copied;
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(window->text.size());
    default:
        return 0;
    }
}
