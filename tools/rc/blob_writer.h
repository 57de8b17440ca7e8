// Lays resources out in the module blob format and prints the blob as a C++ source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

/// A resource type or name: a numeric id, or a name when name is not empty.
struct ResourceKey {
    std::uint16_t id = 0;
    std::u16string name;

    bool isName() const { return !name.empty(); }
    auto operator<=>(const ResourceKey&) const = default;
};

struct Resource {
    ResourceKey type;
    ResourceKey name;
    std::vector<std::uint8_t> data;
};

/// The blob of the given resources, ordered by type then name (ids before names) so that the
/// output does not depend on the order of the script.
std::vector<std::uint8_t> writeBlob(std::vector<Resource> resources);

/// A C++ source defining the blob's bytes as SYMBOL and its size as SYMBOL_size, or, without a
/// symbol, as ModuleResources and ModuleResourcesSize (the names the loader looks up in a module).
std::string writeSource(const std::vector<std::uint8_t>& blob, const std::string& scriptName,
                        const std::string& symbol = {});

} // namespace rc
