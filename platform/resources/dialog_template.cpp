#include "resources/dialog_template.h"

#include "resources/byte_reader.h"
#include "resources/resource_format.h"

namespace platform::resources {

namespace {

namespace fmt = resource_format;

DialogRect readRect(ByteReader& in) {
    DialogRect rect;
    rect.x = in.i16();
    rect.y = in.i16();
    rect.cx = in.i16();
    rect.cy = in.i16();
    return rect;
}

} // namespace

std::optional<DialogTemplate> parseDialogTemplate(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    DialogTemplate dialog;
    std::uint16_t headerSize = in.u16();
    std::uint16_t controlHeaderSize = in.u16();
    dialog.style = in.u32();
    dialog.exStyle = in.u32();
    dialog.rect = readRect(in);
    dialog.fontSize = in.u16();
    std::size_t count = in.u16();
    std::uint16_t flags = in.u16();
    dialog.fontWeight = in.u16();
    dialog.fontItalic = in.u16() != 0;
    if (!in.ok() || headerSize < fmt::kDialogHeaderSize ||
        controlHeaderSize < fmt::kDialogControlHeaderSize) {
        return std::nullopt;
    }
    dialog.extended = (flags & fmt::kDialogFlagExtended) != 0;
    in.seek(headerSize);
    dialog.caption = in.string();
    dialog.fontFace = in.string();
    dialog.className = in.string();
    dialog.menuName = in.string();
    for (std::size_t i = 0; i < count && in.ok(); ++i) {
        std::size_t start = in.position();
        DialogControlTemplate control;
        control.style = in.u32();
        control.exStyle = in.u32();
        control.rect = readRect(in);
        control.id = in.u32();
        std::uint16_t controlFlags = in.u16();
        std::uint16_t textId = in.u16();
        in.skipTo(start, controlHeaderSize);
        control.className = in.string();
        control.text = in.string();
        if (controlFlags & fmt::kControlFlagTextIsId) {
            control.textResourceId = textId;
        }
        dialog.controls.push_back(std::move(control));
    }
    if (!in.ok()) {
        return std::nullopt;
    }
    return dialog;
}

} // namespace platform::resources
