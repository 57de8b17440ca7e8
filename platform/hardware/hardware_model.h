// The hardware model's place in a booted machine. The model itself, with the rules of what it
// simulates, is in the host interface, where the console and the tests set it.
#pragma once

#include "platform/host/hardware.h"

namespace platform::hardware {

/// The hardware of the booted machine. The machine sets it at boot and clears it at shutdown.
void setCurrentHardware(HardwareModel* model);
HardwareModel* currentHardware();

} // namespace platform::hardware
