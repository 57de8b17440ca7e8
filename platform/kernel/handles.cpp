/*
 * Maps handle values to kernel objects, in one table per machine that its processes share. Each
 * entry holds a reference to its object and the id of the process that inserted it, by which the
 * handles of an ended process are found and closed.
 */
#include "kernel/object.h"

#include "kernel/machine_context.h"
#include "kernel/process.h"
#include "platform/host/handle_table.h"

namespace platform::kernel {

namespace {

struct HandleEntry {
    std::shared_ptr<KernelObject> object;
    DWORD ownerPid;
};

struct KernelHandles {
    HandleTable<HandleEntry> table{HandleKind::KernelObject};
};

/// The kernel handles of the calling code's machine.
HandleTable<HandleEntry>& handleTable() {
    return currentContext().attachment<KernelHandles>().table;
}

} // namespace

HANDLE insertHandle(std::shared_ptr<KernelObject> object) {
    std::uintptr_t raw = handleTable().insert(HandleEntry{std::move(object), currentProcessId()});
    return reinterpret_cast<HANDLE>(raw);
}

// Returns a reference of its own, so the object outlives a close of the handle during use. An
// unknown handle gives null.
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle) {
    HandleEntry* entry = handleTable().find(reinterpret_cast<std::uintptr_t>(handle));
    return entry ? entry->object : nullptr;
}

bool removeHandle(HANDLE handle) {
    return handleTable().erase(reinterpret_cast<std::uintptr_t>(handle));
}

std::size_t openHandleCount() {
    std::size_t count = 0;
    handleTable().forEach([&](std::uintptr_t, HandleEntry&) { ++count; });
    return count;
}

void closeHandlesOfProcess(DWORD pid) {
    std::vector<std::uintptr_t> owned;
    handleTable().forEach([&](std::uintptr_t handle, HandleEntry& entry) {
        if (entry.ownerPid == pid) {
            owned.push_back(handle);
        }
    });
    // Erased in a second pass, so that the table does not change while forEach walks it.
    for (std::uintptr_t handle : owned) {
        handleTable().erase(handle);
    }
}

void clearHandles() {
    handleTable().clear();
}

} // namespace platform::kernel
