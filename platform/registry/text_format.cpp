// Export and import of registry keys as text; the format is described at the top of store.h.
#include <charconv>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include "platform/host/utf.h"
#include "registry/store.h"

namespace platform {

namespace {

// One root key with its two spellings. Export writes the short one; import accepts either, in any
// letter case.
struct RootName {
    HKEY key;
    std::string_view shortName;
    std::string_view longName;
};

// A root without an entry here has no text form: exportText returns an empty string for it and
// importText rejects the key line.
const RootName kRoots[] = {
    {HKEY_LOCAL_MACHINE, "HKLM", "HKEY_LOCAL_MACHINE"},
    {HKEY_CURRENT_USER, "HKCU", "HKEY_CURRENT_USER"},
    {HKEY_CLASSES_ROOT, "HKCR", "HKEY_CLASSES_ROOT"},
};

const RootName* findRoot(HKEY key) {
    for (const RootName& root : kRoots) {
        if (root.key == key) {
            return &root;
        }
    }
    return nullptr;
}

// The whole name has to match, so the caller cuts the path at its first backslash before asking.
const RootName* findRoot(std::string_view name) {
    for (const RootName& root : kRoots) {
        if (equalsIgnoreCase(fromUtf8(name), fromUtf8(root.shortName)) ||
            equalsIgnoreCase(fromUtf8(name), fromUtf8(root.longName))) {
            return &root;
        }
    }
    return nullptr;
}

/// Text that a quoted form carries unchanged: no control characters, no unpaired surrogates
/// (which UTF-8 cannot hold).
bool isPrintable(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
        // A high surrogate counts only together with the low one after it. The extra step of i
        // passes over that low half, so the branch below meets only low surrogates that have no
        // partner.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return false;
            }
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// Doubles each inner quote, so a"b becomes "a""b", which LineReader::quoted undoes. Working on
// single UTF-8 bytes is enough, because the byte of a quote never occurs inside a multi-byte
// character. Backslashes are not escaped.
std::string quote(std::u16string_view text) {
    std::string out = "\"";
    for (char c : toUtf8(text)) {
        out.push_back(c);
        if (c == '"') {
            out.push_back('"');
        }
    }
    out.push_back('"');
    return out;
}

// Two lower-case digits a byte with single spaces between, so the bytes 10 and 255 give "0a ff".
// No bytes give an empty string, which valueLine relies on to leave out the space after the type.
std::string hexBytes(std::span<const BYTE> bytes) {
    std::string out;
    char digits[4];
    for (BYTE byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        if (!out.empty()) {
            out.push_back(' ');
        }
        out += digits;
    }
    return out;
}

/// The UTF-16 units of a value's bytes, or nothing when the byte count is odd.
std::optional<std::u16string> unitsOf(std::span<const BYTE> bytes) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // The low byte comes first: the bytes 41 00 make the unit 0x0041. appendUnits is the
        // inverse.
        units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return units;
}

/// The typed form of a text value, when its bytes are exactly one text and its terminating NUL.
std::optional<std::string> textForm(std::span<const BYTE> bytes) {
    auto units = unitsOf(bytes);
    if (!units || units->empty() || units->back() != u'\0') {
        return std::nullopt;
    }
    // Only the last NUL is taken off. Another one inside the text is a control character to
    // isPrintable, so such a value falls back to its raw bytes instead of losing what follows the
    // NUL.
    std::u16string_view text(units->data(), units->size() - 1);
    if (!isPrintable(text)) {
        return std::nullopt;
    }
    return quote(text);
}

/// The typed form of a list of texts: each non-empty text with its NUL, then one more NUL.
std::optional<std::string> listForm(std::span<const BYTE> bytes) {
    auto units = unitsOf(bytes);
    if (!units || units->empty() || units->back() != u'\0') {
        return std::nullopt;
    }
    // Takes off the NUL that closes the list; each text must still bring its own. The units a,
    // NUL, b, NUL, NUL give "a" "b". A single NUL leaves nothing to walk and gives an empty
    // string, a valid empty list, which is not the same as nullopt.
    std::u16string_view rest(units->data(), units->size() - 1);
    std::string out;
    while (!rest.empty()) {
        std::size_t end = rest.find(u'\0');
        // An empty text is refused because the import does not accept one either, and a text
        // without its own NUL because the import would add one. Both are then written as raw
        // bytes.
        if (end == 0 || end == std::u16string_view::npos || !isPrintable(rest.substr(0, end))) {
            return std::nullopt;
        }
        if (!out.empty()) {
            out.push_back(' ');
        }
        out += quote(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return out;
}

// Uses a typed form only for data of the shape that parseData builds for that type, and falls
// through to raw otherwise. A REG_DWORD with the three bytes 01 02 03 becomes "raw 4 01 02 03".
// The empty name is a bare @, while a value really named @ is quoted, so the two stay distinct.
std::string valueLine(const RegistryStore::Value& value) {
    std::string line = "value " + (value.name.empty() ? std::string("@") : quote(value.name)) + " ";
    std::span<const BYTE> bytes(value.data);
    // Empty data adds no trailing space: a binary value of no bytes ends in the word "binary".
    auto typed = [&](std::string_view type, const std::string& data) {
        return line + std::string(type) + (data.empty() ? "" : " " + data);
    };
    switch (value.type) {
    case REG_DWORD:
        if (bytes.size() == 4) {
            char number[16];
            // Little-endian, so the bytes 01 00 00 80 print as 0x80000001. The top byte is widened
            // to DWORD before the shift, because a promoted int would have its sign bit reached by
            // the 24-bit shift.
            std::snprintf(number, sizeof number, "0x%08X",
                          bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                              (static_cast<DWORD>(bytes[3]) << 24));
            return typed("dword", number);
        }
        break;
    case REG_SZ:
    case REG_EXPAND_SZ:
        if (auto text = textForm(bytes)) {
            return typed(value.type == REG_SZ ? "sz" : "expand_sz", *text);
        }
        break;
    case REG_MULTI_SZ:
        if (auto list = listForm(bytes)) {
            return typed("multi_sz", *list);
        }
        break;
    case REG_BINARY:
        return typed("binary", hexBytes(bytes));
    case REG_NONE:
        return typed("none", hexBytes(bytes));
    default:
        break;
    }
    // Reached by unknown types and by each break above. The type number is written in decimal, and
    // parseData reads it back with parseNumber.
    return typed("raw " + std::to_string(value.type), hexBytes(bytes));
}

// Parsing of one line into tokens.

class LineReader {
  public:
    // Holds only a view, so the line must outlive the reader and the tokens that word() and rest()
    // return. quoted() returns a string of its own.
    explicit LineReader(std::string_view line) : m_rest(line) {}

    void skipSpaces() {
        while (!m_rest.empty() && (m_rest.front() == ' ' || m_rest.front() == '\t')) {
            m_rest.remove_prefix(1);
        }
    }
    bool atEnd() {
        skipSpaces();
        return m_rest.empty();
    }
    // Ends at a space or tab only, so quotes have no meaning here and nextIsQuote has to be asked
    // first where a quoted text may stand. At the end of the line the token is empty.
    std::string_view word() {
        skipSpaces();
        std::size_t end = m_rest.find_first_of(" \t");
        std::string_view token = m_rest.substr(0, end);
        m_rest.remove_prefix(token.size());
        return token;
    }
    /// What is left of the line after the spaces that follow the last token.
    std::string_view rest() {
        skipSpaces();
        return m_rest;
    }
    bool nextIsQuote() {
        skipSpaces();
        return !m_rest.empty() && m_rest.front() == '"';
    }
    /// A quoted text with inner quotes doubled; nothing when the closing quote is missing.
    std::optional<std::u16string> quoted() {
        skipSpaces();
        if (m_rest.empty() || m_rest.front() != '"') {
            return std::nullopt;
        }
        // Gathers UTF-8 bytes and converts them once at the closing quote, since one character may
        // span several bytes.
        std::string text;
        std::size_t i = 1;
        while (i < m_rest.size()) {
            if (m_rest[i] == '"') {
                // Two quotes in a row stand for one quote of the text, and a quote followed by
                // anything else closes it. For "a""b" sz the result is a"b and the reader is left
                // before the space. When no closing quote is found, the reader does not move past
                // the text.
                if (i + 1 < m_rest.size() && m_rest[i + 1] == '"') {
                    text.push_back('"');
                    i += 2;
                    continue;
                }
                m_rest.remove_prefix(i + 1);
                return fromUtf8(text);
            }
            text.push_back(m_rest[i]);
            ++i;
        }
        return std::nullopt;
    }

  private:
    std::string_view m_rest;
};

/// A key path as the registry calls accept it: names of 1 to 255 characters between backslashes.
bool isKeyPath(std::u16string_view path) {
    // One backslash at either end is allowed. importText depends on the leading one, because it
    // cuts HKLM\a\b into the root and \a\b. A root alone leaves an empty path, which is accepted.
    if (!path.empty() && path.front() == u'\\') {
        path.remove_prefix(1);
    }
    if (!path.empty() && path.back() == u'\\') {
        path.remove_suffix(1);
    }
    while (!path.empty()) {
        std::size_t end = path.find(u'\\');
        std::size_t length = end == std::u16string_view::npos ? path.size() : end;
        // The last test catches a backslash that is still at the end after one was removed.
        // Without it, a path ending in two backslashes would run out of characters here and pass,
        // although its last name is empty. Lengths count UTF-16 units.
        if (length == 0 || length > 255 || (end != std::u16string_view::npos && end + 1 == path.size())) {
            return false;
        }
        path.remove_prefix(end == std::u16string_view::npos ? path.size() : end + 1);
    }
    return true;
}

// Reads to the end of the line, so it must be the last step on it; no tokens give an empty vector.
// A single digit is accepted, "a" being byte 10, but "00a" is refused for its length and "0x"
// because parsing stops at the x.
std::optional<std::vector<BYTE>> parseHexBytes(LineReader& reader) {
    std::vector<BYTE> bytes;
    while (!reader.atEnd()) {
        std::string_view token = reader.word();
        unsigned value = 0;
        auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value, 16);
        if (error != std::errc() || end != token.data() + token.size() || token.size() > 2) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<BYTE>(value));
    }
    return bytes;
}

// Accepts decimal or 0x numbers with an optional minus sign, over the signed and unsigned 32-bit
// ranges together: from -2147483648 up to 4294967295.
std::optional<DWORD> parseNumber(std::string_view token) {
    bool negative = !token.empty() && token.front() == '-';
    if (negative) {
        token.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" keeps base 10 and then fails, because parsing stops at the x.
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        token.remove_prefix(2);
        base = 16;
    }
    // 64 bits wide, so that 4294967296 is still parsed and then refused by the range test below
    // rather than wrapping to 0.
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value, base);
    if (token.empty() || error != std::errc() || end != token.data() + token.size()) {
        return std::nullopt;
    }
    if (negative ? value > 0x80000000ull : value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    // The subtraction wraps in 64 bits and the cast keeps the low half, so -2 becomes 0xFFFFFFFE.
    return static_cast<DWORD>(negative ? 0 - value : value);
}

// Adds no terminator; callers append the NUL units that their type needs.
void appendUnits(std::vector<BYTE>& bytes, std::u16string_view text) {
    for (char16_t unit : text) {
        bytes.push_back(static_cast<BYTE>(unit & 0xff));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
}

// The data holds the bytes exactly as they go to setValue, terminating NULs included.
struct ImportedValue {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// A key line and the value lines under it. With no values the key is still opened, and so created
// if missing. The path keeps the backslash that followed the root name.
struct ImportedKey {
    HKEY root = nullptr;
    std::u16string path;
    std::vector<ImportedValue> values;
};

/// Parses the data part of a value line for its type; returns an error text or nothing.
std::optional<std::string> parseData(LineReader& reader, std::string_view type, ImportedValue& value) {
    if (type == "dword") {
        auto number = parseNumber(reader.word());
        if (!number || !reader.atEnd()) {
            return "a dword needs one number";
        }
        value.type = REG_DWORD;
        // Low byte first, as valueLine expects: 0x12345678 is stored as 78 56 34 12.
        for (int shift = 0; shift < 32; shift += 8) {
            value.data.push_back(static_cast<BYTE>(*number >> shift));
        }
        return std::nullopt;
    }
    if (type == "sz" || type == "expand_sz") {
        auto text = reader.quoted();
        if (!text || !reader.atEnd()) {
            return "a text value needs one quoted text";
        }
        value.type = type == "sz" ? REG_SZ : REG_EXPAND_SZ;
        appendUnits(value.data, *text);
        // The quoted text never shows its NUL, so it is added here; an empty text is stored as two
        // zero bytes.
        appendUnits(value.data, std::u16string(1, u'\0'));
        return std::nullopt;
    }
    if (type == "multi_sz") {
        value.type = REG_MULTI_SZ;
        while (!reader.atEnd()) {
            auto text = reader.quoted();
            // An empty text would put two NULs in a row, which reads as the end of the list.
            if (!text || text->empty()) {
                return "a multi_sz value needs non-empty quoted texts";
            }
            appendUnits(value.data, *text);
            appendUnits(value.data, std::u16string(1, u'\0'));
        }
        // Closes the list, also when there are no texts: then the data is this one NUL alone.
        appendUnits(value.data, std::u16string(1, u'\0'));
        return std::nullopt;
    }
    if (type == "binary" || type == "none" || type == "raw") {
        // Only raw carries a type number before its bytes. The number is not checked against known
        // types, so a value of an unusual type, or a known type with odd data, can be restored.
        if (type == "raw") {
            auto number = parseNumber(reader.word());
            if (!number) {
                return "raw needs a type number";
            }
            value.type = *number;
        } else {
            value.type = type == "binary" ? REG_BINARY : REG_NONE;
        }
        auto bytes = parseHexBytes(reader);
        if (!bytes) {
            return "bytes are written as hex pairs separated by spaces";
        }
        value.data = std::move(*bytes);
        return std::nullopt;
    }
    return "unknown value type \"" + std::string(type) + "\"";
}

} // namespace

// Finds the start key by walking the path from the root, then writes that key and its subtree. An
// unlisted root or a missing key on the way gives an empty string, without even the heading line,
// so a caller can tell this from an export.
std::string RegistryStore::exportText(HKEY root, std::u16string_view path) {
    const RootName* rootName = findRoot(root);
    KeyId id = 0;
    if (!rootName || resolve(root, id) != ERROR_SUCCESS) {
        return {};
    }
    std::u16string fullPath = fromUtf8(rootName->shortName);
    if (!path.empty() && path.front() == u'\\') {
        path.remove_prefix(1);
    }
    while (!path.empty()) {
        std::size_t end = path.find(u'\\');
        std::u16string_view part = path.substr(0, end);
        path.remove_prefix(end == std::u16string_view::npos ? path.size() : end + 1);
        // Doubled or trailing backslashes are passed over here, more leniently than isKeyPath
        // treats them on import.
        if (part.empty()) {
            continue;
        }
        auto child = findChild(id, part);
        if (!child) {
            return {};
        }
        id = *child;
        fullPath += u'\\';
        // Takes the name from the store rather than from the caller's path.
        fullPath += keyName(id);
    }

    std::string out = "# device registry export\n";
    // Walks the subtree through handles, so that the same listing rules as the registry calls apply.
    std::function<void(HKEY, const std::u16string&)> writeKey = [&](HKEY key, const std::u16string& keyPath) {
        if (isPrintable(keyPath)) {
            out += "key " + toUtf8(keyPath) + "\n";
        } else {
            // FIXME: key names with control characters have no text form yet; they are left out.
            out += "# key left out: its name has control characters\n";
            return;
        }
        Value value;
        // Values come before subkeys, because the import gives each value to the latest key line
        // above it. A value written after a subkey would end up in that subkey.
        for (DWORD index = 0; enumValue(key, index, value) == ERROR_SUCCESS; ++index) {
            if (isPrintable(value.name)) {
                out += valueLine(value) + "\n";
            } else {
                out += "# value left out: its name has control characters\n";
            }
        }
        std::u16string childName;
        for (DWORD index = 0; enumKey(key, index, childName) == ERROR_SUCCESS; ++index) {
            HKEY child = nullptr;
            if (openKey(key, childName, CreateMode::OpenExisting, &child, nullptr) == ERROR_SUCCESS) {
                std::u16string childPath = keyPath;
                childPath += u'\\';
                childPath += childName;
                writeKey(child, childPath);
                // Closed once its whole subtree is written, so at most one handle for each level
                // of depth is open.
                closeKey(child);
            }
        }
    };
    // The walk above ended with a key id, while writeKey works on handles, so the start key gets
    // one of its own for the length of the export.
    HKEY handle = reinterpret_cast<HKEY>(m_handles.insert(OpenKey{id}));
    writeKey(handle, fullPath);
    closeKey(handle);
    return out;
}

// Works in two passes: the first parses the whole text into a list of keys, the second writes
// them. A mistake on the last line therefore returns an error before anything has been written.
Status RegistryStore::importText(std::string_view text) {
    std::vector<ImportedKey> keys;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // Counts from 1 and includes blank and comment lines, so the number in an error matches
        // the line in an editor.
        ++lineNumber;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        auto fail = [&](std::string_view problem) {
            return Error{"registry text line " + std::to_string(lineNumber) + ": " + std::string(problem)};
        };
        LineReader reader(line);
        std::string_view keyword = reader.word();
        if (keyword.empty() || keyword.starts_with("#")) {
            continue;
        }
        if (keyword == "key") {
            // Takes the rest of the line, not a word, so key names may contain spaces and need no
            // quotes. Trailing spaces become part of the last name.
            std::string_view rest = reader.rest();
            std::string_view rootPart = rest.substr(0, rest.find('\\'));
            const RootName* root = findRoot(rootPart);
            if (!root) {
                return fail("a key path starts with HKLM, HKCU or HKCR");
            }
            rest.remove_prefix(rootPart.size());
            std::u16string path = fromUtf8(rest);
            if (!isKeyPath(path)) {
                return fail("a key path has an empty or overlong name");
            }
            keys.push_back(ImportedKey{root->key, std::move(path), {}});
            continue;
        }
        if (keyword != "value") {
            return fail("a line starts with key or value");
        }
        if (keys.empty()) {
            return fail("a value line comes after a key line");
        }
        ImportedValue value;
        if (!reader.nextIsQuote()) {
            if (reader.word() != "@") {
                return fail("a value name is a quoted text or @");
            }
        } else if (auto name = reader.quoted()) {
            value.name = std::move(*name);
        } else {
            return fail("a quoted text has no closing quote");
        }
        std::string_view type = reader.word();
        if (auto problem = parseData(reader, type, value)) {
            return fail(*problem);
        }
        keys.back().values.push_back(std::move(value));
    }

    // The whole import is one registry call: one savepoint of the group around every key and value,
    // so that a failing write undoes the ones before it, and the group is not committed halfway.
    WriteCall call;
    if (LONG status = beginWrite(0, WriteScope::Savepoint, call); status != ERROR_SUCCESS) {
        return Error{"registry text: cannot write (error " + std::to_string(status) + ")"};
    }
    // Raised only around the openKey and setValue calls, and lowered on failure too, since the
    // loops leave by break and not by return.
    ++m_importDepth;
    std::optional<Error> failed;
    for (const ImportedKey& imported : keys) {
        HKEY key = nullptr;
        LONG status = openKey(imported.root, imported.path, CreateMode::CreateMissing, &key, nullptr);
        if (status != ERROR_SUCCESS) {
            failed = Error{"registry text: cannot create key " + toUtf8(imported.path) + " (error " +
                           std::to_string(status) + ")"};
            break;
        }
        for (const ImportedValue& value : imported.values) {
            status = setValue(key, value.name, value.type, value.data);
            if (status != ERROR_SUCCESS) {
                failed = Error{"registry text: cannot write value " + toUtf8(value.name) + " (error " +
                               std::to_string(status) + ")"};
                // Leaves only the value loop. The key is closed first, and then the test of failed
                // ends the outer loop, so a failing value does not leak its handle.
                break;
            }
        }
        closeKey(key);
        if (failed) {
            break;
        }
    }
    --m_importDepth;
    // The writes made inside the import belong to its own call, kept or undone with it.
    endWrite(failed ? ERROR_CANTWRITE : ERROR_SUCCESS, call);
    if (failed) {
        return *failed;
    }
    return Ok{};
}

} // namespace platform
