#include "user/window_manager.h"

#include <algorithm>

#include "kernel/kernel.h"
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

/// Sends WM_DESTROY to a window and then to its children, as DestroyWindow does, without the rest
/// of DestroyWindow's work: the caller removes the windows afterwards.
void sendDestroy(WindowManager& manager, HWND handle) {
    Window* window = manager.find(handle);
    if (!window || window->destroying) {
        return;
    }
    window->destroying = true;
    try {
        callWindowProcedure(handle, WM_DESTROY, 0, 0);
    } catch (const kernel::ThreadExit&) {
        // The procedure tried to wait; what it did not free is lost with the thread.
    }
    if (Window* still = manager.find(handle)) {
        std::vector<HWND> children = still->children;
        for (HWND child : children) {
            sendDestroy(manager, child);
        }
    }
}

/// Sends WM_DESTROY to the windows of a thread that is ending, on that thread, so that each
/// procedure frees what it attached to its window. The thread's code is still there (its process
/// ends only after it), but it can no longer wait: a procedure that blocks unwinds, and the next
/// window gets its message all the same.
void deliverDestroy(WindowManager& manager, const std::vector<HWND>& windows) {
    for (HWND handle : windows) {
        Window* window = manager.find(handle);
        if (window && !window->isChild()) {
            sendDestroy(manager, handle);
        }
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
    : m_screenWidth(screenWidth), m_screenHeight(screenHeight) {
    installWindowRegionSource();
}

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
    layoutChanged();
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
    layoutChanged();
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
    layoutChanged();
}

void WindowManager::setForegroundRaw(HWND handle) {
    if (handle == m_foreground) {
        return;
    }
    m_foreground = handle;
    foregroundChanged();
}

void WindowManager::watchForeground(HWND watcher, UINT message) {
    if (find(watcher)) {
        m_foregroundWatchers.emplace_back(watcher, message);
    }
}

void WindowManager::foregroundChanged() {
    std::erase_if(m_foregroundWatchers, [&](const auto& watcher) { return find(watcher.first) == nullptr; });
    for (const auto& [watcher, message] : m_foregroundWatchers) {
        PostMessage(watcher, message, 0, 0);
    }
}

bool WindowManager::isAncestor(HWND ancestor, HWND handle) {
    Window* window = find(handle);
    while (window && window->isChild()) {
        if (window->parent == ancestor) {
            return true;
        }
        window = find(window->parent);
    }
    return false;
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
    return thread.attachment<ThreadUserState>([] {
        auto* queue = new ThreadUserState();
        // A new queue counts as just served, so a thread is not taken as hung before it had a
        // chance to look at its messages.
        if (kernel::Kernel* kernel = kernel::currentKernel()) {
            queue->lastServedMs = kernel->scheduler().nowMs();
        }
        return queue;
    });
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
    std::vector<HWND> windows = manager->windowsOfThread(thread.id());
    deliverDestroy(*manager, windows);
    queue.posted.clear();
    removeWindowsOfEnded(*manager, windows);
    queue.timers.clear();
}

void onProcessEnded(DWORD pid) {
    WindowManager* manager = currentWindowManager();
    if (!manager) {
        return;
    }
    // A thread of the process that is still unwinding destroys its own windows when it ends, so
    // that their procedures free what they hold; only windows of no live thread go now.
    std::vector<HWND> windows = manager->windowsOfProcess(pid);
    std::erase_if(windows, [&](HWND handle) {
        Window* window = manager->find(handle);
        return window && window->thread && window->thread->state() != kernel::SimThread::State::Finished;
    });
    removeWindowsOfEnded(*manager, windows);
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
