/*
 * Turns text into integers, telling malformed text apart from numbers out of range. The signed
 * parser strips a minus sign and hands the digits to the unsigned one, then rebuilds the error so
 * that it shows the text as typed.
 */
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

/// The error for a number outside [min, max], naming the range so the user can mend it.
platform::Error outOfRange(const std::string& shown, const std::string& min, const std::string& max) {
    return platform::Error{"number out of range: " + shown + " (" + min + " to " + max + ")"};
}

platform::Error outOfRange(const std::string& shown, std::int64_t min, std::int64_t max) {
    return outOfRange(shown, std::to_string(min), std::to_string(max));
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
    // Checking the characters first makes an overlong number with a stray letter malformed;
    // from_chars would stop at the letter and report only the overflow.
    for (char c : digits) {
        if (!isDigitIn(c, base)) {
            return platform::Error{"malformed number: " + shown};
        }
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error == std::errc::result_out_of_range || value > max) {
        return outOfRange(shown, "0", std::to_string(max));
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
            // The kind of failure is read from the start of the message, so parseUnsigned must
            // keep the word malformed there.
            return magnitude.error().starts_with("malformed") ? platform::Error{"malformed number: " + shown}
                                                              : outOfRange(shown, min, max);
        }
        // The magnitude of min can be one more than max, so compare before negating.
        const auto limit = static_cast<std::uint64_t>(-(min + 1)) + 1;
        // For a min of -128 the limit is -(-127) + 1 = 128; adding one before negating avoids
        // overflow at the lowest 64-bit value. With min at 0 or above even -0 is refused.
        if (min >= 0 || *magnitude > limit) {
            return outOfRange(shown, min, max);
        }
        // At the limit min is returned directly, because a magnitude of 2^63 does not fit the
        // signed type.
        return *magnitude == limit ? min : -static_cast<std::int64_t>(*magnitude);
    }
    // A negative max would become a huge unsigned bound in the cast below.
    if (max < 0) {
        return outOfRange(shown, min, max);
    }
    auto value = parseUnsigned(text, static_cast<std::uint64_t>(max));
    if (!value) {
        return value.error().starts_with("malformed") ? platform::Error{value.error()}
                                                      : outOfRange(shown, min, max);
    }
    if (static_cast<std::int64_t>(*value) < min) {
        return outOfRange(shown, min, max);
    }
    return static_cast<std::int64_t>(*value);
}

} // namespace handset
