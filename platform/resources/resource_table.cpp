/*
 * Answers lookups in a module's resource blob by reading its fields in place. The constructor
 * walks every entry once and publishes the entry count only if all of them pass, so later methods
 * index the blob without checking bounds again. Lookups go through field to fetch a key and
 * keyMatches to compare it; string builds on find and data, and loadString on string. Results
 * point into the blob, so it must outlive them.
 */
#include "resources/resource_table.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/host/utf.h"
#include "resources/resource_format.h"

namespace platform::resources {

namespace fmt = resource_format;

namespace {

// The caller must know that at + 1 is inside the span; nothing is checked here. The result is 32
// bits wide so that read32 can shift it by 16 without overflow.
std::uint32_t read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8);
}

std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return read16(bytes, at) | (read16(bytes, at + 2) << 16);
}

} // namespace

// A returned name still points at the caller's string, so the reference must not outlive it.
std::optional<ResourceRef> ResourceRef::fromApi(LPCWSTR value) {
    if (IS_INTRESOURCE(value)) {
        return ResourceRef{LOWORD(reinterpret_cast<std::uintptr_t>(value)), {}};
    }
    std::u16string_view text = platform::view(value);
    if (text.empty()) {
        return std::nullopt;
    }
    // "#123" names the resource whose id is 123.
    if (text.size() > 1 && text[0] == u'#') {
        std::uint32_t id = 0;
        for (char16_t c : text.substr(1)) {
            // Testing id before it is multiplied keeps it at 655359 or less, so a long run of
            // digits cannot wrap round to a valid id. Text such as "#12a" is taken as a plain
            // name.
            if (c < u'0' || c > u'9' || id > 0xFFFF) {
                return ResourceRef{0, text};
            }
            id = id * 10 + static_cast<std::uint32_t>(c - u'0');
        }
        // "#65535" gives id 65535, while "#65536" fails here and is looked up as a name, with its
        // # included.
        if (id <= 0xFFFF) {
            return ResourceRef{static_cast<std::uint16_t>(id), {}};
        }
    }
    return ResourceRef{0, text};
}

ResourceTable::ResourceTable(std::span<const std::uint8_t> blob) : m_blob(blob) {
    if (blob.size() < fmt::kHeaderSize || read32(blob, fmt::header::kMagicOffset) != fmt::kMagic ||
        read16(blob, fmt::header::kVersionOffset) != fmt::kVersion) {
        return;
    }
    // Held in 64 bits so that the sum below cannot wrap: three entries of 20 bytes after a 16-byte
    // header need 16 + 3 * 20 = 76 bytes.
    std::uint64_t headerSize = read16(blob, fmt::header::kHeaderSizeOffset);
    std::uint64_t count = read32(blob, fmt::header::kEntryCountOffset);
    std::uint64_t entrySize = read32(blob, fmt::header::kEntrySizeOffset);
    if (headerSize < fmt::kHeaderSize || entrySize < fmt::kEntrySize || count > fmt::kMaxEntries ||
        headerSize + count * entrySize > blob.size()) {
        return;
    }
    // Set before the loop because field needs both. The sizes come from the blob, not from the
    // constants, so longer headers and entries are stepped over.
    m_entriesAt = static_cast<std::size_t>(headerSize);
    m_entrySize = static_cast<std::size_t>(entrySize);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t offset = field(i, fmt::entry::kDataOffsetOffset);
        std::uint64_t size = field(i, fmt::entry::kDataSizeOffset);
        if (!keyIsValid(field(i, fmt::entry::kTypeOffset)) ||
            !keyIsValid(field(i, fmt::entry::kNameOffset)) || offset + size > blob.size()) {
            return;
        }
    }
    // Reached only when every entry has passed. After an early return the count stays 0, which
    // makes each lookup come back empty.
    m_count = static_cast<std::size_t>(count);
    m_valid = true;
}

std::uint32_t ResourceTable::field(std::size_t index, std::uint32_t offset) const {
    return read32(m_blob, m_entriesAt + index * m_entrySize + offset);
}

// A numeric key must fit in 16 bits. A name key must have its length and all its units inside the
// blob; an empty name is refused, because an empty name in a ResourceRef stands for a numeric id.
bool ResourceTable::keyIsValid(std::uint32_t key) const {
    if ((key & fmt::kNameFlag) == 0) {
        return key <= 0xFFFF;
    }
    std::uint64_t at = key & ~fmt::kNameFlag;
    if (at + 2 > m_blob.size()) {
        return false;
    }
    std::uint64_t length = read16(m_blob, static_cast<std::size_t>(at));
    return length > 0 && at + 2 + length * 2 <= m_blob.size();
}

bool ResourceTable::keyMatches(std::uint32_t key, const ResourceRef& ref) const {
    bool isName = (key & fmt::kNameFlag) != 0;
    // A numeric key never matches a name, nor a name key a number.
    if (isName != !ref.name.empty()) {
        return false;
    }
    if (!isName) {
        return key == ref.id;
    }
    std::size_t at = key & ~fmt::kNameFlag;
    std::size_t length = read16(m_blob, at);
    if (length != ref.name.size()) {
        return false;
    }
    // The units are copied out one by one because a name record may lie at an odd address.
    std::u16string stored(length, u'\0');
    for (std::size_t i = 0; i < length; ++i) {
        stored[i] = static_cast<char16_t>(read16(m_blob, at + 2 + 2 * i));
    }
    return platform::equalsIgnoreCase(stored, ref.name);
}

// Scans in blob order and returns the first match. The language field is not looked at, so of two
// entries that differ only in language the earlier one wins.
std::optional<std::size_t> ResourceTable::find(const ResourceRef& type, const ResourceRef& name) const {
    for (std::size_t i = 0; i < m_count; ++i) {
        if (keyMatches(field(i, fmt::entry::kTypeOffset), type) &&
            keyMatches(field(i, fmt::entry::kNameOffset), name)) {
            return i;
        }
    }
    return std::nullopt;
}

std::span<const std::uint8_t> ResourceTable::data(std::size_t index) const {
    if (index >= m_count) {
        return {};
    }
    // The constructor has already checked that offset + size stays within the blob, as subspan
    // requires.
    return m_blob.subspan(field(index, fmt::entry::kDataOffsetOffset),
                          field(index, fmt::entry::kDataSizeOffset));
}

std::vector<std::uint16_t> ResourceTable::idsOfType(const ResourceRef& type) const {
    std::vector<std::uint16_t> ids;
    for (std::size_t i = 0; i < m_count; ++i) {
        std::uint32_t name = field(i, fmt::entry::kNameOffset);
        if (keyMatches(field(i, fmt::entry::kTypeOffset), type) && !(name & fmt::kNameFlag)) {
            ids.push_back(static_cast<std::uint16_t>(name & 0xFFFF));
        }
    }
    // Sorting comes first because unique drops only neighbouring duplicates, such as one id stored
    // in several languages.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

const std::uint8_t* ResourceTable::entryAddress(std::size_t index) const {
    return index < m_count ? m_blob.data() + m_entriesAt + index * m_entrySize : nullptr;
}

std::optional<std::size_t> ResourceTable::indexOfEntryAddress(const void* address) const {
    // Compared as integers: the address may come from anywhere, even another module.
    auto value = reinterpret_cast<std::uintptr_t>(address);
    auto first = reinterpret_cast<std::uintptr_t>(m_blob.data() + m_entriesAt);
    // The count is tested first: in a rejected blob the entry size can be 0, and the remainder
    // would divide by it. With 20-byte entries, first + 40 is entry 2 and first + 41 is no entry.
    if (m_count == 0 || value < first || (value - first) % m_entrySize != 0) {
        return std::nullopt;
    }
    std::size_t index = (value - first) / m_entrySize;
    if (index >= m_count) {
        return std::nullopt;
    }
    return index;
}

std::optional<std::u16string_view> ResourceTable::string(std::uint32_t id) const {
    // Refused before the cast below, which would otherwise turn 65537 into string 1.
    if (id > 0xFFFF) {
        return std::nullopt;
    }
    auto index = find(ResourceRef{fmt::kTypeString, {}}, ResourceRef{static_cast<std::uint16_t>(id), {}});
    if (!index) {
        return std::nullopt;
    }
    std::span<const std::uint8_t> bytes = data(*index);
    // The text is used in place, so it must be whole units at an aligned address; the compiler
    // always writes it so, and anything else is a damaged blob.
    if (bytes.size() % 2 != 0 || reinterpret_cast<std::uintptr_t>(bytes.data()) % alignof(char16_t) != 0) {
        return std::nullopt;
    }
    return std::u16string_view(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

int loadString(const ResourceTable& table, std::uint32_t id, LPWSTR buffer, int bufferMax) {
    if (!buffer || bufferMax < 0) {
        return 0;
    }
    auto text = table.string(id);
    if (!text) {
        return 0;
    }
    // Must be handled before the copy, where bufferMax - 1 would become a huge unsigned length.
    // The buffer needs room for a whole pointer in this case.
    if (bufferMax == 0) {
        // The buffer holds the pointer, and may not be aligned for one.
        LPCWSTR pointer = text->data();
        std::memcpy(buffer, &pointer, sizeof pointer);
        return static_cast<int>(text->size());
    }
    // One unit is kept for the terminator: a 10-unit text with bufferMax 5 copies 4 units and
    // returns 4, and bufferMax 1 writes just the terminator and returns 0.
    std::size_t length = std::min(text->size(), static_cast<std::size_t>(bufferMax - 1));
    std::copy_n(text->begin(), length, buffer);
    buffer[length] = 0;
    return static_cast<int>(length);
}

} // namespace platform::resources
