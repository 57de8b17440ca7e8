// Message queues: post, send, retrieval, dispatch and timers.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "kernel/kernel.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"
#include "user/window_manager.h"

using namespace platform;
using namespace platform::user;
using platform::kernel::Scheduler;
using platform::kernel::SimThread;

namespace platform::user {

namespace {

std::string hex(std::uintptr_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*" PRIXPTR, digits, value);
    return text;
}

std::string messageFields(UINT message, WPARAM wParam, LPARAM lParam) {
    return hex(message, 4) + " " + hex(static_cast<std::uintptr_t>(wParam), 1) + " " +
           hex(static_cast<std::uintptr_t>(lParam), 1);
}

// A user trace line: how the message went (post, send, dispatch), the window and its class, the
// message and its parameters. Costs one test when the user area is not traced.
void traceMessage(const char* how, HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    kernel::Kernel* running = kernel::currentKernel();
    if (!running || !running->events().traces(TraceArea::User)) {
        return;
    }
    Window* window = windowManager().find(handle);
    std::string className = window && window->windowClass ? toUtf8(window->windowClass->name) : "-";
    running->events().trace(TraceArea::User, std::string(how) + " " +
                                                 hex(reinterpret_cast<std::uintptr_t>(handle), 8) + " " +
                                                 className + " " + messageFields(message, wParam, lParam));
}

void traceThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    kernel::Kernel* running = kernel::currentKernel();
    if (!running || !running->events().traces(TraceArea::User)) {
        return;
    }
    running->events().trace(TraceArea::User, "post thread " + std::to_string(threadId) + " " +
                                                 messageFields(message, wParam, lParam));
}

bool matchesFilter(HWND messageWindow, HWND filter, UINT message, UINT filterMin, UINT filterMax) {
    if (filter) {
        // A window filter also takes the messages of the window's descendants.
        if (messageWindow != filter && !windowManager().isAncestor(filter, messageWindow)) {
            return false;
        }
    }
    if (filterMin == 0 && filterMax == 0) {
        return true;
    }
    return message >= filterMin && message <= filterMax;
}

DWORD messageTime() {
    return static_cast<DWORD>(kernel::runningKernel().scheduler().nowMs());
}

std::optional<std::uint64_t> earliestTimer(const ThreadUserState& queue) {
    std::optional<std::uint64_t> earliest;
    for (const Timer& timer : queue.timers) {
        if (!earliest || timer.dueMs < *earliest) {
            earliest = timer.dueMs;
        }
    }
    return earliest;
}

/// Takes the next message for the calling thread in the platform's order: sent messages are
/// served first, then posted messages, the quit message, paint, and finally due timers.
// Marks the thread as waiting for messages while it is blocked in a call that serves what is sent
// to it.
class WaitingForMessages {
  public:
    explicit WaitingForMessages(ThreadUserState& queue) : m_queue(queue), m_was(queue.waitingForMessages) {
        m_queue.waitingForMessages = true;
    }
    ~WaitingForMessages() { m_queue.waitingForMessages = m_was; }
    WaitingForMessages(const WaitingForMessages&) = delete;
    WaitingForMessages& operator=(const WaitingForMessages&) = delete;

  private:
    ThreadUserState& m_queue;
    bool m_was;
};

bool fetchMessage(ThreadUserState& queue, MSG* out, HWND filter, UINT filterMin, UINT filterMax,
                  bool remove) {
    serveIncoming(queue);
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (matchesFilter(it->hwnd, filter, it->message, filterMin, filterMax)) {
            *out = *it;
            if (remove) {
                queue.posted.erase(it);
            }
            return true;
        }
    }
    bool quitWanted = (filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax);
    if (queue.quitPosted && quitWanted) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, messageTime(), {}};
        if (remove) {
            queue.quitPosted = false;
        }
        return true;
    }
    for (HWND window : queue.paintPending) {
        if (matchesFilter(window, filter, WM_PAINT, filterMin, filterMax)) {
            *out = MSG{window, WM_PAINT, 0, 0, messageTime(), {}};
            return true;
        }
    }
    std::uint64_t now = kernel::runningKernel().scheduler().nowMs();
    Timer* due = nullptr;
    for (Timer& timer : queue.timers) {
        if (timer.dueMs <= now && matchesFilter(timer.window, filter, WM_TIMER, filterMin, filterMax) &&
            (!due || timer.dueMs < due->dueMs)) {
            due = &timer;
        }
    }
    if (due) {
        *out =
            MSG{due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->procedure), messageTime(), {}};
        if (remove) {
            due->dueMs = now + std::max<UINT>(due->periodMs, 1);
        }
        return true;
    }
    return false;
}

bool hasWork(const ThreadUserState& queue) {
    return !queue.posted.empty() || !queue.incoming.empty() || queue.quitPosted ||
           !queue.paintPending.empty();
}

SimThread* findThread(DWORD threadId) {
    for (const auto& process : kernel::runningKernel().processes()) {
        for (auto& weak : process->threads) {
            if (auto thread = weak.lock(); thread && thread->id() == threadId) {
                return thread.get();
            }
        }
    }
    return nullptr;
}

} // namespace

LRESULT callWindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = windowManager().find(handle);
    if (!window || !window->procedure) {
        return 0;
    }
    return window->procedure(handle, message, wParam, lParam);
}

bool postToWindow(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = windowManager().find(handle);
    if (!window || !window->thread) {
        return false;
    }
    ThreadUserState& queue = WindowManager::queueOf(*window->thread);
    if (queue.ended) {
        return false;
    }
    queue.posted.push_back(MSG{handle, message, wParam, lParam, messageTime(), {}});
    traceMessage("post", handle, message, wParam, lParam);
    return true;
}

std::shared_ptr<SentMessage> queueSent(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto sent = std::make_shared<SentMessage>();
    sent->window = window.handle;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    ThreadUserState& queue = WindowManager::queueOf(*window.thread);
    if (queue.ended) {
        sent->done = true;
    } else {
        traceMessage("send", window.handle, message, wParam, lParam);
        queue.incoming.push_back(sent);
    }
    return sent;
}

void serveIncoming(ThreadUserState& queue) {
    queue.lastServedMs = kernel::runningKernel().scheduler().nowMs();
    while (!queue.incoming.empty()) {
        std::shared_ptr<SentMessage> sent = queue.incoming.front();
        queue.incoming.pop_front();
        sent->result = callWindowProcedure(sent->window, sent->message, sent->wParam, sent->lParam);
        sent->done = true;
    }
}

} // namespace platform::user

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == HWND_BROADCAST) {
        std::vector<HWND> windows = windowManager().zOrder();
        for (HWND target : windows) {
            postToWindow(target, message, wParam, lParam);
        }
        return TRUE;
    }
    if (!window) {
        SimThread* self = Scheduler::current();
        if (!self) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        WindowManager::queueOf(*self).posted.push_back(
            MSG{nullptr, message, wParam, lParam, messageTime(), {}});
        traceThreadMessage(self->id(), message, wParam, lParam);
        return TRUE;
    }
    if (!postToWindow(window, message, wParam, lParam)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    SimThread* thread = findThread(threadId);
    if (!thread || WindowManager::queueOf(*thread).ended) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowManager::queueOf(*thread).posted.push_back(
        MSG{nullptr, message, wParam, lParam, messageTime(), {}});
    traceThreadMessage(threadId, message, wParam, lParam);
    return TRUE;
}

namespace {

// How long a thread may go without serving its sent messages, while it does not wait for
// messages, before it is taken as not responding.
constexpr std::uint64_t kHungAfterMs = 5000;

// When the thread of the window counts as hung, if it keeps as it is; nothing while it waits for
// messages or has ended.
std::optional<std::uint64_t> hungFrom(HWND handle) {
    Window* window = windowManager().find(handle);
    if (!window || !window->thread) {
        return std::nullopt;
    }
    const ThreadUserState& queue = WindowManager::queueOf(*window->thread);
    if (queue.ended || queue.waitingForMessages) {
        return std::nullopt;
    }
    return queue.lastServedMs + kHungAfterMs;
}

// Takes a message that timed out back from the receiver's queue when it was not yet taken up,
// since its parameters may point into the sender's memory, which is gone by the time a late
// receiver would read them.
void withdrawSent(HWND handle, const std::shared_ptr<SentMessage>& sent) {
    Window* window = windowManager().find(handle);
    if (window && window->thread) {
        std::erase(WindowManager::queueOf(*window->thread).incoming, sent);
    }
}

// A send to one window and the wait for its answer: the answer, or nothing when the window does not
// exist (ERROR_INVALID_WINDOW_HANDLE) or the time ran out first (ERROR_TIMEOUT). Without a time-out
// the wait is as long as it takes; the flags are SendMessageTimeout's.
std::optional<LRESULT> sendAndWait(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                   std::optional<UINT> timeoutMs) {
    Window* window = windowManager().find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return std::nullopt;
    }
    SimThread* self = Scheduler::current();
    if (!self || window->threadId == self->id()) {
        // The host has no queue of its own; it calls directly, as the window's own thread would.
        // There is nothing to time.
        traceMessage("send", handle, message, wParam, lParam);
        return callWindowProcedure(handle, message, wParam, lParam);
    }
    Scheduler& scheduler = kernel::runningKernel().scheduler();
    const bool abortIfHung = (flags & SMTO_ABORTIFHUNG) != 0;
    // While waiting, the sender answers what other threads send to it, so two threads that send
    // to each other do not deadlock; SMTO_BLOCK asks it not to.
    const bool serveOthers = (flags & SMTO_BLOCK) == 0;
    auto hungNow = [&] {
        auto from = hungFrom(handle);
        return from && *from <= scheduler.nowMs();
    };
    if (abortIfHung && hungNow()) {
        SetLastError(ERROR_TIMEOUT);
        return std::nullopt;
    }
    std::shared_ptr<SentMessage> sent = queueSent(*window, message, wParam, lParam);
    ThreadUserState& own = WindowManager::queueOf(*self);
    std::optional<WaitingForMessages> waiting;
    if (serveOthers) {
        waiting.emplace(own);
    }
    std::optional<std::uint64_t> deadline;
    if (timeoutMs) {
        deadline = scheduler.nowMs() + *timeoutMs;
    }
    while (!sent->done) {
        if ((deadline && scheduler.nowMs() >= *deadline) || (abortIfHung && hungNow())) {
            withdrawSent(handle, sent);
            SetLastError(ERROR_TIMEOUT);
            return std::nullopt;
        }
        // The wait ends at the time-out, or earlier when the receiver would count as hung by then.
        std::optional<std::uint64_t> wakeAt = deadline;
        if (abortIfHung) {
            if (auto from = hungFrom(handle); from && (!wakeAt || *from < *wakeAt)) {
                wakeAt = from;
            }
        }
        scheduler.block([&] { return sent->done || (serveOthers && !own.incoming.empty()); }, wakeAt);
        if (serveOthers) {
            serveIncoming(own);
        }
    }
    return sent->result;
}

} // namespace

LRESULT SendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (handle == HWND_BROADCAST) {
        std::vector<HWND> windows = windowManager().zOrder();
        for (HWND target : windows) {
            SendMessage(target, message, wParam, lParam);
        }
        return 0;
    }
    return sendAndWait(handle, message, wParam, lParam, SMTO_NORMAL, std::nullopt).value_or(0);
}

LRESULT SendMessageTimeout(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                           UINT timeoutMs, PDWORD_PTR result) {
    if (handle == HWND_BROADCAST) {
        // Every top-level window has the whole time-out; no single answer is reported.
        std::vector<HWND> windows = windowManager().zOrder();
        for (HWND target : windows) {
            SendMessageTimeout(target, message, wParam, lParam, flags, timeoutMs, nullptr);
        }
        return TRUE;
    }
    std::optional<LRESULT> answer = sendAndWait(handle, message, wParam, lParam, flags, timeoutMs);
    if (!answer) {
        return 0;
    }
    if (result) {
        *result = static_cast<DWORD_PTR>(*answer);
    }
    return TRUE;
}

BOOL SendNotifyMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = windowManager().find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SimThread* self = Scheduler::current();
    if (self && window->threadId == self->id()) {
        traceMessage("send", handle, message, wParam, lParam);
        callWindowProcedure(handle, message, wParam, lParam);
        return TRUE;
    }
    queueSent(*window, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    SimThread* self = Scheduler::current();
    if (!self) {
        return;
    }
    ThreadUserState& queue = WindowManager::queueOf(*self);
    queue.quitPosted = true;
    queue.quitCode = exitCode;
}

BOOL GetMessage(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
    SimThread* self = Scheduler::current();
    if (!self || !message) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (window && !windowManager().find(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    ThreadUserState& queue = WindowManager::queueOf(*self);
    for (;;) {
        if (fetchMessage(queue, message, window, filterMin, filterMax, true)) {
            return message->message == WM_QUIT ? FALSE : TRUE;
        }
        WaitingForMessages waiting(queue);
        kernel::runningKernel().scheduler().block([&] { return hasWork(queue); }, earliestTimer(queue));
    }
}

BOOL PeekMessage(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    SimThread* self = Scheduler::current();
    if (!self || !message) {
        return FALSE;
    }
    ThreadUserState& queue = WindowManager::queueOf(*self);
    return fetchMessage(queue, message, window, filterMin, filterMax, (remove & PM_REMOVE) != 0) ? TRUE
                                                                                                 : FALSE;
}

BOOL WaitMessage() {
    SimThread* self = Scheduler::current();
    if (!self) {
        return FALSE;
    }
    ThreadUserState& queue = WindowManager::queueOf(*self);
    serveIncoming(queue);
    std::uint64_t now = kernel::runningKernel().scheduler().nowMs();
    auto timer = earliestTimer(queue);
    if (hasWork(queue) || (timer && *timer <= now)) {
        return TRUE;
    }
    WaitingForMessages waiting(queue);
    kernel::runningKernel().scheduler().block([&] { return hasWork(queue); }, timer);
    return TRUE;
}

BOOL TranslateMessage(const MSG* message) {
    // Keys arrive with their characters already attached; there is nothing to translate.
    return message && (message->message == WM_KEYDOWN || message->message == WM_KEYUP) ? TRUE : FALSE;
}

namespace {

/// The procedure SetTimer registered on the calling thread for the timer a WM_TIMER names, or
/// nothing: a WM_TIMER's lParam is only ever called when it is that procedure, so a message posted
/// with any other number there cannot make the dispatch jump to it.
TIMERPROC registeredTimerProcedure(const MSG& message) {
    SimThread* self = Scheduler::current();
    if (!self || !message.lParam) {
        return nullptr;
    }
    for (const Timer& timer : WindowManager::queueOf(*self).timers) {
        if (timer.window == message.hwnd && timer.id == message.wParam && timer.procedure &&
            reinterpret_cast<LPARAM>(timer.procedure) == message.lParam) {
            return timer.procedure;
        }
    }
    return nullptr;
}

} // namespace

LRESULT DispatchMessage(const MSG* message) {
    if (!message) {
        return 0;
    }
    traceMessage("dispatch", message->hwnd, message->message, message->wParam, message->lParam);
    if (message->message == WM_TIMER) {
        if (TIMERPROC procedure = registeredTimerProcedure(*message)) {
            procedure(message->hwnd, WM_TIMER, message->wParam, message->time);
            return 0;
        }
    }
    if (!message->hwnd) {
        return 0;
    }
    return callWindowProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure) {
    SimThread* self = Scheduler::current();
    if (!self) {
        return 0;
    }
    if (window) {
        Window* target = windowManager().find(window);
        if (!target || target->threadId != self->id()) {
            SetLastError(target ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    } else {
        id = static_cast<UINT_PTR>(0x10000 + windowManager().nextTimerSerial());
    }
    ThreadUserState& queue = WindowManager::queueOf(*self);
    std::uint64_t due = kernel::runningKernel().scheduler().nowMs() + std::max<UINT>(elapseMs, 1);
    for (Timer& timer : queue.timers) {
        if (timer.window == window && timer.id == id) {
            timer.periodMs = elapseMs;
            timer.dueMs = due;
            timer.procedure = procedure;
            return window ? (id ? id : 1) : id;
        }
    }
    queue.timers.push_back(Timer{window, id, elapseMs, due, procedure});
    return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    SimThread* self = Scheduler::current();
    if (!self) {
        return FALSE;
    }
    ThreadUserState& queue = WindowManager::queueOf(*self);
    auto removed =
        std::erase_if(queue.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    // A WM_TIMER already taken from the queue cannot be recalled; nothing else is pending.
    return removed > 0 ? TRUE : FALSE;
}
