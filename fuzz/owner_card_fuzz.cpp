// The owner's card from any owner record: the bytes become the Owner page's block and notes in
// the registry of a booted handset, the resident program's reader takes them in and its writer
// makes the card. Every field ends inside its slot, the card is lines of text that each begin
// with a property, and each quoted-printable value decodes to the field's text in UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/process_handset.h"
#include "platform/platform.h"
#include "service/owner_card.h"

namespace {

constexpr std::size_t kBlockBytes = 640;

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// UTF-8 of UTF-16 text as the encoder means it: a pair is one character, a lone surrogate is
// written as the three bytes of its own value.
std::string utf8Of(const WCHAR* text) {
    std::string out;
    for (const WCHAR* at = text; *at != 0; ++at) {
        unsigned unit = *at;
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xC0 | unit >> 6);
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit >= 0xD800 && unit < 0xDC00 && at[1] >= 0xDC00 && at[1] < 0xE000) {
            unsigned code = 0x10000 + ((unit - 0xD800) << 10) + (at[1] - 0xDC00u);
            ++at;
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | unit >> 12);
            out += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Quoted-printable text back to its bytes; every byte it holds is printable ASCII.
std::string decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        require(byte >= 0x20 && byte < 0x80);
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        require(i + 2 < text.size());
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        require(high >= 0 && low >= 0);
        out += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return out;
}

bool terminatedWithin(const WCHAR* field, std::size_t units) {
    for (std::size_t i = 0; i < units; ++i) {
        if (field[i] == 0) {
            return true;
        }
    }
    return false;
}

// The encoder alone, into a buffer of exactly the size it asks for.
void checkEncoder(const WCHAR* text) {
    std::size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    std::vector<char> out(length * QP_BYTES_PER_UNIT + 1, 'x');
    qpEncodeUtf8(text, out.data());
    require(std::memchr(out.data(), 0, out.size()) != nullptr);
    require(decoded(out.data()) == utf8Of(text));
}

// The card's lines; each begins with a property name the writer writes.
void checkCard(const std::string& card) {
    static const std::vector<std::string_view> properties = {
        "BEGIN:", "VERSION:", "N;", "FN;", "ORG;", "NOTE;", "TEL;", "ADR;", "EMAIL;", "REV:", "END:"};
    require(card.starts_with("BEGIN:VCARD\r\nVERSION:2.1\r\n") && card.ends_with("\r\nEND:VCARD"));
    std::size_t from = 0;
    while (from <= card.size()) {
        std::size_t end = card.find("\r\n", from);
        std::string_view line(card.data() + from, (end == std::string::npos ? card.size() : end) - from);
        bool known = false;
        for (std::string_view property : properties) {
            known = known || line.starts_with(property);
        }
        require(known);
        for (char c : line) {
            require(static_cast<unsigned char>(c) >= 0x20);
        }
        if (end == std::string::npos) {
            break;
        }
        from = end + 2;
    }
}

// The quoted-printable value of a property line, or nothing when the card has no such line.
std::string valueOf(const std::string& card, std::string_view property) {
    const std::string head = "\r\n" + std::string(property) + ";ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:";
    std::size_t at = card.find(head);
    if (at == std::string::npos) {
        return {};
    }
    at += head.size();
    return card.substr(at, card.find("\r\n", at) - at);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first bytes are the block (padded with zeros), the rest the notes as they are stored.
    std::vector<BYTE> block(kBlockBytes, 0);
    std::memcpy(block.data(), data, size < kBlockBytes ? size : kBlockBytes);
    std::vector<BYTE> notes(data + (size < kBlockBytes ? size : kBlockBytes), data + size);
    std::string card;
    fuzzing::processHandset("owner-card-fuzz").machine->execute([&] {
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Owner", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                       &key, nullptr);
        RegSetValueEx(key, u"Owner", 0, REG_BINARY, block.data(), static_cast<DWORD>(block.size()));
        if (notes.empty()) {
            RegDeleteValue(key, u"Notes");
        } else {
            RegSetValueEx(key, u"Notes", 0, REG_BINARY, notes.data(), static_cast<DWORD>(notes.size()));
        }
        RegCloseKey(key);
        ownerInfo = {};
        readOwnerInfo();
        card = vCardOf(ownerInfo);
    });
    require(terminatedWithin(ownerInfo.name, 36) && terminatedWithin(ownerInfo.company, 36) &&
            terminatedWithin(ownerInfo.address, 186) && terminatedWithin(ownerInfo.telephone, 25) &&
            terminatedWithin(ownerInfo.email, 37) && terminatedWithin(ownerInfo.notes, 194));
    for (const WCHAR* field : {ownerInfo.name, ownerInfo.company, ownerInfo.address, ownerInfo.telephone,
                               ownerInfo.email, ownerInfo.notes}) {
        checkEncoder(field);
    }
    checkCard(card);
    require(decoded(valueOf(card, "FN")) == utf8Of(ownerInfo.name));
    require(decoded(valueOf(card, "ORG")) == utf8Of(ownerInfo.company));
    require(decoded(valueOf(card, "NOTE")) == utf8Of(ownerInfo.notes));
    return 0;
}
