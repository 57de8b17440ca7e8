/*
 * Extracts the resource blob from a module by treating its ELF file as plain data.
 * readModuleFileResources loads the file into memory, and moduleResourcesOfImage goes from the
 * section headers to the dynamic symbol table, finds the blob's symbol by name and turns its
 * address into a file offset. Offsets and sizes taken from the file are checked before they are
 * followed. Nothing is returned for an unreadable or malformed file, but an empty vector for a
 * well-formed one that has no blob.
 */
#include "resources/module_file.h"

#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

namespace platform::resources {

namespace {

// ELF64 field offsets and values, as the format's public documentation gives them.
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kSectionHeaderOffset = 40; // e_shoff
constexpr std::size_t kSectionEntrySizeOffset = 58;
constexpr std::size_t kSectionCountOffset = 60;
constexpr std::size_t kSectionHeaderSize = 64;
constexpr std::size_t kSymbolSize = 24;
constexpr std::uint32_t kSectionDynamicSymbols = 11; // SHT_DYNSYM
// Such a section occupies no bytes in the file, so neither names nor a blob can be read from it.
constexpr std::uint32_t kSectionNoBits = 8;          // SHT_NOBITS
// Indexes from here up are reserved values, such as absolute symbols, and name no section header.
constexpr std::uint16_t kSectionSpecialFirst = 0xFF00;
// Bounds the search: 1,048,576 symbols of 24 bytes are a table of 24 MiB.
constexpr std::size_t kMaxSymbols = 1u << 20;
constexpr std::string_view kBlobSymbol = "ModuleResources";

// A view that does not own its bytes. read and bytes do no checking, so has must have accepted the
// range first.
class Image {
  public:
    explicit Image(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool has(std::uint64_t offset, std::uint64_t size) const {
        // Subtracting avoids the wrap that offset + size could suffer. With 100 bytes, offset 90
        // and size 20, the test is 20 <= 10 and fails.
        return offset <= m_bytes.size() && size <= m_bytes.size() - offset;
    }
    std::uint64_t read(std::uint64_t offset, int size) const {
        std::uint64_t value = 0;
        // Little-endian, so it starts from the last byte: 34 12 gives 0x12, then 0x1234.
        for (int i = size - 1; i >= 0; --i) {
            value = value << 8 | m_bytes[offset + static_cast<std::uint64_t>(i)];
        }
        return value;
    }
    std::span<const std::uint8_t> bytes(std::uint64_t offset, std::uint64_t size) const {
        return m_bytes.subspan(offset, size);
    }

  private:
    std::span<const std::uint8_t> m_bytes;
};

// address is the place in memory and offset the place in the file. For a symbol table, link is the
// index of the section holding its names.
struct Section {
    std::uint32_t type = 0;
    std::uint64_t address = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
};

} // namespace

std::optional<std::vector<std::uint8_t>> moduleResourcesOfImage(std::span<const std::uint8_t> bytes) {
    Image image(bytes);
    // Magic, 64-bit class (2), little-endian data (1).
    if (!image.has(0, kHeaderSize) ||
        std::memcmp(bytes.data(),
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        bytes[4] != 2 || bytes[5] != 1) {
        return std::nullopt;
    }
    std::uint64_t sectionsAt = image.read(kSectionHeaderOffset, 8);
    std::uint64_t entrySize = image.read(kSectionEntrySizeOffset, 2);
    std::uint64_t count = image.read(kSectionCountOffset, 2);
    // Both factors are 16-bit values, so the product cannot overflow. The minimum entry size keeps
    // the reads in section inside the checked table.
    if (entrySize < kSectionHeaderSize || count == 0 || !image.has(sectionsAt, entrySize * count)) {
        return std::nullopt;
    }
    // The index must be below count; callers test it first.
    auto section = [&](std::uint64_t index) {
        std::uint64_t at = sectionsAt + index * entrySize;
        return Section{static_cast<std::uint32_t>(image.read(at + 4, 4)), image.read(at + 16, 8),
                       image.read(at + 24, 8), image.read(at + 32, 8),
                       static_cast<std::uint32_t>(image.read(at + 40, 4))};
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        Section symbols = section(i);
        if (symbols.type != kSectionDynamicSymbols) {
            continue;
        }
        if (symbols.link >= count || !image.has(symbols.offset, symbols.size) ||
            symbols.size / kSymbolSize > kMaxSymbols) {
            return std::nullopt;
        }
        Section names = section(symbols.link);
        if (names.type == kSectionNoBits || !image.has(names.offset, names.size)) {
            return std::nullopt;
        }
        for (std::uint64_t s = 0; s < symbols.size / kSymbolSize; ++s) {
            std::uint64_t at = symbols.offset + s * kSymbolSize;
            std::uint64_t nameAt = image.read(at, 4);
            // The name needs room for its 15 characters and a terminating zero. Checking that zero
            // keeps a longer name with the same beginning from matching.
            if (nameAt >= names.size || names.size - nameAt <= kBlobSymbol.size() ||
                std::memcmp(bytes.data() + names.offset + nameAt, kBlobSymbol.data(), kBlobSymbol.size()) !=
                    0 ||
                bytes[names.offset + nameAt + kBlobSymbol.size()] != 0) {
                continue;
            }
            auto sectionIndex = static_cast<std::uint16_t>(image.read(at + 6, 2));
            std::uint64_t value = image.read(at + 8, 8);
            std::uint64_t size = image.read(at + 16, 8);
            if (sectionIndex == 0) {
                continue; // a reference to another module's blob, not this file's own
            }
            if (sectionIndex >= kSectionSpecialFirst || sectionIndex >= count) {
                return std::nullopt;
            }
            Section holder = section(sectionIndex);
            // The order matters: value is known to be at least the section's address before the
            // subtraction, which would otherwise wrap.
            if (holder.type == kSectionNoBits || value < holder.address ||
                value - holder.address > holder.size || size > holder.size - (value - holder.address)) {
                return std::nullopt;
            }
            // A symbol at 0x5010 in a section with address 0x5000 and file offset 0x3000 has its
            // data at 0x3010.
            std::uint64_t offset = holder.offset + (value - holder.address);
            if (!image.has(offset, size)) {
                return std::nullopt;
            }
            auto blob = image.bytes(offset, size);
            // Copied, because the view points into the caller's buffer, which
            // readModuleFileResources frees on return.
            return std::vector<std::uint8_t>(blob.begin(), blob.end());
        }
        // The search ends with the first dynamic symbol table; later ones are not looked at.
        return std::vector<std::uint8_t>{};
    }
    return std::vector<std::uint8_t>{};
}

std::optional<std::vector<std::uint8_t>> readModuleFileResources(const std::filesystem::path& file) {
    std::error_code error;
    // The size limit is applied before the buffer is allocated.
    std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > kMaxModuleFileSize) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that has become shorter since its size was taken fails here instead of leaving a
    // zero-filled tail.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return std::nullopt;
    }
    return moduleResourcesOfImage(bytes);
}

} // namespace platform::resources
