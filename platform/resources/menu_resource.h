// Reads a menu resource (layout in resource_format.h) into a tree of items.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::resources {

struct MenuResourceItem {
    std::uint32_t flags = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
    std::uint32_t id = 0;
    std::u16string text;
    std::vector<MenuResourceItem> children; // a popup's items
};

/// The top-level items of a menu resource; nothing when the data is damaged or nested too deeply.
std::optional<std::vector<MenuResourceItem>> parseMenuResource(std::span<const std::uint8_t> data);

} // namespace platform::resources
