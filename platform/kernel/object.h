// Kernel objects and the handle table behind HANDLE.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/types.h"

namespace platform::kernel {

class SimThread;

/// Anything a HANDLE can name: threads, processes, events, mutexes, files, find searches.
class KernelObject {
  public:
    virtual ~KernelObject() = default;
    /// Whether a wait on the object would be satisfied now.
    virtual bool isSignaled(const SimThread&) const { return false; }
    /// Called when a wait of the thread was satisfied by this object (an auto-reset event resets,
    /// a mutex becomes owned).
    virtual void acquire(SimThread&) {}
    /// Whether the object can be waited on at all.
    virtual bool isWaitable() const { return false; }
};

/// Puts an object into the handle table for the calling process (or the system when called from
/// the host) and returns its handle.
HANDLE insertHandle(std::shared_ptr<KernelObject> object);
/// The object behind a handle, or null for a closed, forged or pseudo handle.
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle);
template <typename T> std::shared_ptr<T> lookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(lookupHandle(handle));
}
/// Removes a handle; false when it was not valid.
bool removeHandle(HANDLE handle);
/// How many kernel handles of the calling code's machine are open.
std::size_t openHandleCount();

} // namespace platform::kernel
