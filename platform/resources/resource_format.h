// The binary layout of the resources compiled into a module.
//
// The resource compiler writes one blob per module; the platform reads it back. This header has no
// dependency on the rest of the platform so that the build-time tool can include it too.
//
// All integers are little-endian. The blob is:
//
//   Header   (kHeaderSize bytes)
//   Entry    (kEntrySize bytes) x entryCount, right after the header
//   names and data, anywhere after the entries, each item aligned to kDataAlignment
//
// Header:  u32 magic, u16 version, u16 headerSize, u32 entryCount, u32 entrySize
// Entry:   u32 type key, u32 name key, u32 data offset, u32 data size, u32 language (0: neutral)
//
// A key is either a numeric id (bit 31 clear; the id is in the low 16 bits, the rest is zero) or a
// name (bit 31 set; the low 31 bits are the byte offset, from the start of the blob, of a name
// record: u16 length in units, then that many UTF-16 units). Types use the platform's numbers
// (RT_STRING = 6, RT_RCDATA = 10, RT_ICON = 3...) or names for custom types; names compare without
// regard to case. Readers accept a larger headerSize or entrySize than they know and skip the
// rest, so that fields can be added later without breaking older modules.
//
// Each resource's data is its bytes exactly as the platform hands them to a program (the format of
// an icon, a menu or a dialog template is that resource type's own business), with one addition:
// the writer puts two zero bytes after every item, not counted in its size, so that text resources
// are terminated strings in place.
//
// String tables are stored one resource per string: type 6, name = the string's id, data = its
// UTF-16 units without terminator.
#pragma once

#include <cstdint>

namespace resource_format {

inline constexpr std::uint32_t kMagic = 0x53455248; // "HRES"
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::uint32_t kHeaderSize = 16;
inline constexpr std::uint32_t kEntrySize = 20;
inline constexpr std::uint32_t kDataAlignment = 4;
inline constexpr std::uint32_t kNameFlag = 0x80000000u;
/// Upper bound on entries a reader accepts, so that a damaged count cannot make it loop for long.
inline constexpr std::uint32_t kMaxEntries = 1u << 20;

inline constexpr std::uint16_t kTypeIcon = 3;
inline constexpr std::uint16_t kTypeBitmap = 2;
inline constexpr std::uint16_t kTypeMenu = 4;
inline constexpr std::uint16_t kTypeDialog = 5;
inline constexpr std::uint16_t kTypeString = 6;
inline constexpr std::uint16_t kTypeRcData = 10;
inline constexpr std::uint16_t kTypeGroupIcon = 14;

/// Byte offsets of the fields within the header and within an entry.
namespace header {
inline constexpr std::uint32_t kMagicOffset = 0;
inline constexpr std::uint32_t kVersionOffset = 4;
inline constexpr std::uint32_t kHeaderSizeOffset = 6;
inline constexpr std::uint32_t kEntryCountOffset = 8;
inline constexpr std::uint32_t kEntrySizeOffset = 12;
} // namespace header

namespace entry {
inline constexpr std::uint32_t kTypeOffset = 0;
inline constexpr std::uint32_t kNameOffset = 4;
inline constexpr std::uint32_t kDataOffsetOffset = 8;
inline constexpr std::uint32_t kDataSizeOffset = 12;
inline constexpr std::uint32_t kLanguageOffset = 16;
} // namespace entry

} // namespace resource_format
