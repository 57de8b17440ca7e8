/*
 * Runs a machine's simulated threads as fibers on one host thread and keeps the device clock. The
 * driver loop picks a ready thread, runTurn switches to its fiber, and control comes back when
 * that fiber suspends in block or yield, or when threadMain returns. A blocked thread leaves its
 * wake condition and deadline in its own fields; pickRunnable judges them on the driver's side and
 * leaves the outcome in m_timedOut for block to return. Killing is cooperative: a flag makes a
 * blocked thread ready, and checkKilled throws ThreadExit to unwind its stack.
 */
#include "kernel/scheduler.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "kernel/machine_context.h"
#include "kernel/process.h"
#include "platform/kernel.h"

namespace platform::kernel {

namespace {

// The thread whose fiber this host thread runs now; null while the driver runs.
thread_local SimThread* t_current = nullptr;

} // namespace

SimThread::SimThread(DWORD id, std::shared_ptr<Process> process, std::function<DWORD()> body)
    : m_id(id), m_process(std::move(process)), m_body(std::move(body)) {}

// Only sets the flag: pickRunnable then treats a blocked thread as ready, and checkKilled throws
// on the thread's own stack.
void SimThread::requestKill() {
    if (m_state == State::Finished) {
        return;
    }
    m_killRequested = true;
}

Scheduler::Scheduler(ClockMode mode, FinishHook onThreadFinished, MachineContext& context)
    : m_mode(mode), m_context(context), m_onThreadFinished(std::move(onThreadFinished)),
      m_realBase(std::chrono::steady_clock::now()) {}

// Unwinding still runs fibers and the finish hook, so the context and whatever the hook uses must
// outlive the scheduler.
Scheduler::~Scheduler() {
    shutdown();
}

SimThread* Scheduler::current() {
    return t_current;
}

void Scheduler::start(const std::shared_ptr<SimThread>& thread) {
    m_threads.push_back(thread);
    // The thread owns its fiber, so capturing the shared_ptr here would make the thread keep
    // itself alive.
    thread->m_fiber = std::make_unique<Fiber>([this, raw = thread.get()] { threadMain(*raw); });
}

void Scheduler::threadMain(SimThread& thread) {
    DWORD exitCode = 0;
    if (!thread.m_killRequested) {
        try {
            exitCode = thread.m_body();
        } catch (const ThreadExit& exit) {
            exitCode = exit.exitCode;
        }
    }
    thread.m_exitCode = exitCode;
    thread.m_body = nullptr;
    // Set before the hook runs, so that a blocking call in the clean-up throws in checkKilled
    // instead of turning the state back to Blocked.
    thread.m_state = SimThread::State::Finished;
    try {
        m_onThreadFinished(thread);
    } catch (const ThreadExit&) {
        // Cleanup that blocks while the thread is being killed has nothing left to do.
    }
}

void Scheduler::runTurn(SimThread& thread) {
    assert(t_current == nullptr && "the driver must not run on a simulated thread");
    const std::thread::id host = std::this_thread::get_id();
    // The first turn fixes the driver, not the constructor, so a scheduler may be built on one
    // host thread and run on another.
    if (!m_driver) {
        m_driver = host;
    } else if (*m_driver != host) {
        std::fprintf(stderr, "handset: simulated threads driven from a second host thread\n");
        std::abort();
    }
    ContextScope machine(m_context);
    t_current = &thread;
    thread.m_fiber->resume();
    t_current = nullptr;
}

SimThread* Scheduler::pickRunnable() {
    const std::size_t count = m_threads.size();
    const std::uint64_t now = nowMs();
    for (std::size_t i = 0; i < count; ++i) {
        // The search starts after the last thread picked: with three threads and index 2 just run,
        // m_cursor is 3 and the search begins at 0.
        std::size_t index = (m_cursor + i) % count;
        SimThread& thread = *m_threads[index];
        bool ready = false;
        if (thread.m_state == SimThread::State::Runnable) {
            ready = true;
        } else if (thread.m_state == SimThread::State::Blocked) {
            // The order matters: a kill skips the wake condition, and a condition that holds at
            // the deadline counts as a wake, not a timeout. The condition runs on the driver,
            // where current() is null.
            if (thread.m_killRequested) {
                ready = true;
            } else if (thread.m_wakeCondition && thread.m_wakeCondition()) {
                thread.m_timedOut = false;
                ready = true;
            } else if (thread.m_deadlineMs && *thread.m_deadlineMs <= now) {
                thread.m_timedOut = true;
                ready = true;
            }
        }
        if (ready) {
            thread.m_state = SimThread::State::Runnable;
            m_cursor = index + 1;
            return &thread;
        }
    }
    return nullptr;
}

void Scheduler::runUntilIdle() {
    while (SimThread* next = pickRunnable()) {
        runTurn(*next);
    }
}

std::optional<std::uint64_t> Scheduler::earliestDeadline() const {
    std::optional<std::uint64_t> earliest;
    for (const auto& thread : m_threads) {
        if (thread->m_state == SimThread::State::Blocked && thread->m_deadlineMs) {
            if (!earliest || *thread->m_deadlineMs < *earliest) {
                earliest = thread->m_deadlineMs;
            }
        }
    }
    return earliest;
}

void Scheduler::advanceTo(std::uint64_t ms) {
    if (ms > m_nowMs) {
        m_nowMs = ms;
    }
}

// With a target of 100 and deadlines at 40 and 130, the clock jumps to 40, that thread runs, and
// the loop then ends with the clock set to 100.
void Scheduler::runUntil(std::uint64_t targetMs, const std::function<void()>& onIdle) {
    for (;;) {
        runUntilIdle();
        if (onIdle) {
            onIdle();
        }
        // Deadlines up to and including the target run before the wait ends.
        std::optional<std::uint64_t> next = earliestDeadline();
        if (!next || *next > targetMs) {
            break;
        }
        advanceTo(*next);
    }
    advanceTo(targetMs);
}

std::vector<std::shared_ptr<SimThread>> Scheduler::reapFinished() {
    std::vector<std::shared_ptr<SimThread>> finished;
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        if ((*it)->m_state == SimThread::State::Finished) {
            finished.push_back(*it);
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
    if (m_cursor > m_threads.size()) {
        m_cursor = 0;
    }
    return finished;
}

void Scheduler::shutdown() {
    for (auto& thread : m_threads) {
        thread->requestKill();
    }
    // Killed threads unwind one by one as the CPU reaches them.
    runUntilIdle();
    for (auto& thread : m_threads) {
        if (thread->m_state != SimThread::State::Finished) {
            std::fprintf(stderr, "handset: thread %u did not unwind at shutdown\n", thread->m_id);
            std::abort();
        }
    }
    m_threads.clear();
}

void Scheduler::checkKilled(SimThread& self) {
    // A finished thread runs only its clean-up, which must not park it again.
    if (self.m_killRequested || self.m_state == SimThread::State::Finished) {
        throw ThreadExit{0};
    }
}

bool Scheduler::block(std::function<bool()> wake, std::optional<std::uint64_t> deadlineMs) {
    SimThread* self = t_current;
    assert(self && "only a simulated thread can block");
    checkKilled(*self);
    self->m_state = SimThread::State::Blocked;
    self->m_wakeCondition = std::move(wake);
    self->m_deadlineMs = deadlineMs;
    self->m_timedOut = false;
    self->m_fiber->suspend();
    // Cleared before the kill check can throw, so what the condition captured is released either
    // way.
    self->m_wakeCondition = nullptr;
    self->m_deadlineMs.reset();
    checkKilled(*self);
    return self->m_timedOut;
}

void Scheduler::yield() {
    SimThread* self = t_current;
    assert(self && "only a simulated thread can yield");
    checkKilled(*self);
    self->m_fiber->suspend();
    checkKilled(*self);
}

std::uint64_t Scheduler::nowMs() const {
    if (m_mode == ClockMode::RealTime) {
        // In real time the device clock is the wall clock since boot, read whenever it is asked.
        auto elapsed = std::chrono::steady_clock::now() - m_realBase;
        auto ms = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
        // Keeps the clock from going back: after advanceTo(500) at 300 ms elapsed, it reads 500
        // until the elapsed time passes that.
        if (ms > m_nowMs) {
            m_nowMs = ms;
        }
    }
    return m_nowMs;
}

void Scheduler::syncRealTime() {
    nowMs();
}

} // namespace platform::kernel
