#include "user/window_manager.h"

#include <algorithm>

#include "kernel/machine_context.h"
#include "platform/host/utf.h"
#include "user/painting.h"

namespace platform::user {

namespace {

/// Removes windows whose thread or process is gone, and repaints what they covered: nothing is
/// sent to the windows themselves, whose code may no longer run.
void removeWindowsOfEnded(WindowManager& manager, const std::vector<HWND>& windows) {
    std::vector<RECT> uncovered;
    for (HWND window : windows) {
        Window* w = manager.find(window);
        if (w && !w->isChild() && IsWindowVisible(window)) {
            RECT rect{};
            GetWindowRect(window, &rect);
            uncovered.push_back(rect);
        }
    }
    for (HWND window : windows) {
        manager.remove(window);
    }
    for (const RECT& rect : uncovered) {
        exposeScreenRect(rect);
    }
}

} // namespace

WindowManager& windowManager() {
    return kernel::requireCurrent<WindowManager>("the window system");
}

WindowManager* currentWindowManager() {
    return kernel::currentContext().current<WindowManager>();
}

void setCurrentWindowManager(WindowManager* manager) {
    kernel::currentContext().setCurrent(manager);
}

WindowManager::WindowManager(int screenWidth, int screenHeight)
    : m_screenWidth(screenWidth), m_screenHeight(screenHeight) {}

std::shared_ptr<WindowClass> WindowManager::findClass(std::u16string_view name, DWORD pid) const {
    std::shared_ptr<WindowClass> system;
    for (const auto& windowClass : m_classes) {
        if (!equalsIgnoreCase(windowClass->name, name)) {
            continue;
        }
        if (windowClass->pid == pid) {
            return windowClass;
        }
        if (windowClass->pid == 0) {
            system = windowClass;
        }
    }
    return system;
}

bool WindowManager::registerClass(std::shared_ptr<WindowClass> windowClass) {
    for (const auto& existing : m_classes) {
        if (existing->pid == windowClass->pid && equalsIgnoreCase(existing->name, windowClass->name)) {
            return false;
        }
    }
    m_classes.push_back(std::move(windowClass));
    return true;
}

bool WindowManager::registerSystemClass(std::u16string_view name, WNDPROC procedure, UINT style,
                                        HBRUSH background) {
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = name;
    windowClass->procedure = procedure;
    windowClass->style = style;
    windowClass->background = background;
    windowClass->pid = 0;
    return registerClass(std::move(windowClass));
}

bool WindowManager::unregisterClass(std::u16string_view name, DWORD pid) {
    auto it = std::find_if(m_classes.begin(), m_classes.end(),
                           [&](const auto& c) { return c->pid == pid && equalsIgnoreCase(c->name, name); });
    if (it == m_classes.end()) {
        return false;
    }
    m_classes.erase(it);
    return true;
}

Window* WindowManager::find(HWND handle) {
    auto* slot = m_windows.find(reinterpret_cast<std::uintptr_t>(handle));
    return slot ? slot->get() : nullptr;
}

HWND WindowManager::insert(std::unique_ptr<Window> window) {
    Window* raw = window.get();
    HWND handle = reinterpret_cast<HWND>(m_windows.insert(std::move(window)));
    raw->handle = handle;
    if (raw->isChild()) {
        if (Window* parent = find(raw->parent)) {
            // Children are kept in creation order, which is also the order controls are
            // walked in (the first child created is the first child found).
            parent->children.push_back(handle);
        }
    } else {
        auto position = m_zOrder.begin();
        if ((raw->exStyle & WS_EX_TOPMOST) == 0) {
            position = std::find_if(m_zOrder.begin(), m_zOrder.end(), [&](HWND other) {
                Window* w = find(other);
                return w && (w->exStyle & WS_EX_TOPMOST) == 0;
            });
        }
        m_zOrder.insert(position, handle);
    }
    return handle;
}

void WindowManager::remove(HWND handle) {
    Window* window = find(handle);
    if (!window) {
        return;
    }
    std::vector<HWND> children = window->children;
    for (HWND child : children) {
        remove(child);
    }
    if (Window* parent = find(window->parent); parent && window->isChild()) {
        std::erase(parent->children, handle);
    }
    std::erase(m_zOrder, handle);
    if (window->thread) {
        ThreadUserState& queue = queueOf(*window->thread);
        std::erase(queue.paintPending, handle);
        std::erase_if(queue.timers, [&](const Timer& t) { return t.window == handle; });
    }
    if (m_foreground == handle) {
        m_foreground = nullptr;
    }
    if (m_focus == handle) {
        m_focus = nullptr;
    }
    if (m_capture == handle) {
        m_capture = nullptr;
    }
    m_windows.erase(reinterpret_cast<std::uintptr_t>(handle));
}

void WindowManager::bringToTop(HWND handle) {
    Window* window = find(handle);
    if (!window || window->isChild()) {
        return;
    }
    std::erase(m_zOrder, handle);
    auto position = m_zOrder.begin();
    if ((window->exStyle & WS_EX_TOPMOST) == 0) {
        position = std::find_if(m_zOrder.begin(), m_zOrder.end(), [&](HWND other) {
            Window* w = find(other);
            return w && (w->exStyle & WS_EX_TOPMOST) == 0;
        });
    }
    m_zOrder.insert(position, handle);
}

HWND WindowManager::topLevelOf(HWND handle) {
    Window* window = find(handle);
    while (window && window->isChild()) {
        Window* parent = find(window->parent);
        if (!parent) {
            break;
        }
        window = parent;
    }
    return window ? window->handle : nullptr;
}

void WindowManager::forEachDescendant(HWND handle, const std::function<void(Window&)>& f) {
    Window* window = find(handle);
    if (!window) {
        return;
    }
    f(*window);
    std::vector<HWND> children = window->children;
    for (HWND child : children) {
        forEachDescendant(child, f);
    }
}

std::vector<HWND> WindowManager::windowsOfThread(DWORD threadId) {
    std::vector<HWND> result;
    m_windows.forEach([&](std::uintptr_t, std::unique_ptr<Window>& window) {
        if (window->threadId == threadId) {
            result.push_back(window->handle);
        }
    });
    return result;
}

std::vector<HWND> WindowManager::windowsOfProcess(DWORD pid) {
    std::vector<HWND> result;
    m_windows.forEach([&](std::uintptr_t, std::unique_ptr<Window>& window) {
        if (window->pid == pid) {
            result.push_back(window->handle);
        }
    });
    return result;
}

ThreadUserState& WindowManager::queueOf(kernel::SimThread& thread) {
    return thread.attachment<ThreadUserState>([] { return new ThreadUserState(); });
}

void onThreadEnded(kernel::SimThread& thread) {
    WindowManager* manager = currentWindowManager();
    if (!manager) {
        return;
    }
    ThreadUserState& queue = WindowManager::queueOf(thread);
    queue.ended = true;
    // Whoever waits for an answer from this thread gets 0.
    for (auto& sent : queue.incoming) {
        sent->done = true;
    }
    queue.incoming.clear();
    queue.posted.clear();
    removeWindowsOfEnded(*manager, manager->windowsOfThread(thread.id()));
    queue.timers.clear();
}

void onProcessEnded(DWORD pid) {
    WindowManager* manager = currentWindowManager();
    if (!manager) {
        return;
    }
    removeWindowsOfEnded(*manager, manager->windowsOfProcess(pid));
}

HWND findButtonByText(HWND root, std::u16string_view text) {
    auto stripped = [](std::u16string_view s) {
        std::u16string out;
        for (char16_t c : s) {
            if (c != u'&') {
                out.push_back(c);
            }
        }
        return out;
    };
    std::u16string wanted = stripped(text);
    HWND found = nullptr;
    windowManager().forEachDescendant(root, [&](Window& window) {
        if (!found && window.handle != root && equalsIgnoreCase(window.windowClass->name, u"BUTTON") &&
            stripped(window.text) == wanted) {
            found = window.handle;
        }
    });
    return found;
}

} // namespace platform::user
