// The power and memory status calls over the hardware model.
#include "platform/power.h"

#include "hardware/hardware_model.h"
#include "platform/kernel.h"

namespace {

// Each process of the platform has a 32 MB virtual address slot.
constexpr DWORD kProcessSlotBytes = 33554432;

} // namespace

BOOL GetSystemPowerStatusEx(PSYSTEM_POWER_STATUS_EX status, BOOL) {
    if (status == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Every call reads the model afresh, so a refresh request changes nothing.
    const platform::hardware::PowerReading& power = platform::hardware::hardware().power();
    *status = SYSTEM_POWER_STATUS_EX{};
    status->ACLineStatus = power.acLine;
    status->BatteryFlag = power.batteryFlag;
    status->BatteryLifePercent = power.batteryPercent;
    status->BatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BackupBatteryFlag = BATTERY_FLAG_NO_BATTERY;
    status->BackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    status->BackupBatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BackupBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
    if (status == nullptr) {
        return;
    }
    const platform::hardware::MemoryFigures& memory = platform::hardware::hardware().memory();
    *status = MEMORYSTATUS{};
    status->dwLength = sizeof(MEMORYSTATUS);
    const DWORD used = memory.totalBytes - memory.freeBytes;
    status->dwMemoryLoad =
        memory.totalBytes == 0 ? 0 : static_cast<DWORD>(std::uint64_t{used} * 100 / memory.totalBytes);
    status->dwTotalPhys = memory.totalBytes;
    status->dwAvailPhys = memory.freeBytes;
    // The platform has no page file; the virtual figures are those of the caller's slot, less
    // what is in use.
    status->dwTotalVirtual = kProcessSlotBytes;
    status->dwAvailVirtual = used < kProcessSlotBytes ? kProcessSlotBytes - used : 0;
}
