// Conversions between the device's UTF-16 text and the host's UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform {

/// UTF-8 of a UTF-16 text; an unpaired surrogate becomes U+FFFD.
PLATFORM_API std::string toUtf8(std::u16string_view text);
/// UTF-16 of a UTF-8 text; each byte that starts no well-formed sequence becomes U+FFFD.
PLATFORM_API std::u16string fromUtf8(std::string_view text);
/// The text of a terminated UTF-16 string, empty for a null pointer.
PLATFORM_API std::u16string_view view(LPCWSTR text);
/// Folds ASCII and Latin-1 letters to lower case, as the device compares names.
PLATFORM_API std::u16string foldCase(std::u16string_view text);
/// True when the two texts are equal once folded as foldCase folds them.
PLATFORM_API bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b);

} // namespace platform
