// Sleep, waits, events, mutexes and critical sections.
#include <vector>

#include "kernel/kernel.h"
#include "kernel/sync_objects.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"

namespace platform::kernel {

namespace {

// An owner of 0 means the section is free. The recursion count is the number of enters its owner
// has yet to match with leaves.
struct CriticalSectionState {
    DWORD ownerThreadId = 0;
    int recursion = 0;
};

/// The synchronisation state of one machine: every mutex it made (so a thread that ends abandons
/// what it held) and its critical sections.
struct SyncState {
    // Weak references let a mutex die with its last real user; abandonMutexesOf drops the expired
    // entries.
    std::vector<std::weak_ptr<Mutex>> mutexes;
    HandleTable<CriticalSectionState> criticalSections{HandleKind::CriticalSection};
};

SyncState& syncState() {
    return currentContext().attachment<SyncState>();
}

std::vector<std::weak_ptr<Mutex>>& allMutexes() {
    return syncState().mutexes;
}

HandleTable<CriticalSectionState>& criticalSections() {
    return syncState().criticalSections;
}

// Turns a relative timeout into an absolute time: at 1000 ms a timeout of 250 gives 1250. INFINITE
// gives no value, which means no deadline.
std::optional<std::uint64_t> deadlineAfter(DWORD timeoutMs) {
    if (timeoutMs == INFINITE) {
        return std::nullopt;
    }
    return runningKernel().scheduler().nowMs() + timeoutMs;
}

} // namespace

void abandonMutexesOf(DWORD threadId) {
    auto& mutexes = allMutexes();
    for (auto it = mutexes.begin(); it != mutexes.end();) {
        if (auto mutex = it->lock()) {
            mutex->abandonIfOwnedBy(threadId);
            ++it;
        } else {
            // Erasing already yields the next entry, so the iterator is advanced only in the other
            // branch.
            it = mutexes.erase(it);
        }
    }
}

} // namespace platform::kernel

using namespace platform;
using namespace platform::kernel;

void Sleep(DWORD ms) {
    SimThread* self = Scheduler::current();
    if (!self) {
        return;
    }
    // Zero gives up the turn without setting a deadline. Other values block with no wake
    // condition, so only the deadline ends the sleep.
    if (ms == 0) {
        runningKernel().scheduler().yield();
        return;
    }
    runningKernel().scheduler().block(nullptr, deadlineAfter(ms));
}

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    if (name && *name) {
        std::u16string key(view(name));
        // An existing event keeps its mode and state; the arguments for both are ignored. The
        // caller learns of this only through ERROR_ALREADY_EXISTS, which is why the creating paths
        // set ERROR_SUCCESS explicitly.
        if (auto existing = std::dynamic_pointer_cast<Event>(runningKernel().findNamed(key))) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return insertHandle(existing);
        }
        // The name is taken by an object of another type, since the cast above failed.
        if (runningKernel().findNamed(key)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        auto event = std::make_shared<Event>(manualReset != FALSE, initialState != FALSE);
        runningKernel().addNamed(key, event);
        SetLastError(ERROR_SUCCESS);
        return insertHandle(event);
    }
    SetLastError(ERROR_SUCCESS);
    return insertHandle(std::make_shared<Event>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE handle) {
    auto event = lookupHandleAs<Event>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    event->set();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    auto event = lookupHandleAs<Event>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    event->reset();
    return TRUE;
}

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    SimThread* self = Scheduler::current();
    std::shared_ptr<Mutex> mutex;
    bool existed = false;
    if (name && *name) {
        std::u16string key(view(name));
        auto named = runningKernel().findNamed(key);
        if (named) {
            mutex = std::dynamic_pointer_cast<Mutex>(named);
            if (!mutex) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            existed = true;
        } else {
            mutex = std::make_shared<Mutex>();
            runningKernel().addNamed(key, mutex);
        }
    } else {
        mutex = std::make_shared<Mutex>();
    }
    // Only a new mutex is registered and can be owned from the start. With an existing one
    // initialOwner has no effect, so the caller must wait on the handle to own it.
    if (!existed) {
        allMutexes().push_back(mutex);
        if (initialOwner && self) {
            mutex->acquire(*self);
        }
    }
    HANDLE handle = insertHandle(mutex);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
    auto mutex = lookupHandleAs<Mutex>(handle);
    SimThread* self = Scheduler::current();
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!self || !mutex->release(*self)) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

// Checks all handles first, then loops between testing the objects and blocking. Testing changes
// nothing; ownership is taken only once the whole wait is satisfied, so a failed or timed-out wait
// acquires nothing.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // These shared references keep the objects alive while the thread blocks, even if another
    // thread closes the handles meanwhile.
    std::vector<std::shared_ptr<KernelObject>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto object = lookupHandle(handles[i]);
        if (!object || !object->isWaitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    SimThread* self = Scheduler::current();
    if (!self) {
        // The host cannot block; it only polls.
        SetLastError(ERROR_INVALID_FUNCTION);
        return WAIT_FAILED;
    }
    auto satisfied = [&]() -> std::optional<DWORD> {
        if (waitAll) {
            for (auto& object : objects) {
                if (!object->isSignaled(*self)) {
                    return std::nullopt;
                }
            }
            return 0;
        }
        // The lowest signaled index wins: if objects 1 and 2 are both signaled, the result is 1
        // and object 2 stays untouched.
        for (DWORD i = 0; i < count; ++i) {
            if (objects[i]->isSignaled(*self)) {
                return i;
            }
        }
        return std::nullopt;
    };
    auto take = [&](DWORD index) {
        bool abandoned = false;
        auto acquireOne = [&](KernelObject& object) {
            object.acquire(*self);
            if (auto* mutex = dynamic_cast<Mutex*>(&object)) {
                // takeAbandoned must stand on the left: with the operands swapped,
                // short-circuiting would skip the call for later mutexes once one was found
                // abandoned.
                abandoned = mutex->takeAbandoned() || abandoned;
            }
        };
        if (waitAll) {
            for (auto& object : objects) {
                acquireOne(*object);
            }
        } else {
            acquireOne(*objects[index]);
        }
        // In a wait for any object, an abandoned mutex at index 2 gives WAIT_ABANDONED + 2. A wait
        // for all carries index 0, so it doesn't tell which mutex was abandoned.
        return (abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0) + index;
    };

    // Computed once before the loop, so blocking again after a wake-up doesn't extend the total
    // wait.
    std::optional<std::uint64_t> deadline = deadlineAfter(timeoutMs);
    for (;;) {
        if (auto index = satisfied()) {
            return take(*index);
        }
        if (timeoutMs == 0) {
            return WAIT_TIMEOUT;
        }
        bool timedOut = runningKernel().scheduler().block([&] { return satisfied().has_value(); }, deadline);
        // Objects that became signaled just as the time ran out still count: the loop goes round
        // once more and takes them.
        if (timedOut && !satisfied()) {
            return WAIT_TIMEOUT;
        }
    }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
    return WaitForMultipleObjects(1, &handle, FALSE, timeoutMs);
}

BOOL CloseHandle(HANDLE handle) {
    if (!removeHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    if (section) {
        // The caller's structure holds only a handle; owner and recursion count live in the
        // machine's table.
        section->handle = criticalSections().insert(CriticalSectionState{});
    }
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    if (section) {
        criticalSections().erase(section->handle);
        section->handle = 0;
    }
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    SimThread* self = Scheduler::current();
    if (!section || !self) {
        return;
    }
    // The handle is copied because the wait condition outlasts this moment and must look the
    // section up afresh each time.
    std::uintptr_t handle = section->handle;
    auto* state = criticalSections().find(handle);
    if (!state) {
        return;
    }
    if (state->ownerThreadId != 0 && state->ownerThreadId != self->id()) {
        runningKernel().scheduler().block(
            [handle] {
                auto* s = criticalSections().find(handle);
                // Deleting the section also ends the wait; the lookup after it then finds nothing
                // and the call returns without entering.
                return !s || s->ownerThreadId == 0;
            },
            std::nullopt);
        // The earlier pointer may no longer be valid after blocking, so the entry is fetched
        // again.
        state = criticalSections().find(handle);
        if (!state) {
            return;
        }
    }
    state->ownerThreadId = self->id();
    // The owner passes straight through to here: entering twice makes the count 2, and two leaves
    // are needed to free the section.
    ++state->recursion;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    SimThread* self = Scheduler::current();
    if (!section || !self) {
        return;
    }
    auto* state = criticalSections().find(section->handle);
    // A leave by a thread that isn't the owner is ignored, so it can't disturb the owner's count.
    if (!state || state->ownerThreadId != self->id()) {
        return;
    }
    // Clearing the owner is what waiting threads look for; their condition in EnterCriticalSection
    // tests for 0.
    if (--state->recursion == 0) {
        state->ownerThreadId = 0;
    }
}
