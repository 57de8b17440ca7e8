#include "handset/numbers.h"

#include <charconv>
#include <string>

namespace handset {

namespace {

bool isDigitIn(char c, int base) {
    if (c >= '0' && c <= '9') {
        return true;
    }
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

} // namespace

platform::Result<std::uint64_t> parseUnsigned(std::string_view text, std::uint64_t max) {
    const std::string shown(text);
    int base = 10;
    std::string_view digits = text;
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty()) {
        return platform::Error{"malformed number: " + shown};
    }
    for (char c : digits) {
        if (!isDigitIn(c, base)) {
            return platform::Error{"malformed number: " + shown};
        }
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error == std::errc::result_out_of_range || value > max) {
        return platform::Error{"number out of range: " + shown};
    }
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return platform::Error{"malformed number: " + shown};
    }
    return value;
}

platform::Result<std::int64_t> parseSigned(std::string_view text, std::int64_t min, std::int64_t max) {
    const std::string shown(text);
    if (!text.empty() && text[0] == '-') {
        text.remove_prefix(1);
        if (text.starts_with("0x") || text.starts_with("0X")) {
            return platform::Error{"malformed number: " + shown};
        }
        auto magnitude = parseUnsigned(text);
        if (!magnitude) {
            return platform::Error{magnitude.error().starts_with("malformed")
                                       ? "malformed number: " + shown
                                       : "number out of range: " + shown};
        }
        // The magnitude of min can be one more than max, so compare before negating.
        const auto limit = static_cast<std::uint64_t>(-(min + 1)) + 1;
        if (min >= 0 || *magnitude > limit) {
            return platform::Error{"number out of range: " + shown};
        }
        return *magnitude == limit ? min : -static_cast<std::int64_t>(*magnitude);
    }
    if (max < 0) {
        return platform::Error{"number out of range: " + shown};
    }
    auto value = parseUnsigned(text, static_cast<std::uint64_t>(max));
    if (!value) {
        return platform::Error{value.error()};
    }
    if (static_cast<std::int64_t>(*value) < min) {
        return platform::Error{"number out of range: " + shown};
    }
    return static_cast<std::int64_t>(*value);
}

} // namespace handset
