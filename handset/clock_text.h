// The device clock in console text: shown as `YYYY-MM-DD HH:MM:SS.mmm`, set from
// `YYYY-MM-DDTHH:MM:SS`. Both are the device's UTC wall clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/result.h"

namespace handset {

std::string formatDeviceTime(std::int64_t unixMs);

/// Milliseconds since 1970-01-01 for a date and time from year 1601 to 9999; an impossible date
/// (a 30 February, an hour 24) is malformed.
platform::Result<std::int64_t> parseDeviceTime(std::string_view text);

} // namespace handset
