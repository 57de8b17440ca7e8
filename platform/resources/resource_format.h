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
//
// Every structured item below starts with the size of its fixed part, so that a later writer can
// append fields and an older reader skips them. Offsets inside an item count from the start of
// that item's data. Strings inside items are u16 length then that many UTF-16 units.
//
// Icon (type 14, RT_GROUP_ICON, name = the icon's id): every size of one picture.
//   u16 headerSize, u16 imageCount, u16 imageRecordSize, u16 reserved (0)
//   imageRecord x imageCount: u16 width, u16 height, u32 colourOffset, u32 maskOffset
//   colour: width x height u32 pixels 0x00RRGGBB, top row first; transparent pixels are 0
//   mask:   height rows of ((width + 15) / 16) * 2 bytes, leftmost pixel in the top bit of the
//           first byte; a set bit is a transparent pixel (the rows CreateBitmap takes at 1 bpp)
//
// Bitmap (type 2, RT_BITMAP):
//   u16 headerSize, u16 bitsPerPixel (32 or 8), u16 width, u16 height, u32 pixelsOffset
//   32 bits: pixels: width x height u32 0x00RRGGBB, top row first
//   8 bits: at headerSize the palette, u16 colourCount (1 to 256) then colourCount u32 0x00RRGGBB;
//           pixels: width x height u8 indices into the palette, top row first
//
// Menu (type 4, RT_MENU):
//   u16 headerSize, u16 itemHeaderSize, u32 topLevelCount
//   items, depth first: u32 flags (MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR),
//   u32 id, u16 childCount, u16 textLength, [rest of the fixed part], then textLength units.
//   A popup's childCount items follow it directly; other items have no children.
//
// Dialog template (type 5, RT_DIALOG):
//   u16 headerSize, u16 controlHeaderSize, u32 style, u32 exStyle, i16 x, i16 y, i16 cx, i16 cy
//   (dialog units), u16 fontSize (0: no font given), u16 controlCount, u16 flags (bit 0: written
//   from DIALOGEX), u16 fontWeight, u16 fontItalic, u16 reserved, [rest of the fixed part], then
//   the strings caption, font face, class name (empty: the dialog class), menu name (empty: none).
//   controls x controlCount, each: u32 style, u32 exStyle, i16 x, i16 y, i16 cx, i16 cy, u32 id,
//   u16 flags (bit 0: the text is the resource id textId, e.g. an icon), u16 textId,
//   [rest of the fixed part], then the strings class name and text.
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

/// Fixed parts as this version writes them; readers accept larger ones.
inline constexpr std::uint16_t kIconHeaderSize = 8;
inline constexpr std::uint16_t kIconImageRecordSize = 12;
inline constexpr std::uint16_t kBitmapHeaderSize = 12;
inline constexpr std::size_t kBitmapPaletteMax = 256;
inline constexpr std::uint16_t kMenuHeaderSize = 8;
inline constexpr std::uint16_t kMenuItemHeaderSize = 12;
inline constexpr std::uint16_t kDialogHeaderSize = 32;
inline constexpr std::uint16_t kDialogControlHeaderSize = 24;
inline constexpr std::uint16_t kDialogFlagExtended = 1;
inline constexpr std::uint16_t kControlFlagTextIsId = 1;
/// Bounds a reader enforces whatever the data claims.
inline constexpr std::uint32_t kMaxImageSide = 1024;
inline constexpr std::uint32_t kMaxMenuDepth = 16;

} // namespace resource_format
