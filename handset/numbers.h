// Numbers in console text: decimal, or hexadecimal after `0x`.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/host/result.h"

namespace handset {

/// An unsigned number no greater than max. Signs, spaces and suffixes are malformed.
platform::Result<std::uint64_t> parseUnsigned(std::string_view text,
                                              std::uint64_t max = std::numeric_limits<std::uint64_t>::max());

/// A number or a negative decimal number (as `-N`), both within [min, max].
platform::Result<std::int64_t> parseSigned(std::string_view text, std::int64_t min, std::int64_t max);

} // namespace handset
