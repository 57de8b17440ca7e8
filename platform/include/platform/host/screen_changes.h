// Whether the screen of a machine has changed, for a front end that shows it: a count that moves
// each time the pixels may have changed (every drawing call on the screen, a turn of the display).
// An unchanged count means nothing was drawn, so the front end need not look at the pixels at all;
// a moved count may still leave the same picture (a window repainted as it was).
#pragma once

#include <cstdint>

#include "platform/host/machine.h"

namespace platform {

/// The screen's change count. Unlike the machine's other members it may be read from any host
/// thread at any time: it is one atomic load and never waits for the device.
PLATFORM_API std::uint64_t screenGeneration(const Machine& machine);

} // namespace platform
