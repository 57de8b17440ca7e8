// Samples of the handset's state taken by every status cycle: clock alarms, battery, memory,
// the data connection and the messenger's saved credentials.
#pragma once

#include <cstdint>

#include "power_probes.h"

// True when one of the three clock alarms is on.
bool probeAlarm();
// True when a cellular data connection is up.
bool probeGprs();
// True when the messenger has saved sign-in credentials.
bool messengerHasCredentials();
// Hangs up the cellular data connection, if one is up.
void hangUpDataConnection();
