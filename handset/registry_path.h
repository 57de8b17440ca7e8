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

/// Roots compare without regard to case; empty key names (`A\\B`) are malformed; one trailing `\`
/// is allowed.
platform::Result<RegistryPath> parseRegistryPath(std::string_view text);

} // namespace handset
