// The device's single CPU: simulated threads, the order in which they run, and the device clock.
//
// Each simulated thread is a fiber that the driver (the host thread that owns the machine, or the
// real-time driver thread) runs until it gives the CPU back, which it does only inside a blocking
// call (through block() or yield()) or when it ends. The driver then picks the next runnable thread
// in a fixed round-robin order. Every thread of a machine runs on its driver's host thread, one at a
// time, so the platform's data needs no locks of its own, and a hand-off is a swap of stacks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "kernel/attachments.h"
#include "kernel/fiber.h"
#include "kernel/object.h"
#include "platform/errors.h"
#include "platform/host/machine.h"

namespace platform::kernel {

class MachineContext;
class Process;

/// Thrown inside a simulated thread to unwind it: by ExitThread, or when its process ends.
struct ThreadExit {
    DWORD exitCode;
};

class SimThread : public KernelObject {
  public:
    enum class State { Runnable, Blocked, Finished };

    SimThread(DWORD id, std::shared_ptr<Process> process, std::function<DWORD()> body);

    bool isWaitable() const override { return true; }
    bool isSignaled(const SimThread&) const override { return m_state == State::Finished; }

    DWORD id() const { return m_id; }
    Process& process() const { return *m_process; }
    std::shared_ptr<Process> processRef() const { return m_process; }
    State state() const { return m_state; }
    DWORD exitCode() const { return m_exitCode; }
    bool killRequested() const { return m_killRequested; }
    /// Asks the thread to unwind at its next blocking call (or before it first runs).
    void requestKill();
    /// The thread's last error (GetLastError, SetLastError).
    DWORD lastError() const { return m_lastError; }
    void setLastError(DWORD error) { m_lastError = error; }

    /// The per-thread state of another area (the window system's message queue and timers...):
    /// made by make() on first use and destroyed with the thread.
    template <typename T, typename Make> T& attachment(Make make) { return m_attachments.get<T>(make); }

  private:
    friend class Scheduler;

    DWORD m_id;
    std::shared_ptr<Process> m_process;
    std::function<DWORD()> m_body;
    std::unique_ptr<Fiber> m_fiber;
    DWORD m_lastError = ERROR_SUCCESS;
    State m_state = State::Runnable;
    std::function<bool()> m_wakeCondition;
    std::optional<std::uint64_t> m_deadlineMs;
    bool m_timedOut = false;
    bool m_killRequested = false;
    DWORD m_exitCode = 0x103; // STILL_ACTIVE
    Attachments m_attachments;
};

class Scheduler {
  public:
    using FinishHook = std::function<void(SimThread&)>;

    /// Every thread of the scheduler runs with the machine's context bound.
    Scheduler(ClockMode mode, FinishHook onThreadFinished, MachineContext& context);
    ~Scheduler();

    /// Adds a thread; it becomes runnable and runs when the driver next picks it.
    void start(const std::shared_ptr<SimThread>& thread);

    // --- Called by the driver (no simulated thread is running) ---

    /// Runs threads, each until it gives the CPU back, until every thread is blocked or finished.
    void runUntilIdle();
    /// The earliest deadline of a blocked thread.
    std::optional<std::uint64_t> earliestDeadline() const;
    /// Moves the virtual clock forward (never backward).
    void advanceTo(std::uint64_t ms);
    /// Virtual mode: runs until the clock reaches target, jumping over idle stretches. Calls onIdle
    /// each time the device falls idle.
    void runUntil(std::uint64_t targetMs, const std::function<void()>& onIdle);
    /// Drops finished threads from the run order.
    std::vector<std::shared_ptr<SimThread>> reapFinished();
    /// Unwinds every thread; used when the machine shuts down.
    void shutdown();
    bool hasThreads() const { return !m_threads.empty(); }

    // --- Called by the running simulated thread ---

    /// Blocks until wake() is true (checked by the driver) or the deadline passes. Returns true
    /// when it woke because of the deadline. Throws ThreadExit when the thread is being killed.
    bool block(std::function<bool()> wake, std::optional<std::uint64_t> deadlineMs);
    /// Gives the CPU to the other runnable threads and stays runnable.
    void yield();

    // --- Clock ---
    std::uint64_t nowMs() const;
    ClockMode mode() const { return m_mode; }
    /// Real-time mode: brings the clock up to the wall clock.
    void syncRealTime();

    static SimThread* current();

  private:
    void threadMain(SimThread& thread);
    /// Runs thread on this host thread until it gives the CPU back or ends.
    void runTurn(SimThread& thread);
    SimThread* pickRunnable();
    void checkKilled(SimThread& self);

    ClockMode m_mode;
    MachineContext& m_context;
    FinishHook m_onThreadFinished;
    // The host thread that runs this scheduler's threads: a fiber keeps to the host thread it first
    // ran on, since the host's thread-local values would change under it on another.
    std::optional<std::thread::id> m_driver;
    std::vector<std::shared_ptr<SimThread>> m_threads;
    std::size_t m_cursor = 0;
    mutable std::uint64_t m_nowMs = 0;
    std::chrono::steady_clock::time_point m_realBase;
};

} // namespace platform::kernel
