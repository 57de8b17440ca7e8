#include "owner_card.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

OwnerInfo ownerInfo = {};

namespace {

const int OWNER_BLOCK_BYTES = 640;
const int NOTES_BYTES = 388;

struct OwnerField {
    WCHAR* text;
    int offset; // in bytes, in the "Owner" block
    int units;  // the slot's size
};

// Copies one slot of the owner block into its field, terminated within the slot whatever the
// block holds.
void copySlot(const BYTE* block, const OwnerField& field) {
    const BYTE* slot = block + field.offset;
    int units = field.units;
    if (field.offset + units * 2 > OWNER_BLOCK_BYTES)
        units = (OWNER_BLOCK_BYTES - field.offset) / 2;
    int i = 0;
    for (; i < units - 1; ++i) {
        const BYTE* bytes = slot + static_cast<std::ptrdiff_t>(i) * 2;
        WCHAR unit = static_cast<WCHAR>(bytes[0] | bytes[1] << 8);
        if (unit == 0)
            break;
        field.text[i] = unit;
    }
    field.text[i] = 0;
}

void appendHex(std::string& out, unsigned value) {
    const char digits[] = "0123456789ABCDEF";
    out += '=';
    out += digits[value >> 4 & 0x0F];
    out += digits[value & 0x0F];
}

// The owner's name with its words as the four components of the vCard N value.
std::vector<WCHAR> structuredName(const WCHAR* name) {
    std::u16string text = name;
    std::u16string value;
    std::size_t firstSpace = text.find(u' ');
    std::size_t lastSpace = text.rfind(u' ');
    if (firstSpace == std::u16string::npos) {
        value = text + u";;;";
    } else if (firstSpace == lastSpace) {
        value = text.substr(lastSpace + 1) + u";" + text.substr(0, firstSpace) + u";;";
    } else {
        value = text.substr(lastSpace + 1) + u";" + text.substr(0, firstSpace) + u";" +
                text.substr(firstSpace + 1, lastSpace - firstSpace - 1) + u";";
    }
    return std::vector<WCHAR>(value.c_str(), value.c_str() + value.size() + 1);
}

// Appends a field's text encoded as quoted-printable UTF-8, whole whatever its length.
void appendEncoded(std::string& out, const WCHAR* text) {
    std::vector<char> encoded(static_cast<std::size_t>(lstrlen(text)) * QP_BYTES_PER_UNIT + 1);
    qpEncodeUtf8(text, encoded.data());
    out += encoded.data();
}

// Appends a field's text as 8-bit text; a text outside the code page adds nothing. Control
// characters are left out: the text is not encoded, so a line break would end the property.
void appendEightBit(std::string& out, const WCHAR* text) {
    std::size_t length = wcstombs(nullptr, text, 0);
    if (length == static_cast<std::size_t>(-1))
        return;
    std::vector<char> bytes(length + 1);
    wcstombs(bytes.data(), text, bytes.size());
    for (const char* c = bytes.data(); *c != 0; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x20)
            out += *c;
    }
}

} // namespace

std::string vCardOf(const OwnerInfo& owner) {
    std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:";
    appendEncoded(card, structuredName(owner.name).data());
    card += "\r\nFN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:";
    appendEncoded(card, owner.name);
    if (owner.company[0] != 0) {
        card += "\r\nORG;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:";
        appendEncoded(card, owner.company);
    }
    if (owner.notes[0] != 0) {
        card += "\r\nNOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:";
        appendEncoded(card, owner.notes);
    }
    if (owner.telephone[0] != 0) {
        card += "\r\nTEL;WORK;VOICE:";
        appendEightBit(card, owner.telephone);
    }
    if (owner.address[0] != 0) {
        card += "\r\nADR;WORK;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:;;";
        appendEncoded(card, owner.address);
        card += ";;;;;";
    }
    if (owner.email[0] != 0) {
        card += "\r\nEMAIL;PREF;INTERNET:";
        appendEightBit(card, owner.email);
    }
    SYSTEMTIME now = {};
    GetSystemTime(&now);
    char stamp[64] = {};
    std::snprintf(stamp, sizeof(stamp), "\r\nREV:%04d%02d%02dT%02d%02d%02dZ\r\nEND:VCARD", now.wYear,
                  now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    card += stamp;
    return card;
}

void readOwnerInfo() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Owner", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    BYTE block[OWNER_BLOCK_BYTES] = {};
    DWORD size = sizeof(block);
    DWORD type = 0;
    if (RegQueryValueEx(key, u"Owner", nullptr, &type, block, &size) == ERROR_SUCCESS) {
        const OwnerField fields[] = {
            {ownerInfo.name, 0, 36},        {ownerInfo.company, 72, 36}, {ownerInfo.address, 144, 186},
            {ownerInfo.telephone, 516, 25}, {ownerInfo.email, 566, 37},
        };
        for (const OwnerField& field : fields)
            copySlot(block, field);
    }
    WCHAR notes[NOTES_BYTES / 2] = {};
    size = sizeof(notes);
    if (RegQueryValueEx(key, u"Notes", nullptr, &type, reinterpret_cast<BYTE*>(notes), &size) ==
        ERROR_SUCCESS) {
        // A text that fills the whole buffer is cut at its last unit, so it is always terminated.
        notes[NOTES_BYTES / 2 - 1] = 0;
        lstrcpyn(ownerInfo.notes, notes, NOTES_BYTES / 2);
    }
    RegCloseKey(key);
}

void qpEncodeUtf8(const WCHAR* text, char* out) {
    std::string encoded;
    for (const WCHAR* at = text; *at != 0; ++at) {
        unsigned unit = *at;
        if (unit < 0x20 || unit == 0x3D) {
            appendHex(encoded, unit);
        } else if (unit < 0x80) {
            encoded += static_cast<char>(unit);
        } else if (unit < 0x800) {
            appendHex(encoded, 0xC0 | (unit >> 6 & 0x1F));
            appendHex(encoded, 0x80 | (unit & 0x3F));
        } else if (unit >= 0xD800 && unit < 0xDC00 && at[1] >= 0xDC00 && at[1] < 0xE000) {
            // A surrogate pair is one character: four UTF-8 bytes.
            unsigned code = 0x10000 + ((unit - 0xD800) << 10) + (at[1] - 0xDC00u);
            ++at;
            appendHex(encoded, 0xF0 | (code >> 18 & 0x07));
            appendHex(encoded, 0x80 | (code >> 12 & 0x3F));
            appendHex(encoded, 0x80 | (code >> 6 & 0x3F));
            appendHex(encoded, 0x80 | (code & 0x3F));
        } else {
            appendHex(encoded, 0xE0 | (unit >> 12 & 0x0F));
            appendHex(encoded, 0x80 | (unit >> 6 & 0x3F));
            appendHex(encoded, 0x80 | (unit & 0x3F));
        }
    }
    std::memcpy(out, encoded.c_str(), encoded.size() + 1);
}
