#include "resources/icon_origin.h"

#include "platform/host/icon_source.h"

#include <map>

#include "kernel/machine_context.h"

namespace platform::resources {

namespace {

// Icon handles carry generation numbers, so an entry left by a destroyed icon can never be read
// through a new icon; entries are still removed when the icon goes, to keep the table small.
struct IconOrigins {
    std::map<std::uintptr_t, IconOrigin> table;
};

std::map<std::uintptr_t, IconOrigin>& origins() {
    return kernel::currentContext().attachment<IconOrigins>().table;
}

} // namespace

void setIconOrigin(HICON icon, IconOrigin origin) {
    if (icon) {
        origins()[reinterpret_cast<std::uintptr_t>(icon)] = std::move(origin);
    }
}

std::optional<IconOrigin> iconOrigin(HICON icon) {
    auto it = origins().find(reinterpret_cast<std::uintptr_t>(icon));
    if (it == origins().end()) {
        return std::nullopt;
    }
    return it->second;
}

void forgetIconOrigin(HICON icon) {
    origins().erase(reinterpret_cast<std::uintptr_t>(icon));
}

} // namespace platform::resources

namespace platform {

std::optional<IconSource> iconSource(HICON icon) {
    std::optional<resources::IconOrigin> origin = resources::iconOrigin(icon);
    if (!origin) {
        return std::nullopt;
    }
    return IconSource{origin->moduleDevicePath, origin->resourceId};
}

} // namespace platform
