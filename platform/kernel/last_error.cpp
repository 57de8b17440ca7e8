#include "platform/kernel.h"

namespace {

// Every simulated thread is a host thread of its own, so a thread-local value is exactly the
// per-thread last error of the platform.
thread_local DWORD t_lastError = ERROR_SUCCESS;

} // namespace

DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD error) {
    t_lastError = error;
}
