/*
 * Decodes a menu resource front to back into a tree, each popup's children following its own text.
 * One reader is shared by all levels of the recursion, so its position carries from a child back
 * to the parent's next item, and a failure at any depth rejects the whole menu.
 */
#include "resources/menu_resource.h"

#include "resources/byte_reader.h"
#include "resources/resource_format.h"

namespace platform::resources {

namespace {

namespace fmt = resource_format;

bool readItems(ByteReader& in, std::size_t itemHeaderSize, std::size_t count, std::uint32_t depth,
               std::vector<MenuResourceItem>& items) {
    // Bounds the recursion, so deeply nested data cannot exhaust the stack.
    if (depth >= fmt::kMaxMenuDepth) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t start = in.position();
        MenuResourceItem item;
        item.flags = in.u32();
        item.id = in.u32();
        std::size_t children = in.u16();
        std::size_t textLength = in.u16();
        // The four fields take 12 bytes; text starts after the stated header size, so longer item
        // headers are accepted.
        in.skipTo(start, itemHeaderSize);
        item.text = in.units(textLength);
        if (!in.ok()) {
            return false;
        }
        // Only a popup has items of its own; anything else claiming some is damaged.
        if (children != 0 && !(item.flags & 0x0010)) {
            return false;
        }
        if (!readItems(in, itemHeaderSize, children, depth + 1, item.children)) {
            return false;
        }
        items.push_back(std::move(item));
    }
    return true;
}

} // namespace

std::optional<std::vector<MenuResourceItem>> parseMenuResource(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    std::uint16_t headerSize = in.u16();
    std::uint16_t itemHeaderSize = in.u16();
    std::uint32_t count = in.u32();
    // An item takes more than one byte, so a count above the data size cannot be genuine.
    if (!in.ok() || headerSize < fmt::kMenuHeaderSize || itemHeaderSize < fmt::kMenuItemHeaderSize ||
        count > data.size()) {
        return std::nullopt;
    }
    in.seek(headerSize);
    std::vector<MenuResourceItem> items;
    if (!readItems(in, itemHeaderSize, count, 0, items)) {
        return std::nullopt;
    }
    return items;
}

} // namespace platform::resources
