/*
 * Builds the label and edit box of each owner field from one table and moves the text between
 * those boxes and two registry values. addOwnerFields reads both values once, cuts each field's
 * text out with textOf and puts it in its box; saveOwnerFields goes the other way through
 * fieldText and putText, then writes both values whole. Nothing is kept between the two calls: the
 * boxes hold the text, and the control ids and slots in kFields tie a box to its bytes.
 */
#include "device/programs/owner_page.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/user.h"

namespace device::programs {

namespace {

constexpr const char16_t* kOwnerKey = u"ControlPanel\\Owner";
constexpr std::size_t kNotesUnits = 194; // with the terminator

struct OwnerField {
    int id;
    const char16_t* label;
    std::size_t offsetBytes; // in the "Owner" block; notes are a value of their own
    std::size_t slotUnits;   // with the terminator
    int top;
    int height;
};

// No real offset: it marks the row whose text lives outside the block, so it has to be tested for
// before offsetBytes is used in arithmetic.
constexpr std::size_t kNotesField = static_cast<std::size_t>(-1);
// The five block slots tile the 640 bytes without gap or overlap: 0+72=72, 72+72=144, 144+372=516,
// 516+50=566, 566+74=640. Changing one slot's size therefore means moving its neighbours.
constexpr std::array kFields{
    OwnerField{kOwnerNameId, u"Name:", 0, 36, 50, 20},
    OwnerField{kOwnerCompanyId, u"Company:", 72, 36, 72, 20},
    OwnerField{kOwnerTelephoneId, u"Telephone:", 516, 25, 94, 20},
    OwnerField{kOwnerEmailId, u"E-mail:", 566, 37, 116, 20},
    OwnerField{kOwnerAddressId, u"Address:", 144, 186, 138, 44},
    OwnerField{kOwnerNotesId, u"Notes:", kNotesField, kNotesUnits, 186, 60},
};
constexpr int kLabelLeft = 8;
constexpr int kFieldLeft = 72;

/// The value's bytes, or none when it cannot be read.
std::vector<BYTE> readValue(const char16_t* name, std::size_t maxBytes) {
    // Keeps its full size whatever the value's length, so a shorter value is followed by zeros and
    // the fields past its end read as empty. A value longer than maxBytes makes the query fail and
    // gives no bytes.
    std::vector<BYTE> data(maxBytes, 0);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kOwnerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    DWORD size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    LONG result = RegQueryValueEx(key, name, nullptr, &type, data.data(), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? data : std::vector<BYTE>{};
}

/// The text terminated within a slot of the bytes (cut at the slot's end when it is not).
std::u16string textOf(const std::vector<BYTE>& bytes, std::size_t offsetBytes, std::size_t slotUnits) {
    std::u16string text;
    // Takes at most slotUnits - 1 units and stops at the end of the bytes, so an empty vector
    // gives an empty string.
    for (std::size_t unit = 0; unit + 1 < slotUnits && offsetBytes + 2 * unit + 1 < bytes.size(); ++unit) {
        char16_t c =
            static_cast<char16_t>(bytes[offsetBytes + 2 * unit] | bytes[offsetBytes + 2 * unit + 1] << 8);
        if (c == 0) {
            break;
        }
        text += c;
    }
    return text;
}

void putText(std::vector<BYTE>& bytes, std::size_t offsetBytes, std::size_t slotUnits,
             std::u16string_view text) {
    // Fills the whole slot, low byte first, with zeros after the text and in the last unit: a
    // 25-unit slot takes 24 units of text. The caller must pass bytes that reach the slot's end,
    // as no bound is checked here.
    for (std::size_t unit = 0; unit < slotUnits; ++unit) {
        char16_t c = unit + 1 < slotUnits && unit < text.size() ? text[unit] : u'\0';
        bytes[offsetBytes + 2 * unit] = static_cast<BYTE>(c & 0xFF);
        bytes[offsetBytes + 2 * unit + 1] = static_cast<BYTE>(c >> 8);
    }
}

std::u16string fieldText(HWND page, int id) {
    // One unit more than the largest slot, so the longest notes fit with their terminator.
    std::u16string text(kNotesUnits + 1, u'\0');
    int length = GetWindowText(GetDlgItem(page, id), text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}

HWND createChild(HINSTANCE instance, HWND page, const char16_t* className, const char16_t* text, DWORD style,
                 RECT place, int id) {
    return CreateWindowEx(0, className, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                          place.right - place.left, place.bottom - place.top, page,
                          reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), instance, nullptr);
}

} // namespace

void addOwnerFields(HINSTANCE instance, HWND page) {
    RECT client{};
    GetClientRect(page, &client);
    std::vector<BYTE> block = readValue(u"Owner", kOwnerBlockBytes);
    std::vector<BYTE> notes = readValue(u"Notes", kNotesUnits * sizeof(char16_t));
    for (const OwnerField& field : kFields) {
        bool multiLine = field.height > 20;
        createChild(instance, page, u"STATIC", field.label, 0,
                    RECT{kLabelLeft, field.top + 2, kFieldLeft - 2, field.top + 18}, -1);
        HWND edit = createChild(
            instance, page, u"EDIT", u"",
            WS_BORDER | WS_TABSTOP | (multiLine ? ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL : ES_AUTOHSCROLL),
            RECT{kFieldLeft, field.top, client.right - 8, field.top + field.height}, field.id);
        // Limits typing only; text set by a program can be longer, so putText still cuts when
        // saving.
        SendMessage(edit, EM_LIMITTEXT, field.slotUnits - 1, 0);
        std::u16string text = field.offsetBytes == kNotesField
                                  ? textOf(notes, 0, field.slotUnits)
                                  : textOf(block, field.offsetBytes, field.slotUnits);
        SetWindowText(edit, text.c_str());
    }
}

void saveOwnerFields(HWND page) {
    std::vector<BYTE> block(kOwnerBlockBytes, 0);
    std::vector<BYTE> notes(kNotesUnits * sizeof(char16_t), 0);
    std::size_t notesLength = 0;
    for (const OwnerField& field : kFields) {
        std::u16string text = fieldText(page, field.id);
        if (field.offsetBytes == kNotesField) {
            // Counted after the cut, because it sets the size of the stored string: empty notes
            // take 2 bytes, 193 units take all 388.
            notesLength = std::min(text.size(), field.slotUnits - 1);
            putText(notes, 0, field.slotUnits, text);
        } else {
            putText(block, field.offsetBytes, field.slotUnits, text);
        }
    }
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Opens the key when it exists and makes it otherwise, so a first save needs no preparation.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kOwnerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       &disposition) != ERROR_SUCCESS) {
        return;
    }
    RegSetValueEx(key, u"Owner", 0, REG_BINARY, block.data(), static_cast<DWORD>(block.size()));
    RegSetValueEx(key, u"Notes", 0, REG_SZ, notes.data(),
                  static_cast<DWORD>((notesLength + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

} // namespace device::programs
