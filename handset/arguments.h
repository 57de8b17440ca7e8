// Reading command arguments: numbers, message parameters and window targets, with error messages
// that name the argument.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "handset/tokenizer.h"
#include "platform/host/machine.h"
#include "platform/host/result.h"
#include "platform/types.h"

namespace handset {

platform::Result<std::uint64_t> numberArgument(const Word& word, std::string_view what,
                                               std::uint64_t max = UINT64_MAX);
/// on (true) or off (false).
platform::Result<bool> switchArgument(const Word& word);
/// A message number, or the name of a message the console knows (WM_CLOSE, WM_SETTEXT...).
platform::Result<UINT> messageArgument(const Word& word);
/// A WPARAM or LPARAM: a number, or a negative decimal number stored as its two's complement.
platform::Result<std::uintptr_t> parameterArgument(const Word& word, std::string_view what);

/// A window named by its class and, when given, its exact title.
struct WindowTarget {
    std::u16string className;
    std::optional<std::u16string> title;

    /// `class CLASS` or `class CLASS titled "TITLE"`, for messages.
    std::string describe() const;
    HWND find(const platform::Machine& machine) const;
};

/// CLASS and an optional TITLE from the first one or two words.
WindowTarget windowTarget(std::span<const Word> words);

/// A window handle as the console shows it: 0x%08X.
std::string formatWindowHandle(HWND window);

} // namespace handset
