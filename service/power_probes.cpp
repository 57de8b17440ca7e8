#include "power_probes.h"

namespace {

const std::int32_t BATTERY_UNKNOWN = 255;

// The largest byte count that can still be multiplied by 100 in 32 signed bits.
const std::int32_t PERCENT_OVERFLOW_GUARD = 21474836;

} // namespace

std::int32_t probeBattery(bool& charging) {
    SYSTEM_POWER_STATUS_EX status = {};
    if (!GetSystemPowerStatusEx(&status, TRUE)) {
        status.ACLineStatus = AC_LINE_UNKNOWN;
        status.BatteryFlag = BATTERY_FLAG_UNKNOWN;
        status.BatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    }

    std::int32_t percent = status.BatteryLifePercent;
    // Some drivers give no percent (or 0) and only the coarse flag; a flag with more than one bit
    // (high and charging together, for instance) tells no level.
    if (percent == BATTERY_PERCENTAGE_UNKNOWN || percent == 0) {
        switch (status.BatteryFlag) {
        case BATTERY_FLAG_HIGH:
            percent = 100;
            break;
        case BATTERY_FLAG_LOW:
            percent = 50;
            break;
        case BATTERY_FLAG_CRITICAL:
            percent = 10;
            break;
        default:
            percent = BATTERY_UNKNOWN;
            break;
        }
    }
    charging = status.ACLineStatus == AC_LINE_ONLINE;
    return percent;
}

std::int32_t probeMemory(std::int32_t* freeBytes) {
    MEMORYSTATUS memory = {};
    memory.dwLength = sizeof(MEMORYSTATUS);
    GlobalMemoryStatus(&memory);

    ULARGE_INTEGER freeToCaller = {};
    ULARGE_INTEGER totalBytes = {};
    ULARGE_INTEGER totalFree = {};
    if (!GetDiskFreeSpaceEx(u"\\", &freeToCaller, &totalBytes, &totalFree)) {
        freeToCaller.QuadPart = 0;
        totalBytes.QuadPart = 0;
    }

    // The sums are taken in 32 bits as the stored figures are; the unsigned addition wraps where a
    // signed one would overflow.
    std::int32_t freeCount = static_cast<std::int32_t>(memory.dwAvailPhys + freeToCaller.LowPart);
    std::int32_t totalCount = static_cast<std::int32_t>(memory.dwTotalPhys + totalBytes.LowPart);
    *freeBytes = freeCount;

    // Counts too large for free x 100 in 32 bits divide the total first. A total of nothing (or of
    // less than a hundred bytes on that path) has no share to give and reads as nothing free. The
    // product is formed in 64 bits, which gives the same figure for every count that fits and
    // keeps a wrapped, negative count from overflowing.
    std::int32_t percent = 0;
    if (freeCount > PERCENT_OVERFLOW_GUARD) {
        std::int32_t hundredth = totalCount / 100;
        if (hundredth != 0)
            percent = freeCount / hundredth;
    } else if (totalCount != 0) {
        percent = static_cast<std::int32_t>(static_cast<std::int64_t>(freeCount) * 100 / totalCount);
    }
    return percent;
}
