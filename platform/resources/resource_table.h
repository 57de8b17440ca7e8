// Reads the resource blob compiled into a module (layout in resource_format.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::resources {

/// A resource type or name as callers give it: a numeric id, or a name when name is not empty.
struct ResourceRef {
    std::uint16_t id = 0;
    std::u16string_view name;

    /// From the API's form: MAKEINTRESOURCE(id), "#123" (the id 123), or a name. Null (or an
    /// empty name) gives nothing, as no resource has an empty name.
    static std::optional<ResourceRef> fromApi(LPCWSTR value);
};

/// A read-only view of one module's resources. The whole blob is checked once, on construction:
/// a blob with any field out of bounds is treated as holding no resources at all, so a damaged
/// module can never make a lookup read outside its data.
class ResourceTable {
  public:
    explicit ResourceTable(std::span<const std::uint8_t> blob);

    /// False when the blob is absent or damaged; such a table holds no resources.
    bool valid() const { return m_valid; }
    std::size_t size() const { return m_count; }

    /// Index of the entry with that type and name (names compare ignoring case), if any.
    std::optional<std::size_t> find(const ResourceRef& type, const ResourceRef& name) const;
    std::span<const std::uint8_t> data(std::size_t index) const;
    /// The numeric ids of the resources of a type, in ascending order (named ones are left out).
    std::vector<std::uint16_t> idsOfType(const ResourceRef& type) const;

    /// The entry's record inside the blob: a stable address for as long as the module is loaded.
    const std::uint8_t* entryAddress(std::size_t index) const;
    /// The entry whose record is at that address, if it is one of this table's.
    std::optional<std::size_t> indexOfEntryAddress(const void* address) const;

    /// The text of string id, in place in the blob (and terminated there); nothing if absent.
    std::optional<std::u16string_view> string(std::uint32_t id) const;

  private:
    std::uint32_t field(std::size_t index, std::uint32_t offset) const;
    bool keyIsValid(std::uint32_t key) const;
    bool keyMatches(std::uint32_t key, const ResourceRef& ref) const;

    std::span<const std::uint8_t> m_blob;
    std::size_t m_entriesAt = 0;
    std::size_t m_entrySize = 0;
    std::size_t m_count = 0;
    bool m_valid = false;
};

/// LoadString over a table: copies at most bufferMax - 1 units of string id and terminates, and
/// returns the units copied; with bufferMax 0 it stores a read-only pointer to the text in place
/// (terminated there) into the buffer instead, and returns the text's length. 0 when the string
/// is absent, the buffer null or bufferMax negative.
int loadString(const ResourceTable& table, std::uint32_t id, LPWSTR buffer, int bufferMax);

} // namespace platform::resources
