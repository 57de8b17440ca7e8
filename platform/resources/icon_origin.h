// Where an icon's picture came from: the module and icon resource it was loaded from. The shell
// keeps this with its tray icons so that the console can say which picture an icon shows.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace platform::resources {

struct IconOrigin {
    std::u16string moduleDevicePath; // "\Windows\norvplus.exe"
    int resourceId = 0;
};

/// Records the origin of an icon made from a resource (called by the resource loader).
void setIconOrigin(HICON icon, IconOrigin origin);
/// The origin of an icon, or nothing for an icon not loaded from a resource (or destroyed).
std::optional<IconOrigin> iconOrigin(HICON icon);
/// Forgets an icon's origin (called by GDI when the icon is destroyed).
void forgetIconOrigin(HICON icon);

} // namespace platform::resources
