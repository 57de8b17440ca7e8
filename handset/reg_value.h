// Registry values in console text: reading `TYPE DATA` words into a value, and showing a value as
// `TYPE DATA` (`REG_DWORD 0x0000001F (31)`, `REG_SZ "text"`, `REG_BINARY 01 02 ff`).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "handset/tokenizer.h"
#include "platform/host/result.h"
#include "platform/types.h"

namespace handset {

struct RegValue {
    DWORD type = 0;
    std::vector<BYTE> data;

    bool operator==(const RegValue&) const = default;
};

/// A value name word: a bare `@` is the key's default value (the empty name); a quoted "@" is a
/// value really named @. A name holding a NUL or invalid UTF-8 is refused.
platform::Result<std::u16string> parseValueName(const Word& word);
/// The name as the console shows it: `@` for the default value, quoted when it would not read
/// back as the same single word.
std::string formatValueName(std::u16string_view name);

/// `dword N`, `sz TEXT` or `binary HEX...` (the type also as REG_DWORD, REG_SZ, REG_BINARY; any
/// case). Binary data is hex byte pairs, in one word or several.
platform::Result<RegValue> parseTypedValue(std::span<const Word> words);

/// The value as `TYPE DATA`. A REG_SZ or REG_EXPAND_SZ shows its text up to the first NUL; a
/// REG_MULTI_SZ shows each string quoted; REG_NONE, and a REG_DWORD that is not four bytes long,
/// show their bytes; other types show as `REG_UNKNOWN(N)` and their bytes.
std::string formatValue(const RegValue& value);

/// Whether a stored value is what a script expects: texts compare up to their first NUL, so a
/// string stored with or without its terminator matches the same text.
bool valueMatches(const RegValue& wanted, const RegValue& found);

RegValue dwordValue(DWORD number);
RegValue stringValue(std::u16string_view text);

} // namespace handset
