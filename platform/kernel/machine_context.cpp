/*
 * Finds which machine's state the calling code works on: a per-host-thread pointer that
 * ContextScope sets and puts back, or a context private to the host thread when nothing is bound.
 */
#include "kernel/machine_context.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform::kernel {

namespace {

thread_local MachineContext* t_bound = nullptr;

MachineContext& hostThreadContext() {
    thread_local MachineContext context;
    return context;
}

} // namespace

MachineContext::~MachineContext() {
    // Attachments may still look their machine up while they are destroyed.
    ContextScope scope(*this);
    // Cleared here because members are destroyed after this body, when the scope has already
    // ended.
    m_attachments.clear();
}

std::size_t MachineContext::nextSlotIndex() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

MachineContext& currentContext() {
    return t_bound ? *t_bound : hostThreadContext();
}

ContextScope::ContextScope(MachineContext& context) : m_previous(t_bound) {
    t_bound = &context;
}

ContextScope::~ContextScope() {
    t_bound = m_previous;
}

void usedOutsideMachine(const char* what) {
    std::fprintf(stderr, "handset: %s used outside a running machine\n", what);
    std::abort();
}

} // namespace platform::kernel
