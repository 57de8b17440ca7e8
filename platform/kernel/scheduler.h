// The device's single CPU: simulated threads, the order in which they run, and the device clock.
//
// Each simulated thread is a host thread that runs only while it holds the CPU. A thread gives
// the CPU back only inside a blocking call (through block() or yield()) or when it ends; the CPU
// then goes to the next runnable thread in a fixed round-robin order. Only the thread holding the
// CPU, or the driver (the host thread that owns the machine, or the real-time driver thread) while
// no thread runs, touches the platform's data, so that data needs no locks of its own.
//
// The hand-off is the baton: the thread giving the CPU up picks the next runnable thread itself and
// wakes it, and the driver only wakes again when nothing is runnable. Inside runUntil that thread
// also takes the driver's idle step (the idle work, the clock on to the next deadline) and goes on
// picking, so the driver sleeps until the wait is over. The pick is the same round-robin the
// driver would make, so the order of threads does not depend on who makes it. A thread that handed the
// CPU to another simulated thread first spins for it for some tens of microseconds (only the latest
// few waiters spin, and only on a host with more than one core), since most turns end sooner than a
// sleeping host thread can wake; a thread handed the CPU while it spins takes it with no wake-up at all.
// A thread whose spins mostly time out, because what it waits for takes longer, sleeps at once instead
// (SpinRecord), and tries a spin again now and then.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "kernel/attachments.h"
#include "kernel/object.h"
#include "platform/host/machine.h"

namespace platform::kernel {

class MachineContext;
class Process;

/// Thrown inside a simulated thread to unwind it: by ExitThread, or when its process ends.
struct ThreadExit {
    DWORD exitCode;
};

/// How a waiter's spin for the CPU ended.
enum class SpinOutcome { Won, TimedOut, Superseded };

/// What a waiter learned of its spins: it spins while most of its latest spins won the CPU, since a
/// spin that times out costs a core for nothing, and tries again now and then when it stopped.
/// Only the waiter's own host thread reads or writes it.
class SpinRecord {
  public:
    bool worthSpinning();
    void note(SpinOutcome outcome);

  private:
    static constexpr unsigned kFullShare = 256;
    static constexpr unsigned kAveragedSpins = 8;
    static constexpr unsigned kWorthSpinningShare = kFullShare / 2;
    static constexpr unsigned kTurnsBetweenTrials = 8;
    // The share of spins that won, in 1/256, as a moving average over about the last eight.
    unsigned m_wonShare = kFullShare;
    unsigned m_turnsWithoutSpin = 0;
};

class SimThread : public KernelObject {
  public:
    enum class State { Runnable, Blocked, Finished };

    SimThread(DWORD id, std::shared_ptr<Process> process, std::function<DWORD()> body);
    ~SimThread() override;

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

    /// The per-thread state of another area (the window system's message queue and timers...):
    /// made by make() on first use and destroyed with the thread.
    template <typename T, typename Make> T& attachment(Make make) { return m_attachments.get<T>(make); }

  private:
    friend class Scheduler;

    DWORD m_id;
    std::shared_ptr<Process> m_process;
    std::function<DWORD()> m_body;
    std::thread m_host;
    // Shared, so that a thread handing this one the CPU can still notify it after this thread ran,
    // ended and was reaped; a notification nobody waits for is harmless.
    std::shared_ptr<std::condition_variable> m_wakeUp = std::make_shared<std::condition_variable>();
    SpinRecord m_spinRecord;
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
    /// each time the device falls idle (on the thread that gave the CPU up last, as the host).
    void runUntil(std::uint64_t targetMs, const std::function<void()>& onIdle);
    /// Joins the host threads of finished threads and drops them from the run order.
    std::vector<std::shared_ptr<SimThread>> reapFinished();
    /// Unwinds every thread and waits for all host threads; used when the machine shuts down.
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
    void hostMain(SimThread* thread);
    void giveBack(SimThread& self);
    SimThread* pickRunnable();
    void checkKilled(SimThread& self);
    /// One idle step of runUntil: onIdle, then the clock on to the next deadline within the
    /// target; false when there is none and the wait is over.
    bool idleStep();
    /// The same, taken by the running thread in the driver's place.
    bool idleStepForDriver(SimThread& self);
    /// Passes the CPU to next, or to the driver when next is null.
    void handTo(SimThread* next);
    enum class SpinFirst { No, Yes };
    /// Returns once the CPU is the caller's: self for a simulated thread, null for the driver.
    void awaitTurn(SimThread* self, std::condition_variable& wakeUp, SpinFirst spin, SpinRecord& record);
    /// The bounded spin of awaitTurn.
    SpinOutcome spinForTurn(SimThread* self, std::condition_variable& wakeUp);
    /// Ends this waiter's spin, unless a newer waiter took over its slot.
    void withdrawSpinner(std::atomic<const void*>& slot, const void* token);

    ClockMode m_mode;
    MachineContext& m_context;
    FinishHook m_onThreadFinished;
    // Written under m_mutex (so a sleeping waiter cannot miss its turn), read without it by a
    // spinning waiter.
    mutable std::mutex m_mutex;
    std::condition_variable m_driverWakeUp;
    std::atomic<SimThread*> m_running = nullptr;
    // Set while runUntil runs. Only the holder of the CPU reads or writes them.
    struct IdleRun {
        std::uint64_t targetMs;
        const std::function<void()>* onIdle;
    };
    std::optional<IdleRun> m_idleRun;
    bool m_idleRunOver = false;
    // The waiters allowed to spin (their wake-up conditions' addresses). A new waiter takes the
    // slots in turn, so when all are taken it ends the oldest one's spin. Four covers the threads
    // of a status cycle with the shell and the Today screen (the taskbar, the Today screen, the
    // resident program and the phone), each of which hands the CPU on within a turn or two.
    static constexpr std::size_t kSpinSlots = 4;
    std::array<std::atomic<const void*>, kSpinSlots> m_spinners{};
    std::atomic<std::size_t> m_nextSpinSlot = 0;
    SpinRecord m_driverSpinRecord;
    bool m_spinAllowed;
    std::vector<std::shared_ptr<SimThread>> m_threads;
    std::size_t m_cursor = 0;
    mutable std::uint64_t m_nowMs = 0;
    std::chrono::steady_clock::time_point m_realBase;
};

} // namespace platform::kernel
