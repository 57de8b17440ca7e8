// What a running device holds open, for harnesses that watch for leaks over a long run: counts
// that must stay flat while the same things keep happening. Call on the device's side (inside
// Machine::execute).
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace platform {

struct ResourceCounts {
    std::size_t kernelHandles = 0; // open handles of processes, threads, events, mutexes...
    std::size_t gdiObjects = 0;    // bitmaps, pens, brushes, fonts, icons, image lists, DCs
    std::size_t icons = 0;         // of those, the icons

    bool operator==(const ResourceCounts&) const = default;
};

PLATFORM_API ResourceCounts resourceCounts();

} // namespace platform
