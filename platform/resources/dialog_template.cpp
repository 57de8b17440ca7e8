/*
 * Converts dialog templates between their stored bytes and DialogTemplate. The field functions
 * take either a Reader or a Writer and call it on one field after another, so their order of calls
 * is the stored layout. The header comes first, then its strings, then each control's fixed part
 * followed by its own strings. A read past the end is remembered by ByteReader and makes the whole
 * parse return nullopt, while writing returns nullopt when a number, count or string does not fit
 * its stored width.
 */
#include "resources/dialog_template.h"

#include <limits>

#include "resources/byte_reader.h"
#include "resources/byte_writer.h"
#include "resources/resource_format.h"

namespace platform::resources {

namespace {

namespace fmt = resource_format;

// The fixed parts of a template as they are stored (resource_format.h). Each record's fields are
// listed once, in stored order, by a function that the reader and the writer both walk, so that the
// two cannot disagree about the layout.
struct HeaderRecord {
    // Both sizes default to the ones known here, which is what gets written. Parsing replaces them
    // with the stored sizes and uses those to find where the strings begin.
    std::uint16_t headerSize = fmt::kDialogHeaderSize;
    std::uint16_t controlHeaderSize = fmt::kDialogControlHeaderSize;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t fontSize = 0;
    std::uint16_t controlCount = 0;
    std::uint16_t flags = 0;
    std::uint16_t fontWeight = 0;
    std::uint16_t fontItalic = 0;
    // Written as zero, and read without being used, to keep its place in the layout.
    std::uint16_t reserved = 0;
};

// The fixed part of one control. textId has a meaning only when flags contains
// kControlFlagTextIsId.
struct ControlRecord {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t id = 0;
    std::uint16_t flags = 0;
    std::uint16_t textId = 0;
};

// The type of each field selects the overload of io and so its stored width; changing a type in
// HeaderRecord changes the format just as reordering these lines does.
template <typename Io, typename Header> void headerFields(Io& io, Header& header) {
    io(header.headerSize);
    io(header.controlHeaderSize);
    io(header.style);
    io(header.exStyle);
    io(header.x);
    io(header.y);
    io(header.cx);
    io(header.cy);
    io(header.fontSize);
    io(header.controlCount);
    io(header.flags);
    io(header.fontWeight);
    io(header.fontItalic);
    io(header.reserved);
}

// The strings after the header's fixed part.
template <typename Io, typename Dialog> void headerStrings(Io& io, Dialog& dialog) {
    io(dialog.caption);
    io(dialog.fontFace);
    io(dialog.className);
    io(dialog.menuName);
}

template <typename Io, typename Control> void controlFields(Io& io, Control& control) {
    io(control.style);
    io(control.exStyle);
    io(control.x);
    io(control.y);
    io(control.cx);
    io(control.cy);
    io(control.id);
    io(control.flags);
    io(control.textId);
}

// The strings after a control's fixed part.
template <typename Io, typename Control> void controlStrings(Io& io, Control& control) {
    io(control.className);
    io(control.text);
}

// The overloads take non-const references, which bind only to their exact type, so a field cannot
// be read at the wrong width by a conversion.
struct Reader {
    ByteReader& in;
    void operator()(std::uint16_t& value) { value = in.u16(); }
    void operator()(std::int16_t& value) { value = in.i16(); }
    void operator()(std::uint32_t& value) { value = in.u32(); }
    void operator()(std::u16string& value) { value = in.string(); }
};

// Writes the fields, and notes whether every string fitted its u16 length.
struct Writer {
    ByteWriter& out;
    bool fits = true;
    void operator()(std::uint16_t value) { out.u16(value); }
    void operator()(std::int16_t value) { out.i16(value); }
    void operator()(std::uint32_t value) { out.u32(value); }
    void operator()(const std::u16string& value) {
        // Stays false after the first string that is too long. Such a string is still written,
        // with a length cut to 16 bits (65536 units give length 0), so the output may be used only
        // if fits is true at the end.
        fits = fits && value.size() <= std::numeric_limits<std::uint16_t>::max();
        out.string(value);
    }
};

DialogRect rectOf(std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy) {
    return DialogRect{x, y, cx, cy};
}

// Compares as int before any narrowing. For std::uint16_t this also refuses negative values.
template <typename T> bool fitsIn(int value) {
    return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

bool rectFits(const DialogRect& rect) {
    return fitsIn<std::int16_t>(rect.x) && fitsIn<std::int16_t>(rect.y) && fitsIn<std::int16_t>(rect.cx) &&
           fitsIn<std::int16_t>(rect.cy);
}

// Call rectFits first: the casts narrow without notice, and 40000 would be stored as -25536.
template <typename Record> void storeRect(Record& record, const DialogRect& rect) {
    record.x = static_cast<std::int16_t>(rect.x);
    record.y = static_cast<std::int16_t>(rect.y);
    record.cx = static_cast<std::int16_t>(rect.cx);
    record.cy = static_cast<std::int16_t>(rect.cy);
}

} // namespace

std::optional<DialogTemplate> parseDialogTemplate(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    Reader read{in};
    HeaderRecord header;
    headerFields(read, header);
    // Larger sizes than the known ones are accepted, and their extra bytes skipped; smaller ones
    // would make the fields overlap the strings. The test of ok() comes first because failed reads
    // give zeros.
    if (!in.ok() || header.headerSize < fmt::kDialogHeaderSize ||
        header.controlHeaderSize < fmt::kDialogControlHeaderSize) {
        return std::nullopt;
    }
    DialogTemplate dialog;
    dialog.style = header.style;
    dialog.exStyle = header.exStyle;
    dialog.rect = rectOf(header.x, header.y, header.cx, header.cy);
    dialog.fontSize = header.fontSize;
    dialog.fontWeight = header.fontWeight;
    dialog.fontItalic = header.fontItalic != 0;
    dialog.extended = (header.flags & fmt::kDialogFlagExtended) != 0;
    // The header starts at offset 0, so its size is also the offset of the first string. A size
    // beyond the data fails the reader.
    in.seek(header.headerSize);
    headerStrings(read, dialog);
    // Stops at the first failed read, so a large count in short data does not add thousands of
    // empty controls. The control being read at that moment is still added, but the check after
    // the loop discards the whole dialog.
    for (std::size_t i = 0; i < header.controlCount && in.ok(); ++i) {
        std::size_t start = in.position();
        ControlRecord record;
        controlFields(read, record);
        // Measured from the start of this record, so the strings are found even if the stored
        // record is longer than ControlRecord.
        in.skipTo(start, header.controlHeaderSize);
        DialogControlTemplate control;
        control.style = record.style;
        control.exStyle = record.exStyle;
        control.rect = rectOf(record.x, record.y, record.cx, record.cy);
        control.id = record.id;
        controlStrings(read, control);
        // The text string is present in either case and has been read already, which keeps the
        // position right for the next control.
        if (record.flags & fmt::kControlFlagTextIsId) {
            control.textResourceId = record.textId;
        }
        dialog.controls.push_back(std::move(control));
    }
    if (!in.ok()) {
        return std::nullopt;
    }
    return dialog;
}

std::optional<std::vector<std::uint8_t>> writeDialogTemplate(const DialogTemplate& dialog) {
    // These checks come before the casts below. A dialog with 65536 controls is refused, since its
    // count would be stored as 0.
    if (!rectFits(dialog.rect) || !fitsIn<std::uint16_t>(dialog.fontSize) ||
        !fitsIn<std::uint16_t>(dialog.fontWeight) ||
        dialog.controls.size() > std::numeric_limits<std::uint16_t>::max()) {
        return std::nullopt;
    }
    ByteWriter out;
    Writer write{out};
    HeaderRecord header;
    header.style = dialog.style;
    header.exStyle = dialog.exStyle;
    storeRect(header, dialog.rect);
    header.fontSize = static_cast<std::uint16_t>(dialog.fontSize);
    header.controlCount = static_cast<std::uint16_t>(dialog.controls.size());
    header.flags = dialog.extended ? fmt::kDialogFlagExtended : 0;
    header.fontWeight = static_cast<std::uint16_t>(dialog.fontWeight);
    header.fontItalic = dialog.fontItalic ? 1 : 0;
    headerFields(write, header);
    headerStrings(write, dialog);
    for (const DialogControlTemplate& control : dialog.controls) {
        if (!rectFits(control.rect)) {
            return std::nullopt;
        }
        ControlRecord record;
        record.style = control.style;
        record.exStyle = control.exStyle;
        storeRect(record, control.rect);
        record.id = control.id;
        // The flag, not the number, tells whether there is a resource id, so an id of 0 differs
        // from none.
        record.flags = control.textResourceId ? fmt::kControlFlagTextIsId : 0;
        record.textId = control.textResourceId.value_or(0);
        controlFields(write, record);
        controlStrings(write, control);
    }
    // Tested last because the header's strings and those of the controls all report through the
    // same flag.
    if (!write.fits) {
        return std::nullopt;
    }
    return out.take();
}

} // namespace platform::resources
