// A fiber: a body with a stack of its own that runs on the host thread that resumes it, until the
// body suspends itself or ends. Resuming and suspending swap stacks in user space, with no kernel
// call and no second host thread, which makes the hand-off between simulated threads cheap.
#pragma once

#include <functional>
#include <memory>

namespace platform::kernel {

class Fiber {
  public:
    explicit Fiber(std::function<void()> body);
    /// A fiber is destroyed once its body ended, or before it first ran.
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    /// Runs the body until it suspends or ends; called from outside the fiber.
    void resume();
    /// Called from inside the body: returns from the resume() that ran it, and returns itself when
    /// the fiber is resumed again.
    void suspend();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::kernel
