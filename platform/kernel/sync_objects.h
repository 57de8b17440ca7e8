// Events and mutexes.
#pragma once

#include "kernel/object.h"
#include "kernel/scheduler.h"

namespace platform::kernel {

class Event : public KernelObject {
  public:
    Event(bool manualReset, bool signaled) : m_manualReset(manualReset), m_signaled(signaled) {}

    bool isWaitable() const override { return true; }
    bool isSignaled(const SimThread&) const override { return m_signaled; }
    void acquire(SimThread&) override {
        if (!m_manualReset) {
            m_signaled = false;
        }
    }
    void set() { m_signaled = true; }
    void reset() { m_signaled = false; }

  private:
    bool m_manualReset;
    bool m_signaled;
};

class Mutex : public KernelObject {
  public:
    bool isWaitable() const override { return true; }
    bool isSignaled(const SimThread& thread) const override {
        return m_ownerThreadId == 0 || m_ownerThreadId == thread.id();
    }
    void acquire(SimThread& thread) override {
        m_ownerThreadId = thread.id();
        ++m_recursion;
    }
    /// False when the caller does not own the mutex.
    bool release(const SimThread& thread) {
        if (m_ownerThreadId != thread.id() || m_recursion == 0) {
            return false;
        }
        if (--m_recursion == 0) {
            m_ownerThreadId = 0;
        }
        return true;
    }
    /// A mutex whose owner ended is free again; the next owner sees it as abandoned.
    void abandonIfOwnedBy(DWORD threadId) {
        if (m_ownerThreadId == threadId) {
            m_ownerThreadId = 0;
            m_recursion = 0;
            m_abandoned = true;
        }
    }
    bool takeAbandoned() {
        bool abandoned = m_abandoned;
        m_abandoned = false;
        return abandoned;
    }

  private:
    DWORD m_ownerThreadId = 0;
    int m_recursion = 0;
    bool m_abandoned = false;
};

} // namespace platform::kernel

namespace platform::kernel {

/// Frees the mutexes a thread still owns when it ends.
void abandonMutexesOf(DWORD threadId);

} // namespace platform::kernel
