#include "kernel/fiber.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <cxxabi.h>

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#if defined(__SANITIZE_ADDRESS__)
#define HANDSET_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HANDSET_FIBER_ASAN 1
#endif
#endif

#if defined(HANDSET_FIBER_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace platform::kernel {

namespace {

namespace context = boost::context;

// The stack a host thread gets by default: deep window procedure and dialog nesting, the store's
// SQLite calls and the sanitizers' larger frames all fit. Only the pages a fiber touches are
// committed; a guard page below the stack stops an overflow.
constexpr std::size_t kStackSize = std::size_t{8} * 1024 * 1024;

// Where a stack lies, for the address sanitizer, which must be told of every switch of stacks so
// that it knows which stack a frame, a throw or a return is on.
struct StackBounds {
    const void* bottom = nullptr;
    std::size_t size = 0;
};

// Each side of a switch: the one leaving names the stack it goes to; the one arriving learns the
// stack it came from. A fiber that ends names no fake stack of its own to keep.
void startSwitch([[maybe_unused]] void** fakeStackSave, [[maybe_unused]] const StackBounds& to) {
#if defined(HANDSET_FIBER_ASAN)
    __sanitizer_start_switch_fiber(fakeStackSave, to.bottom, to.size);
#endif
}

void finishSwitch([[maybe_unused]] void* fakeStack, [[maybe_unused]] StackBounds* from) {
#if defined(HANDSET_FIBER_ASAN)
    __sanitizer_finish_switch_fiber(fakeStack, from ? &from->bottom : nullptr, from ? &from->size : nullptr);
#endif
}

// The C++ runtime's record of the exceptions a host thread is handling (the caught ones, a stack, and
// the count of those in flight), laid out as the C++ ABI defines it. Each fiber has its own: a fiber
// that waits inside a catch block while another throws and catches would otherwise end the other's
// exception for it when it leaves its block.
struct ExceptionState {
    void* caughtExceptions = nullptr;
    unsigned int uncaughtExceptions = 0;
};

ExceptionState& hostExceptionState() {
    return *reinterpret_cast<ExceptionState*>(abi::__cxa_get_globals());
}

} // namespace

struct Fiber::Impl {
    // A guarded stack that tells the fiber where it lies.
    struct Stack {
        context::protected_fixedsize_stack inner{kStackSize};
        Impl* owner;

        context::stack_context allocate() {
            context::stack_context stack = inner.allocate();
            owner->stack = StackBounds{static_cast<char*>(stack.sp) - stack.size, stack.size};
            return stack;
        }
        void deallocate(context::stack_context& stack) noexcept {
#if defined(HANDSET_FIBER_ASAN)
            // Frames left by an unwind may still be marked; the next stack mapped here starts clean.
            __asan_unpoison_memory_region(static_cast<char*>(stack.sp) - stack.size, stack.size);
#endif
            inner.deallocate(stack);
        }
    };

    std::function<void()> body;
    // The fiber while it is suspended (empty while it runs and once it ended).
    context::fiber suspended;
    // While the fiber runs: the context that resumed it, which suspend() and the end return to.
    context::fiber resumer;
    StackBounds stack;
    StackBounds resumerStack;
    void* fakeStack = nullptr;
    // The fiber's exception state while it is suspended, the resumer's while it runs.
    ExceptionState exceptions;
    bool started = false;
    bool finished = false;

    context::fiber run(context::fiber&& from) {
        finishSwitch(nullptr, &resumerStack);
        resumer = std::move(from);
        body();
        body = nullptr;
        finished = true;
        startSwitch(nullptr, resumerStack);
        return std::move(resumer);
    }
};

Fiber::Fiber(std::function<void()> body) : m_impl(std::make_unique<Impl>()) {
    Impl* impl = m_impl.get();
    impl->body = std::move(body);
    impl->suspended = context::fiber(std::allocator_arg, Impl::Stack{{kStackSize}, impl},
                                     [impl](context::fiber&& from) { return impl->run(std::move(from)); });
}

Fiber::~Fiber() {
    if (m_impl->started && !m_impl->finished) {
        // Its frames would be unwound by the library with an exception of its own, under code that
        // believes it still runs.
        std::fprintf(stderr, "handset: fiber destroyed while suspended\n");
        std::abort();
    }
}

void Fiber::resume() {
    void* fakeStack = nullptr;
    m_impl->started = true;
    std::swap(hostExceptionState(), m_impl->exceptions);
    startSwitch(&fakeStack, m_impl->stack);
    m_impl->suspended = std::move(m_impl->suspended).resume();
    finishSwitch(fakeStack, nullptr);
    std::swap(hostExceptionState(), m_impl->exceptions);
}

void Fiber::suspend() {
    startSwitch(&m_impl->fakeStack, m_impl->resumerStack);
    m_impl->resumer = std::move(m_impl->resumer).resume();
    finishSwitch(m_impl->fakeStack, &m_impl->resumerStack);
}

} // namespace platform::kernel
