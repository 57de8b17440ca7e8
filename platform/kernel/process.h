// Processes and the modules they run.
#pragma once

#include <cstdint>
#include <span>

#include "platform/types.h"

namespace platform::kernel {

/// Id of the process of the calling simulated thread; 0 (the system) on a host thread.
DWORD currentProcessId();
void closeHandlesOfProcess(DWORD pid);
void clearHandles();

/// The resources compiled into a module (empty when it has none or the handle is not a module).
/// Built-in programs have the resources of the platform image they are part of.
std::span<const std::uint8_t> moduleResources(HMODULE module);

} // namespace platform::kernel
