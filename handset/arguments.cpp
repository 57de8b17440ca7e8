/*
 * Turns single words of a console line into typed values, and window targets and handles back into
 * text. Message and parameter arguments build on numberArgument, which passes the caller's range
 * to the parser and puts the argument's name before its error, so that error can be handed on as
 * it stands.
 */
#include "handset/arguments.h"

#include <cstdio>
#include <limits>

#include "handset/message_table.h"
#include "handset/numbers.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"

namespace handset {

platform::Result<std::uint64_t> numberArgument(const Word& word, std::string_view what, std::uint64_t max) {
    auto number = parseUnsigned(word.text, max);
    if (!number) {
        return platform::Error{std::string(what) + ": " + number.error()};
    }
    return *number;
}

platform::Result<bool> switchArgument(const Word& word) {
    if (word.text == "on") {
        return true;
    }
    if (word.text == "off") {
        return false;
    }
    return platform::Error{"expected on or off: " + word.text};
}

platform::Result<UINT> messageArgument(const Word& word) {
    // Names are tried first; a word that messageNumber does not know has to be a number.
    if (auto known = messageNumber(word.text)) {
        return *known;
    }
    // The limit is UINT's own maximum, so the cast below loses no bits.
    auto number = numberArgument(word, "MSG", std::numeric_limits<UINT>::max());
    if (!number) {
        return platform::Error{number.error()};
    }
    return static_cast<UINT>(*number);
}

platform::Result<std::uintptr_t> parameterArgument(const Word& word, std::string_view what) {
    if (word.text.starts_with('-')) {
        auto number = parseSigned(word.text, std::numeric_limits<std::intptr_t>::min(), -1);
        if (!number) {
            return platform::Error{std::string(what) + ": " + number.error()};
        }
        // Going through intptr_t keeps the sign bits: -1 becomes a value with every bit set.
        return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(*number));
    }
    auto number = numberArgument(word, what, std::numeric_limits<std::uintptr_t>::max());
    if (!number) {
        return platform::Error{number.error()};
    }
    return static_cast<std::uintptr_t>(*number);
}

std::string WindowTarget::describe() const {
    std::string text = "class " + platform::toUtf8(className);
    if (title) {
        text += " titled " + platform::quoted(platform::toUtf8(*title));
    }
    return text;
}

// An empty title still counts as a title here; only a missing one searches by class alone.
HWND WindowTarget::find(const platform::Machine& machine) const {
    if (title) {
        return machine.findWindow(className, std::u16string_view(*title));
    }
    return machine.findWindow(className, std::nullopt);
}

// There must be at least one word, since the first is read unchecked; words after the second are
// ignored.
WindowTarget windowTarget(std::span<const Word> words) {
    WindowTarget target;
    target.className = platform::fromUtf8(words[0].text);
    if (words.size() > 1) {
        target.title = platform::fromUtf8(words[1].text);
    }
    return target;
}

std::string formatWindowHandle(HWND window) {
    char text[32];
    // Eight digits is the least width, so a larger handle prints in full.
    std::snprintf(text, sizeof text, "0x%08llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
    return text;
}

} // namespace handset
