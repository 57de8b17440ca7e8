// Samples of the handset's state taken by every status cycle: clock alarms, battery, memory,
// the data connection and the messenger's saved credentials.
#pragma once

#include <cstdint>

// True when one of the three clock alarms is on.
bool probeAlarm();
// The battery percent (0 to 100, or 255 when the level cannot be told); charging is set to whether
// external power is on.
std::int32_t probeBattery(bool& charging);
// The free memory percent; also stores the free byte count in the status record.
std::int32_t probeMemory();
// True when a cellular data connection is up.
bool probeGprs();
// True when the messenger has saved sign-in credentials.
bool messengerHasCredentials();
// Hangs up the cellular data connection, if one is up.
void hangUpDataConnection();
