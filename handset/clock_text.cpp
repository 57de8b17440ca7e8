/*
 * Converts between milliseconds since 1970 and console text with the C++20 calendar types. Parsing
 * checks the shape, then the ranges, and only then does arithmetic, so each step can rely on the
 * one before.
 */
#include "handset/clock_text.h"

#include <chrono>
#include <cstdio>

namespace handset {

std::string formatDeviceTime(std::int64_t unixMs) {
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds{unixMs}};
    // Rounding down, not towards zero, keeps the time of day positive before 1970: -1 gives
    // 1969-12-31 23:59:59.999.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d.%03d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

platform::Result<std::int64_t> parseDeviceTime(std::string_view text) {
    const platform::Error malformed{"malformed date (YYYY-MM-DDTHH:MM:SS): " + std::string(text)};
    // A d stands for any digit; other characters must match exactly. The size check comes first,
    // so the loop stays inside text.
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() != shape.size()) {
        return malformed;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) {
            return malformed;
        }
    }
    // Needs no check of its own, as the shape has proved these positions to be digits.
    auto field = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    using namespace std::chrono;
    const year_month_day date{year{field(0, 4)}, month{static_cast<unsigned>(field(5, 2))},
                              day{static_cast<unsigned>(field(8, 2))}};
    const int hour = field(11, 2);
    const int minute = field(14, 2);
    const int second = field(17, 2);
    // date.ok() refuses a month 13 or a 30 February before sys_days converts it; a second of 60 is
    // refused too.
    if (!date.ok() || date.year() < year{1601} || hour > 23 || minute > 59 || second > 59) {
        return malformed;
    }
    const auto time = sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
    // 1970-01-02T00:00:01 is 86401 seconds and returns 86401000.
    return duration_cast<milliseconds>(time.time_since_epoch()).count();
}

} // namespace handset
