// The per-boot state of one machine: the objects each area runs with (its registry store, file
// system, screen, window system, kernel) and the state areas keep for the machine's life.
//
// Per-boot state belongs here (or on the kernel's attachments), never in process-wide statics, so
// that two machines can run side by side in one process. The context of the calling code is found from the
// running simulated thread, which belongs to one machine for its whole life; a host thread acting on a
// machine binds it for the length of the call with a ContextScope. A host thread that binds no machine (a
// tool building an image, a test of one area) gets a context of its own, so what it sets stays on that
// thread.
#pragma once

#include <cstddef>
#include <vector>

#include "kernel/attachments.h"

namespace platform::kernel {

class Kernel;

class MachineContext {
  public:
    MachineContext() = default;
    MachineContext(const MachineContext&) = delete;
    MachineContext& operator=(const MachineContext&) = delete;
    ~MachineContext();

    /// The object of type T this machine runs with (its store, file system...); null when unset.
    /// Each area keeps its own slot and is the only one to name its type.
    template <typename T> T* current() const {
        std::size_t index = slotIndex<T>();
        return index < m_slots.size() ? static_cast<T*>(m_slots[index]) : nullptr;
    }
    template <typename T> void setCurrent(T* object) {
        std::size_t index = slotIndex<T>();
        if (index >= m_slots.size()) {
            m_slots.resize(index + 1, nullptr);
        }
        m_slots[index] = object;
    }

    /// State an area keeps for this machine (tables of handles, lists of objects): made by make()
    /// on first use and destroyed with the context, after the machine's kernel and window system.
    template <typename T, typename Make> T& attachment(Make make) { return m_attachments.get<T>(make); }
    template <typename T> T& attachment() {
        return m_attachments.get<T>([] { return new T(); });
    }

  private:
    static std::size_t nextSlotIndex();
    template <typename T> static std::size_t slotIndex() {
        // The index names a type, the same for every machine; it is not state of any one of them.
        static const std::size_t index = nextSlotIndex();
        return index;
    }

    std::vector<void*> m_slots;
    Attachments m_attachments;
};

/// The context of the calling code: the machine of the running simulated thread, else the one the
/// calling host thread has bound, else the host thread's own.
MachineContext& currentContext();

/// Binds a machine's context to the calling host thread until the scope ends; scopes nest, the
/// previous binding comes back.
class ContextScope {
  public:
    explicit ContextScope(MachineContext& context);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

  private:
    MachineContext* m_previous;
};

/// Stops the handset with a message naming what was used outside a booted machine: such a call is
/// a programming error of the caller, never something the device can answer.
[[noreturn]] void usedOutsideMachine(const char* what);

/// The context's object of type T, which a booted machine always has; stops with a message naming
/// what when there is none.
template <typename T> T& requireCurrent(const char* what) {
    T* object = currentContext().current<T>();
    if (!object) {
        usedOutsideMachine(what);
    }
    return *object;
}

} // namespace platform::kernel
