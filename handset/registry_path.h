// Registry paths in console text: a root (HKLM, HKCU, HKCR or their long forms), then `\` and
// the key path.
#pragma once

#include <string>
#include <string_view>

#include "platform/host/result.h"
#include "platform/types.h"

namespace handset {

struct RegistryPath {
    HKEY root = nullptr;
    /// The key below the root, empty for the root itself; UTF-16 as the registry API takes it.
    std::u16string subKey;
    /// The path as the console shows it: the short root name, then `\` and the key path.
    std::string text;
};

/// A key or value name from console text as the registry takes it: refused when it holds a NUL
/// (the registry would stop reading the name there and reach another key or value) or is not
/// valid UTF-8 (its bytes would turn into replacement characters, again another name). what names
/// the word in the error.
platform::Result<std::u16string> registryName(std::string_view text, std::string_view what);

/// Roots compare without regard to case; empty key names (`A\\B`) are malformed; one trailing `\`
/// is allowed; a NUL or invalid UTF-8 in the key path is malformed.
platform::Result<RegistryPath> parseRegistryPath(std::string_view text);

} // namespace handset
