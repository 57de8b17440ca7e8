// Which picture an icon shows, for the tests and the console: the module and icon resource it was
// loaded from. Call on the device's side (a program thread, or inside Machine::execute).
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace platform {

struct IconSource {
    std::u16string moduleDevicePath; // "\Windows\norvplus.exe"
    int resourceId = 0;
};

/// The module and resource an icon was loaded from; nothing for an icon not loaded from a
/// resource, or one that was destroyed.
PLATFORM_API std::optional<IconSource> iconSource(HICON icon);

} // namespace platform
