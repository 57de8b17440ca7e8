#include "status_probes.h"

#include "settings_store.h"

// FIXME: none of the probes asks the platform yet (clock alarm keys, power status, memory status,
// remote-access connections, the messenger's credentials); until they do, each one returns what the
// status record already holds, so a status cycle changes nothing.

bool probeAlarm() {
    return statusRecord.alarmSet;
}

std::int32_t probeBattery(bool& charging) {
    charging = statusRecord.charging;
    return statusRecord.batteryPercent;
}

std::int32_t probeMemory() {
    return statusRecord.memoryFreePercent;
}

bool probeGprs() {
    return statusRecord.gprsConnected;
}

bool messengerHasCredentials() {
    // FIXME: read the messenger's saved credentials; without them nothing signs the messenger in.
    return false;
}

void hangUpDataConnection() {
    // FIXME: enumerate the remote-access connections and hang up the cellular one.
}
