// The battery and memory probes, shared by the resident program's status cycle and the Today item.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The battery percent (0 to 100, or 255 when the level cannot be told); charging is set to whether
// external power is on.
std::int32_t probeBattery(bool& charging);
// The free memory percent; also stores the free byte count in *freeBytes.
std::int32_t probeMemory(std::int32_t* freeBytes);
