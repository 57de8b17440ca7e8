// Dialog template resources (layout in resource_format.h): read for the dialog manager, written
// by the resource compiler, both through one description of the layout.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::resources {

/// A rectangle in dialog units: x and y from the dialog's client origin (a control) or from its
/// owner (the dialog), cx and cy the size.
struct DialogRect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    bool operator==(const DialogRect&) const = default;
};

struct DialogControlTemplate {
    std::u16string className; // "Button", "Static", "Edit", "ListBox", "ComboBox" or any registered class
    std::u16string text;
    /// Set when the text names a resource by id (the icon of an ICON control); text is empty then.
    std::optional<std::uint16_t> textResourceId;
    UINT id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    DialogRect rect;
    bool operator==(const DialogControlTemplate&) const = default;
};

struct DialogTemplate {
    DialogRect rect;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string caption;
    /// Point size and face of the dialog's font; 0 and empty when the template gives none.
    int fontSize = 0;
    std::u16string fontFace;
    int fontWeight = 0;
    bool fontItalic = false;
    std::u16string className; // empty: the system's dialog class
    std::u16string menuName;  // empty: none; "#123" for a menu named by id
    bool extended = false;    // written from DIALOGEX
    std::vector<DialogControlTemplate> controls;
    bool operator==(const DialogTemplate&) const = default;
};

/// The template in a dialog resource's data; nothing when the data is damaged.
std::optional<DialogTemplate> parseDialogTemplate(std::span<const std::uint8_t> data);

/// The resource data of a template, as parseDialogTemplate reads it back; nothing when a field
/// does not fit its stored width (coordinates and sizes outside -32768..32767, a font size or
/// weight outside 0..65535, more than 65535 controls, a string longer than 65535 units).
std::optional<std::vector<std::uint8_t>> writeDialogTemplate(const DialogTemplate& dialog);

} // namespace platform::resources
