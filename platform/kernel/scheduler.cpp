#include "kernel/scheduler.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "kernel/machine_context.h"
#include "kernel/process.h"
#include "platform/kernel.h"

namespace platform::kernel {

namespace {

thread_local SimThread* t_current = nullptr;

// How long a waiter spins for the CPU before it sleeps. Most turns of a simulated thread (a message
// answered, a status cycle's registry work, the idle step that follows) end well within this, and
// a sleeping host thread costs a kernel wake-up on each side that takes longer, in host CPU as well
// as in wall time, than the spin it saves on a loaded machine. Only the latest few waiters spin
// (kSpinSlots), so the device holds a bounded number of cores, and only while their spins mostly
// win (SpinRecord).
constexpr auto kSpinBound = std::chrono::microseconds(50);
// Spin iterations between two looks at the host clock.
constexpr int kSpinsPerClockRead = 32;

void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

SimThread::SimThread(DWORD id, std::shared_ptr<Process> process, std::function<DWORD()> body)
    : m_id(id), m_process(std::move(process)), m_body(std::move(body)) {}

SimThread::~SimThread() {
    if (m_host.joinable()) {
        // A thread object is only destroyed after the scheduler joined it; a host thread still
        // attached here would outlive the state it runs on.
        std::fprintf(stderr, "handset: simulated thread %u destroyed while running\n", m_id);
        std::abort();
    }
}

void SimThread::requestKill() {
    if (m_state == State::Finished) {
        return;
    }
    m_killRequested = true;
}

Scheduler::Scheduler(ClockMode mode, FinishHook onThreadFinished, MachineContext& context)
    : m_mode(mode), m_context(context), m_onThreadFinished(std::move(onThreadFinished)),
      // A spinning waiter on a one-core host would only delay the thread it waits for.
      m_spinAllowed(std::thread::hardware_concurrency() > 1), m_realBase(std::chrono::steady_clock::now()) {}

Scheduler::~Scheduler() {
    shutdown();
}

SimThread* Scheduler::current() {
    return t_current;
}

void Scheduler::start(const std::shared_ptr<SimThread>& thread) {
    m_threads.push_back(thread);
    thread->m_host = std::thread([this, raw = thread.get()] { hostMain(raw); });
}

void Scheduler::hostMain(SimThread* thread) {
    // This host thread serves the one simulated thread, of the one machine, for its whole life.
    ContextScope machine(m_context);
    awaitTurn(thread, *thread->m_wakeUp, SpinFirst::No, thread->m_spinRecord);
    t_current = thread;
    DWORD exitCode = 0;
    if (!thread->m_killRequested) {
        try {
            exitCode = thread->m_body();
        } catch (const ThreadExit& exit) {
            exitCode = exit.exitCode;
        }
    }
    thread->m_exitCode = exitCode;
    thread->m_body = nullptr;
    thread->m_state = SimThread::State::Finished;
    try {
        m_onThreadFinished(*thread);
    } catch (const ThreadExit&) {
        // Cleanup that blocks while the thread is being killed has nothing left to do.
    }
    t_current = nullptr;
    handTo(pickRunnable());
}

SimThread* Scheduler::pickRunnable() {
    const std::size_t count = m_threads.size();
    const std::uint64_t now = nowMs();
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t index = (m_cursor + i) % count;
        SimThread& thread = *m_threads[index];
        bool ready = false;
        if (thread.m_state == SimThread::State::Runnable) {
            ready = true;
        } else if (thread.m_state == SimThread::State::Blocked) {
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
    assert(t_current == nullptr && "the driver must not run on a simulated thread");
    // The threads hand the CPU on among themselves and give it back here when none is runnable.
    // In real time a deadline may have passed meanwhile, so the driver looks once more.
    while (!m_idleRunOver) {
        SimThread* next = pickRunnable();
        if (!next) {
            break;
        }
        handTo(next);
        awaitTurn(nullptr, m_driverWakeUp, SpinFirst::Yes, m_driverSpinRecord);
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

void Scheduler::runUntil(std::uint64_t targetMs, const std::function<void()>& onIdle) {
    m_idleRun = IdleRun{targetMs, &onIdle};
    for (;;) {
        // The threads take the idle steps among themselves while one of them holds the CPU; the
        // driver takes those that fall to it when the last thread to run has ended.
        runUntilIdle();
        if (m_idleRunOver || !idleStep()) {
            break;
        }
    }
    m_idleRun.reset();
    m_idleRunOver = false;
    advanceTo(targetMs);
}

bool Scheduler::idleStep() {
    if (*m_idleRun->onIdle) {
        (*m_idleRun->onIdle)();
    }
    // Deadlines up to and including the target run before the wait ends.
    std::optional<std::uint64_t> next = earliestDeadline();
    if (!next || *next > m_idleRun->targetMs) {
        return false;
    }
    advanceTo(*next);
    return true;
}

bool Scheduler::idleStepForDriver(SimThread& self) {
    // The step runs as the driver's would: as the host, outside any simulated thread, and leaving
    // the thread's last error as it was.
    const DWORD lastError = GetLastError();
    t_current = nullptr;
    const bool more = idleStep();
    t_current = &self;
    SetLastError(lastError);
    return more;
}

std::vector<std::shared_ptr<SimThread>> Scheduler::reapFinished() {
    std::vector<std::shared_ptr<SimThread>> finished;
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        if ((*it)->m_state == SimThread::State::Finished) {
            if ((*it)->m_host.joinable()) {
                (*it)->m_host.join();
            }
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
        if (thread->m_host.joinable()) {
            if (thread->m_state != SimThread::State::Finished) {
                std::fprintf(stderr, "handset: thread %u did not unwind at shutdown\n", thread->m_id);
                std::abort();
            }
            thread->m_host.join();
        }
    }
    m_threads.clear();
}

void Scheduler::giveBack(SimThread& self) {
    SimThread* next = pickRunnable();
    while (!next && m_idleRun && !m_idleRunOver) {
        // The device is idle inside runUntil: this thread takes the driver's idle step itself
        // instead of waking the driver for it, and goes on with whichever thread is due next.
        if (!idleStepForDriver(self)) {
            m_idleRunOver = true;
            break;
        }
        next = pickRunnable();
    }
    if (next == &self) {
        // The round-robin comes straight back to this thread: it keeps the CPU.
        return;
    }
    // A thread that hands the CPU to another simulated thread is usually handed it back within a
    // turn or two, so it spins first; one that hands it to the driver waits for a deadline or for
    // host work, and sleeps at once.
    const SpinFirst spin = next ? SpinFirst::Yes : SpinFirst::No;
    handTo(next);
    awaitTurn(&self, *self.m_wakeUp, spin, self.m_spinRecord);
}

void Scheduler::handTo(SimThread* next) {
    std::shared_ptr<std::condition_variable> threadWakeUp = next ? next->m_wakeUp : nullptr;
    std::condition_variable& wakeUp = next ? *threadWakeUp : m_driverWakeUp;
    const void* token = &wakeUp;
    // A spinning waiter sees its turn without a wake-up. The store and the load below pair with
    // the waiter's withdrawal from m_spinner and its look at m_running (both sequentially
    // consistent): either the waiter is still spinning and will see the store, or this thread sees
    // that it stopped and wakes it. Nothing of next but its condition variable is touched after the
    // store, since next may run, end and be reaped as soon as it sees its turn.
    m_running.store(next, std::memory_order_seq_cst);
    for (const auto& spinner : m_spinners) {
        if (spinner.load(std::memory_order_seq_cst) == token) {
            return;
        }
    }
    // A sleeping waiter looks at m_running under the lock and sleeps in the same step, so once the
    // lock was taken after the store, the notification cannot be missed. It is made after the
    // lock is released, so the woken thread does not wait for the lock again.
    { std::lock_guard lock(m_mutex); }
    wakeUp.notify_one();
}

void Scheduler::awaitTurn(SimThread* self, std::condition_variable& wakeUp, SpinFirst spin,
                          SpinRecord& record) {
    if (spin == SpinFirst::Yes && m_spinAllowed && record.worthSpinning()) {
        switch (spinForTurn(self, wakeUp)) {
        case SpinOutcome::Won:
            record.note(SpinOutcome::Won);
            return;
        case SpinOutcome::TimedOut:
            record.note(SpinOutcome::TimedOut);
            break;
        case SpinOutcome::Superseded:
            break;
        }
    }
    std::unique_lock lock(m_mutex);
    wakeUp.wait(lock, [&] { return m_running.load(std::memory_order_seq_cst) == self; });
}

SpinOutcome Scheduler::spinForTurn(SimThread* self, std::condition_variable& wakeUp) {
    const void* token = &wakeUp;
    std::atomic<const void*>& slot =
        m_spinners[m_nextSpinSlot.fetch_add(1, std::memory_order_relaxed) % kSpinSlots];
    slot.store(token, std::memory_order_seq_cst);
    const auto giveUpAt = std::chrono::steady_clock::now() + kSpinBound;
    for (;;) {
        for (int i = 0; i < kSpinsPerClockRead; ++i) {
            if (m_running.load(std::memory_order_acquire) == self) {
                withdrawSpinner(slot, token);
                return SpinOutcome::Won;
            }
            // Sequentially consistent: a giver that saw this waiter in its slot did so before the
            // newer waiter took the slot over, so its store to m_running is seen by the look
            // under the lock that follows.
            if (slot.load(std::memory_order_seq_cst) != token) {
                // A newer waiter spins now; it is the likelier to be answered soon. The giver of
                // this thread's turn no longer sees it spinning, so it will wake it.
                return SpinOutcome::Superseded;
            }
            spinPause();
        }
        if (std::chrono::steady_clock::now() >= giveUpAt) {
            // After the withdrawal a giver wakes this thread; a turn given before it was seen
            // by the look at m_running under the lock that follows in awaitTurn.
            withdrawSpinner(slot, token);
            return SpinOutcome::TimedOut;
        }
    }
}

bool SpinRecord::worthSpinning() {
    if (m_wonShare >= kWorthSpinningShare) {
        return true;
    }
    // Now and then a waiter that stopped spinning tries again, since what it waits for may have
    // become short.
    if (++m_turnsWithoutSpin >= kTurnsBetweenTrials) {
        m_turnsWithoutSpin = 0;
        return true;
    }
    return false;
}

void SpinRecord::note(SpinOutcome outcome) {
    m_wonShare -= m_wonShare / kAveragedSpins;
    if (outcome == SpinOutcome::Won) {
        m_wonShare += kFullShare / kAveragedSpins;
    }
}

void Scheduler::withdrawSpinner(std::atomic<const void*>& slot, const void* token) {
    const void* expected = token;
    slot.compare_exchange_strong(expected, nullptr, std::memory_order_seq_cst);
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
    giveBack(*self);
    self->m_wakeCondition = nullptr;
    self->m_deadlineMs.reset();
    checkKilled(*self);
    return self->m_timedOut;
}

void Scheduler::yield() {
    SimThread* self = t_current;
    assert(self && "only a simulated thread can yield");
    checkKilled(*self);
    giveBack(*self);
    checkKilled(*self);
}

std::uint64_t Scheduler::nowMs() const {
    if (m_mode == ClockMode::RealTime) {
        // In real time the device clock is the wall clock since boot, read whenever it is asked.
        auto elapsed = std::chrono::steady_clock::now() - m_realBase;
        auto ms = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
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
