// Lookups in the resources that rc compiled from tests/fixtures/resources/test.rc, and the
// reader's defence against damaged blobs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/resource_format.h"
#include "resources/resource_table.h"

// Looks up strings and files in a compiled blob linked into the test program, then gives the
// reader damaged copies of the same blob. The tests on the intact blob build a ResourceTable over
// it, find an entry's index by type and name, and fetch the bytes by that index. The damage tests
// copy the blob into a DamagedBlob, overwrite fields at offsets taken from the format's constants,
// and only then build the table whose answers they check.
extern "C" const unsigned char ModuleResources[];
// The array is declared without a bound, so sizeof cannot be applied to it here and its length has
// to come from this symbol.
extern "C" const unsigned long ModuleResourcesSize;

namespace {

using platform::resources::ResourceRef;
using platform::resources::ResourceTable;
namespace fmt = resource_format;

// A view of the linked array without a copy. The array lives as long as the program, so a table
// built on it cannot outlast its bytes.
std::span<const std::uint8_t> compiledBlob() {
    return {ModuleResources, ModuleResourcesSize};
}

// The empty name marks the reference as numeric.
ResourceRef id(std::uint16_t value) {
    return ResourceRef{value, {}};
}

// The name is a view, so the text passed in must live as long as the reference; the tests pass
// literals.
ResourceRef named(std::u16string_view name) {
    return ResourceRef{0, name};
}

// Copies by length and not up to a zero byte, so contents with embedded zeros compare in full.
std::string bytesOf(std::span<const std::uint8_t> data) {
    return std::string(data.begin(), data.end());
}

TEST(ResourcesTable, StringsOfTheCompiledScriptAreFoundById) {
    ResourceTable table(compiledBlob());
    ASSERT_TRUE(table.valid());
    struct Case {
        std::uint32_t id;
        std::u16string expected;
    };
    // String 102 exists with empty text, which must differ from 104, which has no entry. The id
    // 0xFFFF is the highest that 16 bits can hold.
    const Case cases[] = {
        {100, u"Hello"},
        {101, u"a\tb\nc \"q\" \"d\" \\ \u263A."},
        {102, u""},
        {103, u"Grüße 中文"},
        {7, u"Battery: %d%%"},
        {0xFFFF, u"last id"},
    };
    for (const Case& c : cases) {
        auto text = table.string(c.id);
        ASSERT_TRUE(text.has_value()) << "string " << c.id;
        EXPECT_EQ(std::u16string(*text), c.expected) << "string " << c.id;
        // Text is terminated in place, which LoadString's pointer form relies on.
        EXPECT_EQ(text->data()[text->size()], u'\0');
    }
    EXPECT_FALSE(table.string(104).has_value());
    // 0x10000 + 100 is 65636. Cut to 16 bits it would be 100 and wrongly find "Hello".
    EXPECT_FALSE(table.string(0x10000 + 100).has_value());
}

TEST(ResourcesTable, FileResourcesAreFoundByTypeAndNameIgnoringCase) {
    ResourceTable table(compiledBlob());
    // The length is given because the text holds a zero byte: 3 + 1 + 5 + 1 makes 10. Without it
    // the string would end after "raw".
    const std::string blob("raw\0bytes\n", 10);

    auto binary = table.find(named(u"binary"), id(300));
    ASSERT_TRUE(binary.has_value());
    EXPECT_EQ(bytesOf(table.data(*binary)), blob);

    auto logo = table.find(id(fmt::kTypeRcData), named(u"Logo"));
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(bytesOf(table.data(*logo)), blob);

    // A type given by a #defined id is numeric, and an empty file is an empty resource.
    auto empty = table.find(id(257), id(1));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(table.data(*empty).empty());

    // Type and name form the key together, so the id 300 is not found under another type. A name
    // spelled "300" is not the number 300, and the beginning of a type's name does not match the
    // whole.
    EXPECT_FALSE(table.find(id(fmt::kTypeRcData), id(300)).has_value());
    EXPECT_FALSE(table.find(named(u"BINARY"), named(u"300")).has_value());
    EXPECT_FALSE(table.find(named(u"BINAR"), id(300)).has_value());
}

TEST(ResourcesTable, ApiNamesMapToIdsAndNames) {
    // The platform passes small ids inside the pointer itself, so this pointer must never be read
    // through. The number goes through uintptr_t to get the pointer's width before the cast.
    auto intResource = ResourceRef::fromApi(reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(300)));
    ASSERT_TRUE(intResource.has_value());
    EXPECT_EQ(intResource->id, 300);
    EXPECT_TRUE(intResource->name.empty());

    // The text form "#300" must give the same reference as the number 300 packed into a pointer.
    auto hashId = ResourceRef::fromApi(u"#300");
    ASSERT_TRUE(hashId.has_value());
    EXPECT_EQ(hashId->id, 300);
    EXPECT_TRUE(hashId->name.empty());

    auto name = ResourceRef::fromApi(u"BINARY");
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->name, u"BINARY");

    EXPECT_EQ(ResourceRef::fromApi(u"#99999")->name, u"#99999"); // too large for an id
    // An empty name would look just like the numeric reference with id 0, so it is refused.
    EXPECT_FALSE(ResourceRef::fromApi(u"").has_value());
}

TEST(ResourcesTable, DataIsAlignedAndEntryAddressesRoundTrip) {
    ResourceTable table(compiledBlob());
    // With no entries the loop would check nothing, and size() - 1 further down would wrap around.
    ASSERT_GT(table.size(), 0u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table.data(i).data()) % fmt::kDataAlignment, 0u);
        // The address of an entry must lead back to its index, and only the exact start counts:
        // one byte further on gives nothing.
        const std::uint8_t* entry = table.entryAddress(i);
        EXPECT_EQ(table.indexOfEntryAddress(entry), i);
        EXPECT_FALSE(table.indexOfEntryAddress(entry + 1).has_value());
    }
    // The start of an entry's data and the header at the start of the blob both lie in the blob
    // but are not entries. One whole entry past the last is a regular step, yet outside the list.
    EXPECT_FALSE(table.indexOfEntryAddress(table.data(0).data()).has_value());
    EXPECT_FALSE(table.indexOfEntryAddress(ModuleResources).has_value());
    EXPECT_FALSE(
        table.indexOfEntryAddress(table.entryAddress(table.size() - 1) + fmt::kEntrySize).has_value());
}

TEST(ResourcesTable, LoadStringCopiesCutsAndHandsOutPointers) {
    ResourceTable table(compiledBlob());
    WCHAR buffer[16];
    // The filler shows how far a call wrote: with room for 3 the character at index 3 must still
    // be '#'.
    std::fill(std::begin(buffer), std::end(buffer), u'#');

    EXPECT_EQ(platform::resources::loadString(table, 100, buffer, 16), 5);
    EXPECT_EQ(std::u16string(buffer), u"Hello");

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The room includes the terminator, so 3 leaves two characters, "He". The result counts the
    // characters without the terminator.
    EXPECT_EQ(platform::resources::loadString(table, 100, buffer, 3), 2);
    EXPECT_EQ(std::u16string(buffer), u"He");
    EXPECT_EQ(buffer[3], u'#');

    // Room for 1 takes the terminator alone.
    EXPECT_EQ(platform::resources::loadString(table, 100, buffer, 1), 0);
    EXPECT_EQ(buffer[0], 0);

    // With no room given, the buffer receives a read-only pointer to the text itself.
    EXPECT_EQ(platform::resources::loadString(table, 7, buffer, 0), 13);
    // The pointer's bytes are copied out because the buffer is an array of characters, which need
    // not be aligned for a pointer and may not be read as one.
    LPCWSTR pointer = nullptr;
    std::memcpy(&pointer, buffer, sizeof pointer);
    EXPECT_EQ(std::u16string(pointer), u"Battery: %d%%");

    // A missing string, a null buffer and a negative size each give 0.
    EXPECT_EQ(platform::resources::loadString(table, 104, buffer, 16), 0);
    EXPECT_EQ(platform::resources::loadString(table, 100, nullptr, 16), 0);
    EXPECT_EQ(platform::resources::loadString(table, 100, buffer, -1), 0);
}

// A copy of the compiled blob, kept 8-aligned like the module's, with helpers to damage it.
class DamagedBlob {
  public:
    // The size is rounded up to whole words: 17 bytes need (17 + 7) / 8 = 3 words. The exact size
    // is kept apart, so the padding is not part of the blob.
    DamagedBlob() : m_words((ModuleResourcesSize + 7) / 8) {
        std::memcpy(m_words.data(), ModuleResources, ModuleResourcesSize);
        m_size = ModuleResourcesSize;
    }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(m_words.data()), m_size};
    }
    // Writes the lowest byte first, so 0x12345678 is stored as 78 56 34 12 on any machine, at any
    // alignment. The offset is not checked: all four bytes must lie inside the blob.
    void put32(std::size_t offset, std::uint32_t value) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(m_words.data());
        for (int i = 0; i < 4; ++i) {
            bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
    void put16(std::size_t offset, std::uint16_t value) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(m_words.data());
        bytes[offset] = static_cast<std::uint8_t>(value);
        bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    // The top byte is widened to unsigned before the shift, since shifting a value of 128 or more
    // by 24 does not fit a signed int.
    std::uint32_t get32(std::size_t offset) const {
        auto b = bytes();
        return b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) |
               (static_cast<std::uint32_t>(b[offset + 3]) << 24);
    }
    // Inverts all eight bits, so the byte differs from before whatever it held.
    void flipByte(std::size_t offset) { reinterpret_cast<std::uint8_t*>(m_words.data())[offset] ^= 0xFF; }
    // Shortens the view and leaves the words in place. A size beyond the current one changes
    // nothing.
    void truncate(std::size_t size) { m_size = std::min(m_size, size); }
    // Uses the format's own sizes and not those stored in the header, so it still finds the field
    // after the header has been damaged.
    static std::size_t entry(std::size_t index, std::uint32_t field) {
        return fmt::kHeaderSize + index * fmt::kEntrySize + field;
    }

  private:
    std::vector<std::uint64_t> m_words;
    std::size_t m_size;
};

// Whatever the damage, lookups must stay inside the blob (AddressSanitizer watches) and find
// nothing that is not there.
void expectNoOutOfBoundsLookup(const DamagedBlob& blob) {
    ResourceTable table(blob.bytes());
    // Not finding a string is fine here. If one is found, its end must not lie beyond the end of
    // the blob.
    for (std::uint32_t id : {7u, 100u, 101u, 102u, 103u, 0xFFFFu}) {
        if (auto text = table.string(id)) {
            EXPECT_LE(reinterpret_cast<const std::uint8_t*>(text->data() + text->size()),
                      blob.bytes().data() + blob.bytes().size());
        }
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        auto data = table.data(i);
        EXPECT_LE(data.data() + data.size(), blob.bytes().data() + blob.bytes().size());
    }
    (void)table.find(named(u"BINARY"), id(300));
    (void)table.find(id(fmt::kTypeRcData), named(u"LOGO"));
}

TEST(ResourcesTable, MalformedBlobsHoldNoResources) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*damage)(DamagedBlob&);
    };
    // Each case breaks one rule of the format, and the whole blob must then be refused. The
    // numeric key 0x10064, for instance, would become the existing id 100 if it were cut to 16
    // bits.
    const Case cases[] = {
        {"empty", [](DamagedBlob& b) { b.truncate(0); }},
        {"shorter than a header", [](DamagedBlob& b) { b.truncate(fmt::kHeaderSize - 1); }},
        {"cut inside the entries",
         [](DamagedBlob& b) { b.truncate(fmt::kHeaderSize + fmt::kEntrySize + 3); }},
        {"cut inside the data", [](DamagedBlob& b) { b.truncate(b.bytes().size() / 2); }},
        {"wrong magic", [](DamagedBlob& b) { b.put32(fmt::header::kMagicOffset, 0x12345678); }},
        {"unknown version", [](DamagedBlob& b) { b.put16(fmt::header::kVersionOffset, 2); }},
        {"header size too small", [](DamagedBlob& b) { b.put16(fmt::header::kHeaderSizeOffset, 8); }},
        {"header size past the end", [](DamagedBlob& b) { b.put16(fmt::header::kHeaderSizeOffset, 0xFFFF); }},
        {"huge entry count", [](DamagedBlob& b) { b.put32(fmt::header::kEntryCountOffset, 0xFFFFFFFF); }},
        {"entry count past the end", [](DamagedBlob& b) { b.put32(fmt::header::kEntryCountOffset, 5000); }},
        {"entry size too small", [](DamagedBlob& b) { b.put32(fmt::header::kEntrySizeOffset, 4); }},
        {"entry size huge", [](DamagedBlob& b) { b.put32(fmt::header::kEntrySizeOffset, 0x80000000); }},
        {"data offset past the end",
         [](DamagedBlob& b) { b.put32(DamagedBlob::entry(0, fmt::entry::kDataOffsetOffset), 0xFFFFFFF0); }},
        {"data size past the end",
         [](DamagedBlob& b) { b.put32(DamagedBlob::entry(0, fmt::entry::kDataSizeOffset), 0x7FFFFFFF); }},
        {"data offset and size wrap around",
         [](DamagedBlob& b) {
             // In 32 bits 0x10 + 0xFFFFFFF8 wraps around to 8, so a check that merely adds offset
             // and size would accept this entry.
             b.put32(DamagedBlob::entry(1, fmt::entry::kDataOffsetOffset), 0x10);
             b.put32(DamagedBlob::entry(1, fmt::entry::kDataSizeOffset), 0xFFFFFFF8);
         }},
        {"numeric key above 16 bits",
         [](DamagedBlob& b) { b.put32(DamagedBlob::entry(0, fmt::entry::kNameOffset), 0x10064); }},
        {"name key past the end",
         [](DamagedBlob& b) {
             // The flag stays set, so the rest of the key is taken as the offset of a name, far
             // past the end.
             b.put32(DamagedBlob::entry(0, fmt::entry::kTypeOffset), fmt::kNameFlag | 0x7FFFFFF0);
         }},
        {"name longer than the blob",
         [](DamagedBlob& b) {
             // Find a named key and make its length run past the end.
             for (std::size_t i = 0;; ++i) {
                 // The loop has no upper bound: it relies on the fixture holding an entry with a
                 // named type, such as BINARY.
                 std::uint32_t key = b.get32(DamagedBlob::entry(i, fmt::entry::kTypeOffset));
                 if (key & fmt::kNameFlag) {
                     // Without the flag the key is the offset of the name, which begins with its
                     // 16-bit length.
                     b.put16(key & ~fmt::kNameFlag, 0xFFFF);
                     return;
                 }
             }
         }},
    };
    // Each case starts from a fresh copy, so damage does not add up.
    for (const Case& c : cases) {
        DamagedBlob blob;
        c.damage(blob);
        ResourceTable table(blob.bytes());
        EXPECT_FALSE(table.valid()) << c.what;
        EXPECT_EQ(table.size(), 0u) << c.what;
        EXPECT_FALSE(table.string(100).has_value()) << c.what;
        EXPECT_FALSE(table.find(named(u"BINARY"), id(300)).has_value()) << c.what;
        EXPECT_EQ(table.entryAddress(0), nullptr) << c.what;
    }
}

// Text is made of two-byte units, so 3 bytes cannot be a string. Unlike the malformed blobs above,
// this one stays valid and just the one string is withheld.
TEST(ResourcesTable, StringOfOddByteSizeIsNotReturned) {
    DamagedBlob blob;
    ResourceTable original(blob.bytes());
    // The intact table supplies the index, because the place of string 100 among the entries is
    // not fixed here.
    auto index = original.find(id(fmt::kTypeString), id(100));
    ASSERT_TRUE(index.has_value());
    blob.put32(DamagedBlob::entry(*index, fmt::entry::kDataSizeOffset), 3);
    ResourceTable table(blob.bytes());
    EXPECT_TRUE(table.valid());
    EXPECT_FALSE(table.string(100).has_value());
    EXPECT_TRUE(table.string(7).has_value());
}

TEST(ResourcesTable, AnySingleDamagedByteOfTheIndexIsReadSafely) {
    ResourceTable original(compiledBlob());
    // The index is the header and the entries after it; names and data lie outside this range.
    std::size_t indexEnd = fmt::kHeaderSize + original.size() * fmt::kEntrySize;
    for (std::size_t offset = 0; offset < indexEnd; ++offset) {
        DamagedBlob blob;
        blob.flipByte(offset);
        // Whether the table is still valid is left open, since the outcome depends on the byte.
        // What counts is that lookups stay in bounds.
        expectNoOutOfBoundsLookup(blob);
    }
}

} // namespace
