// Splits one console line into words: spaces separate words, a double-quoted word may hold spaces
// and writes a quote as two quotes, and a backslash is always an ordinary character so that device
// paths read as they are written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/result.h"

namespace handset {

struct Word {
    std::string text;
    /// Quoted words are always literal text: `"@"` is a value named @, `"boot"` is never a command.
    bool quoted = false;

    bool operator==(const Word&) const = default;
};

/// The text with ASCII capitals made small, for words compared without regard to case.
std::string lowerAscii(std::string_view text);

/// The words of a line; none for a blank line or a comment line (first non-blank character `#`).
platform::Result<std::vector<Word>> tokenize(std::string_view line);

} // namespace handset
