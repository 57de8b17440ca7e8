// Reads a dialog template resource (layout in resource_format.h), for the dialog manager.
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
};

/// The template in a dialog resource's data; nothing when the data is damaged.
std::optional<DialogTemplate> parseDialogTemplate(std::span<const std::uint8_t> data);

} // namespace platform::resources
