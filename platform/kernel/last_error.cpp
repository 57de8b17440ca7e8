#include "kernel/scheduler.h"
#include "platform/kernel.h"

namespace {

// The last error of host code that calls the API outside any simulated thread (the driver, a
// test); each simulated thread keeps its own.
thread_local DWORD t_hostLastError = ERROR_SUCCESS;

} // namespace

DWORD GetLastError() {
    const platform::kernel::SimThread* thread = platform::kernel::Scheduler::current();
    return thread ? thread->lastError() : t_hostLastError;
}

void SetLastError(DWORD error) {
    if (platform::kernel::SimThread* thread = platform::kernel::Scheduler::current()) {
        thread->setLastError(error);
    } else {
        t_hostLastError = error;
    }
}
