/*
 * Translates registry values between console words and the raw bytes the registry holds, in both
 * directions. Parsing builds a RegValue through dwordValue, stringValue or the hex loop, and
 * formatting switches on the stored type to turn the bytes back into text. Both directions share
 * one byte layout: numbers and UTF-16 units are stored low byte first, and written strings end in
 * a two-byte NUL. Stored data may have any length, so the reading side checks sizes before it
 * decodes.
 */
#include "handset/reg_value.h"

#include <cstdio>

#include "handset/numbers.h"
#include "handset/registry_path.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"
#include "platform/registry.h"

namespace handset {

namespace {

// Joins byte pairs low byte first: 41 00 gives 0x0041, the letter A. A last odd byte has no
// partner and is dropped, and writing the test as i + 1 < size keeps empty data from wrapping
// around.
std::u16string unitsOf(const std::vector<BYTE>& data) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    return units;
}

// Data without a NUL is taken whole, so an unterminated string still reads as its full text.
std::u16string textUpToNul(const std::vector<BYTE>& data) {
    std::u16string units = unitsOf(data);
    const auto nul = units.find(u'\0');
    if (nul != std::u16string::npos) {
        units.resize(nul);
    }
    return units;
}

// Each byte brings its own leading space, so callers append the result straight to the type name,
// and empty data leaves the type name alone.
std::string hexBytes(const std::vector<BYTE>& data) {
    std::string text;
    for (BYTE byte : data) {
        // Room for the space, two digits and the closing NUL.
        char pair[4];
        std::snprintf(pair, sizeof pair, " %02x", byte);
        text += pair;
    }
    return text;
}

// Returns -1 for a character that is no hex digit; parseTypedValue relies on that to reject the
// word.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool isText(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

} // namespace

platform::Result<std::u16string> parseValueName(const Word& word) {
    // The quoted flag is what separates the default value from a value named @, since both words
    // carry the same text.
    if (!word.quoted && word.text == "@") {
        return std::u16string{};
    }
    return registryName(word.text, "value name");
}

std::string formatValueName(std::u16string_view name) {
    if (name.empty()) {
        return "@";
    }
    const std::string text = platform::toUtf8(name);
    // An unquoted @ would read back as the default value, and a space or tab would split the name
    // into several words.
    const bool needsQuotes =
        text == "@" || text.front() == '#' || text.find_first_of(" \t\"") != std::string::npos;
    return needsQuotes ? platform::quoted(text) : text;
}

platform::Result<RegValue> parseTypedValue(std::span<const Word> words) {
    if (words.empty()) {
        return platform::Error{"missing value type (dword, sz or binary)"};
    }
    const std::string type = lowerAscii(words[0].text);
    const auto data = words.subspan(1);
    if (type == "dword" || type == "reg_dword") {
        if (data.size() != 1) {
            return platform::Error{"a dword value takes one number"};
        }
        // The upper limit makes the later cast to DWORD lossless.
        auto number = parseUnsigned(data[0].text, 0xFFFFFFFFu);
        if (!number) {
            return platform::Error{number.error()};
        }
        return dwordValue(static_cast<DWORD>(*number));
    }
    if (type == "sz" || type == "reg_sz") {
        if (data.size() != 1) {
            return platform::Error{"an sz value takes one text (quote it when it holds spaces)"};
        }
        return stringValue(platform::fromUtf8(data[0].text));
    }
    if (type == "binary" || type == "reg_binary") {
        RegValue value{REG_BINARY, {}};
        // Pairs may be spread over words but not split across them: `01 02ff` gives 01 02 ff,
        // while `0 1` is refused because each word has an odd length. No words at all give an
        // empty binary value.
        for (const Word& word : data) {
            if (word.text.size() % 2 != 0) {
                return platform::Error{"malformed hex bytes: " + word.text};
            }
            for (std::size_t i = 0; i < word.text.size(); i += 2) {
                const int high = hexDigit(word.text[i]);
                const int low = hexDigit(word.text[i + 1]);
                if (high < 0 || low < 0) {
                    return platform::Error{"malformed hex bytes: " + word.text};
                }
                // For example `ff` gives 15 * 16 + 15 = 255.
                value.data.push_back(static_cast<BYTE>(high * 16 + low));
            }
        }
        return value;
    }
    return platform::Error{"unknown value type: " + words[0].text + " (dword, sz or binary)"};
}

std::string formatValue(const RegValue& value) {
    switch (value.type) {
    case REG_DWORD:
        if (value.data.size() == 4) {
            // Bytes 1f 00 00 00 give 0x0000001F (31). The top byte is widened to DWORD first,
            // because shifting it by 24 as a signed int could reach the sign bit.
            const DWORD number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                                 (static_cast<DWORD>(value.data[3]) << 24);
            char text[40];
            std::snprintf(text, sizeof text, "REG_DWORD 0x%08X (%u)", number, number);
            return text;
        }
        return "REG_DWORD" + hexBytes(value.data);
    case REG_SZ:
        return "REG_SZ " + platform::quoted(platform::toUtf8(textUpToNul(value.data)));
    case REG_EXPAND_SZ:
        return "REG_EXPAND_SZ " + platform::quoted(platform::toUtf8(textUpToNul(value.data)));
    case REG_MULTI_SZ: {
        // The list ends at the first empty string (the closing double NUL) or at the data's end.
        std::string text = "REG_MULTI_SZ";
        const std::u16string units = unitsOf(value.data);
        std::size_t start = 0;
        // The units a NUL b NUL NUL show "a" (0 to 1), then "b" (2 to 3), and stop at start 4,
        // where the next NUL is found at once. When the last string has no NUL, end becomes the
        // size and start passes it, which ends the loop.
        while (start < units.size()) {
            auto end = units.find(u'\0', start);
            if (end == std::u16string::npos) {
                end = units.size();
            }
            if (end == start) {
                break;
            }
            text += ' ' +
                    platform::quoted(platform::toUtf8(std::u16string_view(units).substr(start, end - start)));
            start = end + 1;
        }
        return text;
    }
    case REG_BINARY:
        return "REG_BINARY" + hexBytes(value.data);
    case REG_NONE:
        return "REG_NONE" + hexBytes(value.data);
    default:
        return "REG_UNKNOWN(" + std::to_string(value.type) + ")" + hexBytes(value.data);
    }
}

bool valueMatches(const RegValue& wanted, const RegValue& found) {
    // Types must agree first, so a REG_SZ never matches a REG_EXPAND_SZ with the same text.
    if (wanted.type != found.type) {
        return false;
    }
    if (isText(wanted.type)) {
        return textUpToNul(wanted.data) == textUpToNul(found.data);
    }
    return wanted.data == found.data;
}

RegValue dwordValue(DWORD number) {
    // Low byte first, the order formatValue reads: 31 becomes 1f 00 00 00.
    return RegValue{REG_DWORD,
                    {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8),
                     static_cast<BYTE>(number >> 16), static_cast<BYTE>(number >> 24)}};
}

RegValue stringValue(std::u16string_view text) {
    RegValue value{REG_SZ, {}};
    for (char16_t unit : text) {
        value.data.push_back(static_cast<BYTE>(unit & 0xFF));
        value.data.push_back(static_cast<BYTE>(unit >> 8));
    }
    // The terminating NUL is one UTF-16 unit, hence two bytes. "A" is stored as 41 00 00 00, and
    // an empty text still stores two bytes.
    value.data.push_back(0);
    value.data.push_back(0);
    return value;
}

} // namespace handset
