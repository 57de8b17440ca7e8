/*
 * Compiles a resource script into a list of resources, each with a type, a name and its data
 * bytes. compile() reads statements from a PreprocessedScript and hands them to methods that
 * consume the tokens of one statement: string tables, or lines of name, type and data, which
 * branch further into images, menus, dialogs and plain files. These methods find the end of an
 * expression by peeking, so the token after it stays for whoever reads next. Finished resources go
 * through addResource, which keeps each pair of type and name unique.
 */
#include "script_compiler.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "pixel_art.h"
#include "platform/host/utf.h"
#include "preprocessor.h"
#include "resources/byte_writer.h"
#include "resources/resource_format.h"

namespace rc {

using platform::resources::ByteWriter;

namespace {

// Changes ASCII letters alone, so the bytes of other UTF-8 characters survive and the result does
// not depend on the locale.
std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// The same for UTF-16, used on quoted resource names. Letters outside a to z keep their case, so
// two names that differ in the case of such a letter stay distinct.
std::u16string upper(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return text;
}

// word must be given in capitals, since only the token's text is converted. A quoted string never
// matches, so "BEGIN" in quotes is data.
bool isWord(const Token& token, std::string_view word) {
    return token.kind == TokenKind::Identifier && upper(token.text) == word;
}

bool isPunctuation(const Token& token, char c) {
    return token.kind == TokenKind::Punctuation && token.text.size() == 1 && token.text[0] == c;
}

// BEGIN and { are interchangeable, and so are END and }; a block may open in one style and close
// in the other.
bool isBegin(const Token& token) {
    return isWord(token, "BEGIN") || isPunctuation(token, '{');
}

bool isEnd(const Token& token) {
    return isWord(token, "END") || isPunctuation(token, '}');
}

// Load and memory options that older scripts carry; they mean nothing on this platform.
bool isMemoryOption(const Token& token) {
    static constexpr std::array<std::string_view, 9> options = {
        "DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL", "SHARED", "NONSHARED"};
    return token.kind == TokenKind::Identifier &&
           std::find(options.begin(), options.end(), upper(token.text)) != options.end();
}

// Standard resource types this compiler does not build yet: an explicit error rather than an
// embedded file of the wrong format.
bool isUnsupportedType(const Token& token) {
    static constexpr std::array<std::string_view, 8> types = {
        "CURSOR", "MENUEX", "ACCELERATORS", "VERSIONINFO", "FONT", "MESSAGETABLE", "HTML", "TOOLBAR"};
    return token.kind == TokenKind::Identifier &&
           std::find(types.begin(), types.end(), upper(token.text)) != types.end();
}

// Readable form of a key for error messages.
std::string keyText(const ResourceKey& key) {
    return key.isName() ? platform::toUtf8(key.name) : std::to_string(key.id);
}

// The low byte comes first: 'A' (0x0041) becomes 41 00. No length or terminator is added, so an
// empty string gives no bytes.
std::vector<std::uint8_t> utf16Bytes(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

} // namespace

// m_preprocessor is initialised from m_script, so m_script has to be declared before it in the
// class.
ScriptCompiler::ScriptCompiler(std::filesystem::path script)
    : m_script(std::move(script)), m_preprocessor(m_script.parent_path()) {}

std::vector<Resource> ScriptCompiler::compile() {
    // Starting afresh lets compile() run again without the resources and macros of an earlier run.
    // The platform headers are learned before source delivers its first token, because an #if at
    // the top may already need their constants.
    m_resources.clear();
    m_preprocessor = Preprocessor(m_script.parent_path());
    m_preprocessor.addPlatformHeaders(RC_PLATFORM_HEADERS);
    PreprocessedScript source(m_preprocessor, m_script);
    while (true) {
        Token token = source.next();
        if (token.kind == TokenKind::End) {
            return std::move(m_resources);
        }
        if (isWord(token, "STRINGTABLE")) {
            compileStringTable(source);
        } else if (isWord(token, "LANGUAGE")) {
            // One language per module: the statement is accepted and its ids checked, nothing more.
            expression(source, source.next());
            if (isPunctuation(source.peek(), ',')) {
                source.next();
            }
            expression(source, source.next());
        } else if (token.kind == TokenKind::Identifier || token.kind == TokenKind::Number ||
                   token.kind == TokenKind::String || isPunctuation(token, '(')) {
            // A word, number, string or opening parenthesis can start a resource name; the
            // parenthesis allows an id such as (100 + 1).
            compileFileResource(source, token);
        } else {
            source.fail(token.line, "unexpected " + describe(token));
        }
    }
}

// Each string becomes a resource of its own, with the string's id as its name. Options between
// STRINGTABLE and BEGIN are parsed, so their expressions must be valid, but nothing of them is
// kept. A table without entries adds nothing.
void ScriptCompiler::compileStringTable(TokenStream& source) {
    while (true) {
        Token token = source.next();
        if (isBegin(token)) {
            break;
        }
        if (isMemoryOption(token)) {
            continue;
        }
        if (isWord(token, "LANGUAGE")) {
            expression(source, source.next());
            if (isPunctuation(source.peek(), ',')) {
                source.next();
            }
            expression(source, source.next());
            continue;
        }
        if (isWord(token, "CHARACTERISTICS") || isWord(token, "VERSION")) {
            expression(source, source.next());
            continue;
        }
        if (token.kind == TokenKind::Identifier) {
            source.fail(token.line, "unknown keyword '" + token.text + "'");
        }
        source.fail(token.line, "expected BEGIN after STRINGTABLE, found " + describe(token));
    }
    while (true) {
        Token token = source.next();
        if (isEnd(token)) {
            return;
        }
        if (token.kind == TokenKind::End) {
            source.fail(token.line, "STRINGTABLE without END");
        }
        // The id expression ends at the first token that is no operator, which is what allows the
        // comma to be missing: 100 + 1 "Text" gives string 101.
        std::uint16_t id = resourceId(source, token);
        if (isPunctuation(source.peek(), ',')) {
            source.next();
        }
        Token text = source.next();
        if (text.kind != TokenKind::String) {
            source.fail(text.line,
                        "expected the text of string " + std::to_string(id) + ", found " + describe(text));
        }
        // The line of the id is passed on, so a duplicate is reported at its entry and not at the
        // start of the table.
        addResource(source, token.line,
                    Resource{ResourceKey{resource_format::kTypeString, {}}, ResourceKey{id, {}},
                             utf16Bytes(text.string)});
    }
}

// Handles lines of the form NAME TYPE [options] "file" and passes on the types that have a grammar
// of their own. first is the name's token, already taken from the stream.
void ScriptCompiler::compileFileResource(TokenStream& source, const Token& first) {
    // A misspelt statement looks like a resource name at first. The checks below use this to blame
    // the first word once the rest of the line does not fit a resource.
    auto unknownKeyword = [&] { source.fail(first.line, "unknown keyword '" + first.text + "'"); };
    const Token& afterName = source.peek();
    bool firstIsWord = first.kind == TokenKind::Identifier;
    // A word without a #define, followed by something that cannot be a type, is taken for a wrong
    // keyword: STRINGTABEL BEGIN names STRINGTABEL instead of asking for a type. afterName refers
    // to the peeked token, so it has to be used before another token is read.
    if (firstIsWord && !m_preprocessor.isDefined(first.text) &&
        (afterName.kind == TokenKind::End || afterName.kind == TokenKind::Punctuation || isBegin(afterName) ||
         isEnd(afterName))) {
        unknownKeyword();
    }
    // Comes before the type is read, because an id may be an expression of several tokens.
    ResourceKey name = resourceKey(source, first);

    Token typeToken = source.next();
    ResourceKey type;
    if (isWord(typeToken, "RCDATA")) {
        type.id = resource_format::kTypeRcData;
    } else if (isWord(typeToken, "ICON") || isWord(typeToken, "BITMAP")) {
        compileImage(source, first, std::move(name), typeToken);
        return;
    } else if (isWord(typeToken, "MENU")) {
        compileMenu(source, first, std::move(name));
        return;
    } else if (isWord(typeToken, "DIALOG") || isWord(typeToken, "DIALOGEX")) {
        compileDialog(source, first, std::move(name), isWord(typeToken, "DIALOGEX"));
        return;
    } else if (isUnsupportedType(typeToken)) {
        source.fail(typeToken.line, "resource type " + upper(typeToken.text) + " is not supported yet");
    } else if (typeToken.kind == TokenKind::Identifier || typeToken.kind == TokenKind::Number ||
               typeToken.kind == TokenKind::String) {
        // A type of the script's own, given as a word, number or string. Its file is embedded
        // unchanged, as for RCDATA.
        type = resourceKey(source, typeToken);
    } else if (firstIsWord) {
        unknownKeyword();
    } else {
        source.fail(typeToken.line, "expected a resource type, found " + describe(typeToken));
    }

    Token file = source.next();
    while (isMemoryOption(file)) {
        file = source.next();
    }
    if (isBegin(file)) {
        source.fail(file.line, "resource data written inline is not supported yet; give a file name");
    }
    if (file.kind != TokenKind::String) {
        // With a word as the name, a line that lacks its file name is reported as an unknown
        // keyword. With a numeric id or a quoted name in first place, the message points at the
        // missing file name or keyword accordingly.
        if (firstIsWord && name.isName()) {
            unknownKeyword();
        }
        source.fail(file.line, "expected a file name, found " + describe(file));
    }
    std::string relative = platform::toUtf8(file.string);
    // Slashes work as separators on hosts where a backslash is an ordinary character. The path is
    // taken from the script's folder; resource lines cannot come from a header, since headers may
    // hold only directives.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // readFile also records the file as a dependency, and it reports a file that does not open at
    // the line of its name.
    std::string bytes = m_preprocessor.readFile(m_script.parent_path() / relative, &source, file.line);
    addResource(source, first.line,
                Resource{type, name, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
}

// Negative values arrive wrapped, so -1 is 4294967295 here and is refused like other values above
// 65535. 0 is accepted.
std::uint16_t ScriptCompiler::resourceId(TokenStream& tokens, const Token& first) {
    std::uint32_t value = expression(tokens, first);
    if (value > 0xFFFF) {
        tokens.fail(first.line, "id " + std::to_string(value) + " is out of range (0 to 65535)");
    }
    return static_cast<std::uint16_t>(value);
}

ResourceKey ScriptCompiler::resourceKey(TokenStream& tokens, const Token& first) {
    // The platform's compiler makes a word that is not #defined a name, in capitals; names
    // compare without regard to case anyway.
    if (first.kind == TokenKind::Identifier && !m_preprocessor.isDefined(first.text)) {
        // isDefined knows the script's macros alone, so a word that just a platform header
        // defines, such as IDOK, becomes the name "IDOK" and not its number.
        return ResourceKey{0, platform::fromUtf8(upper(first.text))};
    }
    if (first.kind == TokenKind::String) {
        if (first.string.empty() || first.string.size() > 0xFFFF) {
            tokens.fail(first.line, "a resource name must not be empty");
        }
        // A quoted name stays a name even when it consists of digits: "12" and 12 are different
        // keys.
        return ResourceKey{0, upper(first.string)};
    }
    // What remains is an id: a number, a #defined word or a parenthesised expression.
    return ResourceKey{resourceId(tokens, first), {}};
}

// Refuses a second resource with the same type and name. The comparison is exact, and ignores the
// case of ASCII letters only because resourceKey has put names in capitals. The search runs over
// all resources so far, so the cost grows with the square of their number.
void ScriptCompiler::addResource(TokenStream& tokens, int line, Resource resource) {
    for (const Resource& existing : m_resources) {
        if (existing.type == resource.type && existing.name == resource.name) {
            if (resource.type == ResourceKey{resource_format::kTypeString, {}}) {
                tokens.fail(line, "duplicate string id " + std::to_string(resource.name.id));
            }
            tokens.fail(line, "duplicate resource " + keyText(resource.name) + " of type " +
                                  keyText(resource.type));
        }
    }
    m_resources.push_back(std::move(resource));
}

// ICON and BITMAP: a picture drawn as text (pixel_art.h).
void ScriptCompiler::compileImage(TokenStream& source, const Token& first, ResourceKey name,
                                  const Token& type) {
    bool icon = isWord(type, "ICON");
    Token file = source.next();
    while (isMemoryOption(file)) {
        file = source.next();
    }
    if (file.kind != TokenKind::String) {
        source.fail(file.line, "expected the file name of the " + std::string(icon ? "icon" : "bitmap") +
                                   ", found " + describe(file));
    }
    std::string relative = platform::toUtf8(file.string);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::filesystem::path path = m_script.parent_path() / relative;
    std::string text = m_preprocessor.readFile(path, &source, file.line);
    // Faults in the drawing are reported with the picture's own path and line, not with those of
    // the script.
    std::vector<PixelImage> images = parsePixelArt(path.string(), text);
    std::vector<std::uint8_t> data;
    if (icon) {
        // All sizes of an icon go into one resource.
        data = iconResource(images);
    } else {
        if (images.size() != 1) {
            // images[1] exists because parsePixelArt does not return an empty list, so a count
            // other than 1 means at least 2. The line reported is that of the first surplus image.
            throw CompileError(path.string(), images[1].line, "a bitmap holds one image");
        }
        // bitmapResource writes no mask, so a transparent pixel would come out as colour 0, which
        // is black.
        if (images[0].hasTransparency()) {
            throw CompileError(path.string(), images[0].line,
                               "a bitmap has no transparent pixels; draw them in a key colour instead");
        }
        data = bitmapResource(images[0]);
    }
    ResourceKey typeKey{icon ? resource_format::kTypeGroupIcon : resource_format::kTypeBitmap, {}};
    addResource(source, first.line, Resource{typeKey, std::move(name), std::move(data)});
}

// An item of a menu while the menu is being read. A popup holds its items in children and keeps id
// 0; a separator has nothing but its flag. The tree is completed before it is written, because the
// number of children precedes the children in the data.
struct ScriptCompiler::MenuNode {
    std::uint32_t flags = 0;
    std::uint32_t id = 0;
    std::u16string text;
    std::vector<MenuNode> children;
};

namespace {

// MF_ values as the menu resource stores them.
constexpr std::uint32_t kMenuGrayed = 0x0001;
constexpr std::uint32_t kMenuDisabled = 0x0002;
constexpr std::uint32_t kMenuChecked = 0x0008;
constexpr std::uint32_t kMenuPopup = 0x0010;
constexpr std::uint32_t kMenuSeparator = 0x0800;

// Declared ahead because compileMenu calls it before its definition further down.
void writeMenuItems(ByteWriter& out, const std::vector<ScriptCompiler::MenuNode>& items);

} // namespace

// Reads the whole tree first, then writes the two header sizes, the number of top-level items and
// the items. A menu without items is accepted and gets a count of 0.
void ScriptCompiler::compileMenu(TokenStream& source, const Token& first, ResourceKey name) {
    Token begin = source.next();
    while (isMemoryOption(begin)) {
        begin = source.next();
    }
    if (!isBegin(begin)) {
        source.fail(begin.line, "expected BEGIN after MENU, found " + describe(begin));
    }
    std::vector<MenuNode> items;
    compileMenuItems(source, items, 0);
    ByteWriter out;
    out.u16(resource_format::kMenuHeaderSize);
    out.u16(resource_format::kMenuItemHeaderSize);
    out.u32(static_cast<std::uint32_t>(items.size()));
    writeMenuItems(out, items);
    addResource(source, first.line,
                Resource{ResourceKey{resource_format::kTypeMenu, {}}, std::move(name), out.take()});
}

// Reads items up to and including the END of this level, with one call per level of nesting. depth
// is 0 for the menu itself.
void ScriptCompiler::compileMenuItems(TokenStream& source, std::vector<MenuNode>& items, int depth) {
    // Tested before this level reads anything, which bounds the recursion here and later in
    // writeMenuItems.
    if (depth >= static_cast<int>(resource_format::kMaxMenuDepth)) {
        source.fail(source.peek().line, "menus nested too deeply");
    }
    // Collects options in whatever order, with or without commas. It peeks, so the first token
    // that is no option, such as the next MENUITEM or the popup's BEGIN, stays for the caller.
    // GRAYED, CHECKED gives 0x0001 | 0x0008 = 0x0009.
    auto options = [&](MenuNode& node) {
        while (true) {
            const Token& next = source.peek();
            if (isPunctuation(next, ',')) {
                source.next();
                continue;
            }
            if (isWord(next, "GRAYED")) {
                node.flags |= kMenuGrayed;
            } else if (isWord(next, "INACTIVE")) {
                node.flags |= kMenuDisabled;
            } else if (isWord(next, "CHECKED")) {
                node.flags |= kMenuChecked;
            } else if (isWord(next, "MENUBREAK") || isWord(next, "MENUBARBREAK") || isWord(next, "HELP")) {
                source.fail(next.line, "menu option " + upper(next.text) + " is not supported");
            } else {
                return;
            }
            source.next();
        }
    };
    while (true) {
        Token token = source.next();
        if (isEnd(token)) {
            return;
        }
        if (token.kind == TokenKind::End) {
            source.fail(token.line, "MENU without END");
        }
        MenuNode node;
        if (isWord(token, "MENUITEM")) {
            // SEPARATOR stands in place of the text and takes neither an id nor options.
            if (isWord(source.peek(), "SEPARATOR")) {
                source.next();
                node.flags = kMenuSeparator;
            } else {
                Token text = source.next();
                if (text.kind != TokenKind::String) {
                    source.fail(text.line, "expected the text of the menu item, found " + describe(text));
                }
                node.text = text.string;
                expectComma(source, "the menu item's id");
                // The expression stops at the comma before the options, which options() then
                // skips.
                node.id = expression(source, source.next());
                options(node);
            }
        } else if (isWord(token, "POPUP")) {
            Token text = source.next();
            if (text.kind != TokenKind::String) {
                source.fail(text.line, "expected the text of the popup, found " + describe(text));
            }
            node.text = text.string;
            // Has to come before options(), which adds bits to the flags; assigned afterwards it
            // would erase them.
            node.flags = kMenuPopup;
            options(node);
            Token begin = source.next();
            if (!isBegin(begin)) {
                source.fail(begin.line, "expected BEGIN after POPUP, found " + describe(begin));
            }
            // The nested call consumes the popup's END, so the next END this loop sees closes its
            // own level.
            compileMenuItems(source, node.children, depth + 1);
        } else if (token.kind == TokenKind::Identifier) {
            source.fail(token.line, "unknown menu statement '" + token.text + "'");
        } else {
            source.fail(token.line, "expected MENUITEM, POPUP or END, found " + describe(token));
        }
        items.push_back(std::move(node));
    }
}

namespace {

// Writes the tree depth first: the children follow directly after their popup, and its next
// sibling comes after all of them. The fixed part of a record is 4 + 4 + 2 + 2 = 12 bytes. A popup
// "File" with one entry gives flags 0x0010, id 0, one child, length 4 and the text, then the
// record of the entry.
void writeMenuItems(ByteWriter& out, const std::vector<ScriptCompiler::MenuNode>& items) {
    for (const auto& item : items) {
        out.u32(item.flags);
        out.u32(item.id);
        out.u16(static_cast<std::uint16_t>(item.children.size()));
        // The length counts UTF-16 units, so a character stored as a surrogate pair counts as two.
        out.u16(static_cast<std::uint16_t>(item.text.size()));
        out.units(item.text);
        writeMenuItems(out, item.children);
    }
}

// Style bits that the control statements imply, as the platform's compiler gives them.
constexpr std::uint32_t kChildVisible = 0x50000000;  // WS_CHILD | WS_VISIBLE
constexpr std::uint32_t kGroup = 0x00020000;         // WS_GROUP
constexpr std::uint32_t kTabStop = 0x00010000;       // WS_TABSTOP
constexpr std::uint32_t kBorder = 0x00800000;        // WS_BORDER
constexpr std::uint32_t kCaption = 0x00C00000;       // WS_CAPTION
constexpr std::uint32_t kDialogDefault = 0x80880000; // WS_POPUP | WS_BORDER | WS_SYSMENU
constexpr std::uint32_t kSetFont = 0x00000040;       // DS_SETFONT

// How one of the short control statements is read. style holds what the keyword adds to
// kChildVisible, and hasText tells whether a quoted text and a comma come before the id.
struct ControlKind {
    std::string_view keyword;
    std::u16string_view className;
    std::uint32_t style;
    bool hasText;
};

// The small number selects the variant within the window class, and the named bits are general
// window styles. DEFPUSHBUTTON, for example, ends up as 0x50000000 | 0x00010000 | 0x01 =
// 0x50010001.
constexpr ControlKind kControlKinds[] = {
    {"LTEXT", u"Static", 0x00 | kGroup, true},
    {"RTEXT", u"Static", 0x02 | kGroup, true},
    {"CTEXT", u"Static", 0x01 | kGroup, true},
    {"PUSHBUTTON", u"Button", 0x00 | kTabStop, true},
    {"DEFPUSHBUTTON", u"Button", 0x01 | kTabStop, true},
    {"CHECKBOX", u"Button", 0x02 | kTabStop, true},
    {"AUTOCHECKBOX", u"Button", 0x03 | kTabStop, true},
    {"RADIOBUTTON", u"Button", 0x04, true},
    {"AUTORADIOBUTTON", u"Button", 0x09, true},
    {"GROUPBOX", u"Button", 0x07, true},
    {"EDITTEXT", u"Edit", 0x00 | kBorder | kTabStop, false},
    {"LISTBOX", u"ListBox", 0x01 | kBorder, false},
    {"COMBOBOX", u"ComboBox", 0x01 | kTabStop, false},
};

// The class words CONTROL accepts besides a class name in quotes.
std::optional<std::u16string> predefinedClass(const Token& token) {
    // The left column has to be in capitals for isWord; the right one is the spelling that goes
    // into the template. A word that is not listed, or a quoted string, gives nothing, and the
    // caller reports it.
    static constexpr std::pair<std::string_view, std::u16string_view> classes[] = {
        {"BUTTON", u"Button"},   {"EDIT", u"Edit"},         {"STATIC", u"Static"},
        {"LISTBOX", u"ListBox"}, {"COMBOBOX", u"ComboBox"}, {"SCROLLBAR", u"ScrollBar"}};
    for (const auto& [word, name] : classes) {
        if (isWord(token, word)) {
            return std::u16string(name);
        }
    }
    return std::nullopt;
}

} // namespace

// what describes the part after the comma and serves the error message alone.
void ScriptCompiler::expectComma(TokenStream& tokens, const std::string& what) {
    Token comma = tokens.next();
    if (!isPunctuation(comma, ',')) {
        tokens.fail(comma.line, "expected ',' before " + what + ", found " + describe(comma));
    }
}

// For optional parts: tells whether another part follows, and leaves the token unread if it is not
// a comma.
bool ScriptCompiler::skipComma(TokenStream& tokens) {
    if (isPunctuation(tokens.peek(), ',')) {
        tokens.next();
        return true;
    }
    return false;
}

// The cast gives wrapped values their sign back: -5 is evaluated as 0xFFFFFFFB and becomes -5
// again. The range is checked before the narrowing to 16 bits, which would otherwise change the
// number unnoticed.
std::int16_t ScriptCompiler::coordinate(TokenStream& tokens) {
    Token first = tokens.next();
    auto value = static_cast<std::int32_t>(expression(tokens, first));
    if (value < -32768 || value > 32767) {
        tokens.fail(first.line, "coordinate " + std::to_string(value) + " is out of range");
    }
    return static_cast<std::int16_t>(value);
}

// Applies the terms to value from left to right: a plain term sets its bits, NOT clears them, and
// + acts like |. Starting from 0x50010000, NOT WS_VISIBLE clears 0x10000000 and leaves 0x40010000.
// Order counts, since a bit that is cleared and then named again ends up set.
std::uint32_t ScriptCompiler::styleExpression(TokenStream& tokens, std::uint32_t value) {
    bool first = true;
    while (true) {
        if (!first) {
            const Token& op = tokens.peek();
            if (!isPunctuation(op, '|') && !isPunctuation(op, '+')) {
                return value;
            }
            tokens.next();
        }
        first = false;
        // Terms are read with primary() because expression() would take the following | itself and
        // then look up NOT as a macro name.
        Token term = tokens.next();
        if (isWord(term, "NOT")) {
            value &= ~primary(tokens, tokens.next());
        } else {
            value |= primary(tokens, term);
        }
    }
}

// Gathers the position, the statements before BEGIN and the controls up to END in a
// DialogTemplate, then settles the style and has the template written. extended is true for
// DIALOGEX, which permits help ids on the dialog and its controls.
void ScriptCompiler::compileDialog(TokenStream& source, const Token& first, ResourceKey name, bool extended) {
    Token token = source.next();
    while (isMemoryOption(token)) {
        token = source.next();
    }
    platform::resources::DialogTemplate dialog;
    dialog.extended = extended;
    {
        // The loop over memory options has already taken the first token of x. coordinate() reads
        // its own first token, so its range check is repeated here.
        auto value = static_cast<std::int32_t>(expression(source, token));
        if (value < -32768 || value > 32767) {
            source.fail(token.line, "coordinate " + std::to_string(value) + " is out of range");
        }
        dialog.rect.x = value;
    }
    // The pointers stand in the order of the script: y, width, height.
    for (int* side : {&dialog.rect.y, &dialog.rect.cx, &dialog.rect.cy}) {
        expectComma(source, "the dialog's position and size");
        *side = coordinate(source);
    }
    if (extended && skipComma(source)) {
        expression(source, source.next()); // the help id: no help on this platform
    }

    // Optional values tell a missing statement from an empty one: STYLE 0 replaces the default
    // style, and CAPTION "" still gives the dialog a caption bar. When a statement is repeated,
    // the last one counts.
    std::optional<std::uint32_t> style;
    std::optional<std::u16string> caption;
    while (true) {
        token = source.next();
        if (isBegin(token)) {
            break;
        }
        if (isWord(token, "STYLE")) {
            style = styleExpression(source, 0);
        } else if (isWord(token, "EXSTYLE")) {
            dialog.exStyle = styleExpression(source, 0);
        } else if (isWord(token, "CAPTION")) {
            Token text = source.next();
            if (text.kind != TokenKind::String) {
                source.fail(text.line, "expected the caption in quotes, found " + describe(text));
            }
            caption = text.string;
        } else if (isWord(token, "FONT")) {
            Token size = source.next();
            std::uint32_t points = expression(source, size);
            // 0 is refused because a fontSize of 0 stands for a dialog without a FONT statement
            // when the style is settled below.
            if (points == 0 || points > 0x7FFF) {
                source.fail(size.line, "font size " + std::to_string(points) + " is out of range");
            }
            dialog.fontSize = static_cast<int>(points);
            expectComma(source, "the font's face");
            Token face = source.next();
            if (face.kind != TokenKind::String || face.string.empty()) {
                source.fail(face.line, "expected the font's face name in quotes, found " + describe(face));
            }
            dialog.fontFace = face.string;
            // Weight, italic and character set can be left off from the right, as each is looked
            // for only after the one before it. They are accepted in DIALOG as well as in
            // DIALOGEX.
            if (skipComma(source)) {
                dialog.fontWeight = static_cast<std::uint16_t>(expression(source, source.next()));
                if (skipComma(source)) {
                    dialog.fontItalic = expression(source, source.next()) != 0;
                    if (skipComma(source)) {
                        expression(source, source.next()); // character set: the face decides
                    }
                }
            }
        } else if (isWord(token, "CLASS")) {
            Token value = source.next();
            if (value.kind != TokenKind::String || value.string.empty()) {
                source.fail(value.line, "expected the class name in quotes, found " + describe(value));
            }
            dialog.className = value.string;
        } else if (isWord(token, "MENU")) {
            ResourceKey menu = resourceKey(source, source.next());
            // One text field carries both kinds of reference: a menu with the id 101 is stored as
            // "#101".
            dialog.menuName = menu.isName() ? menu.name : u"#" + platform::fromUtf8(std::to_string(menu.id));
        } else if (isWord(token, "LANGUAGE")) {
            expression(source, source.next());
            // The comma is required here, while the LANGUAGE statements outside dialogs accept its
            // absence.
            expectComma(source, "the sublanguage");
            expression(source, source.next());
        } else if (isWord(token, "CHARACTERISTICS") || isWord(token, "VERSION")) {
            expression(source, source.next());
        } else if (token.kind == TokenKind::Identifier) {
            source.fail(token.line, "unknown dialog statement '" + token.text + "'");
        } else {
            source.fail(token.line, "expected BEGIN after the dialog's statements, found " + describe(token));
        }
    }

    while (true) {
        token = source.next();
        if (isEnd(token)) {
            break;
        }
        if (token.kind == TokenKind::End) {
            source.fail(token.line, "DIALOG without END");
        }
        dialog.controls.push_back(compileControl(source, token, extended));
        // Keeps the number of controls within 16 bits.
        if (dialog.controls.size() > 0xFFFF) {
            source.fail(token.line, "too many controls");
        }
    }

    // Settled after all statements have been read, so their order makes no difference. Without
    // STYLE, a dialog with a caption and a font gets 0x80880000 | 0x00C00000 | 0x00000040 =
    // 0x80C80040. A given STYLE replaces the default, but the caption and font bits are still
    // added to it.
    dialog.style = style.value_or(kDialogDefault);
    if (caption) {
        dialog.style |= kCaption;
    }
    if (dialog.fontSize != 0) {
        dialog.style |= kSetFont;
    }
    dialog.caption = caption.value_or(u"");
    auto data = platform::resources::writeDialogTemplate(dialog);
    if (!data) {
        source.fail(first.line, "the dialog does not fit a template (a text longer than 65535 characters)");
    }
    // A duplicate name is reported at the dialog's first line, after the whole dialog has been
    // parsed.
    addResource(source, first.line,
                Resource{ResourceKey{resource_format::kTypeDialog, {}}, std::move(name), std::move(*data)});
}

// Parses one control statement whose keyword has been read. There are three grammars: CONTROL,
// with class and style ahead of the rectangle; ICON, where the size may be missing; and the
// keywords of kControlKinds. The lambdas read the parts these have in common and fill in control
// directly.
platform::resources::DialogControlTemplate
ScriptCompiler::compileControl(TokenStream& source, const Token& keyword, bool extended) {
    platform::resources::DialogControlTemplate control;
    // Accepts a quoted text, a name or an id. A word without a #define is stored as text in
    // capitals, while a number such as 101 goes to textResourceId and leaves the text unset.
    auto controlText = [&](const Token& text) {
        if (text.kind == TokenKind::String) {
            control.text = text.string;
        } else {
            ResourceKey key = resourceKey(source, text);
            if (key.isName()) {
                control.text = key.name;
            } else {
                control.textResourceId = key.id;
            }
        }
    };
    // Returns false when the statement ends after y, in which case width and height are not
    // assigned. With sizeOptional false both are required and the result is true.
    auto rect = [&](bool sizeOptional) {
        control.rect.x = coordinate(source);
        expectComma(source, "the control's y");
        control.rect.y = coordinate(source);
        if (sizeOptional && !isPunctuation(source.peek(), ',')) {
            return false;
        }
        expectComma(source, "the control's width");
        control.rect.cx = coordinate(source);
        expectComma(source, "the control's height");
        control.rect.cy = coordinate(source);
        return true;
    };
    // [, style [, exstyle [, help id]]] after the rectangle.
    auto trailing = [&](std::uint32_t defaults) {
        // Set first so that the defaults hold when no style follows. A given style starts from
        // them too, so it adds bits, and NOT is needed to remove one. The extended style has no
        // defaults and starts from 0.
        control.style = defaults;
        if (skipComma(source)) {
            control.style = styleExpression(source, defaults);
            if (skipComma(source)) {
                control.exStyle = styleExpression(source, 0);
                if (extended && skipComma(source)) {
                    expression(source, source.next());
                }
            }
        }
    };

    if (isWord(keyword, "CONTROL")) {
        controlText(source.next());
        expectComma(source, "the control's id");
        control.id = expression(source, source.next());
        expectComma(source, "the control's class");
        Token className = source.next();
        // An empty string falls through to predefinedClass, which matches words alone, and so ends
        // in the error below.
        if (className.kind == TokenKind::String && !className.string.empty()) {
            control.className = className.string;
        } else if (auto predefined = predefinedClass(className)) {
            control.className = *predefined;
        } else {
            source.fail(className.line, "expected a class name, found " + describe(className));
        }
        expectComma(source, "the control's style");
        // The style comes before the rectangle here, so trailing() does not fit and the remaining
        // optional parts are read separately. The control is a visible child window unless the
        // style takes that away with NOT.
        control.style = styleExpression(source, kChildVisible);
        expectComma(source, "the control's x");
        rect(false);
        if (skipComma(source)) {
            control.exStyle = styleExpression(source, 0);
            if (extended && skipComma(source)) {
                expression(source, source.next());
            }
        }
        return control;
    }
    if (isWord(keyword, "ICON")) {
        controlText(source.next());
        expectComma(source, "the control's id");
        control.id = expression(source, source.next());
        expectComma(source, "the control's x");
        control.className = u"Static";
        control.style = kChildVisible | 0x03; // SS_ICON
        // A style is possible only after a size, because a comma behind y announces the width.
        if (rect(true)) {
            trailing(control.style);
        }
        return control;
    }
    // Keywords are compared as whole words, so the order of the table does not matter.
    for (const ControlKind& kind : kControlKinds) {
        if (!isWord(keyword, kind.keyword)) {
            continue;
        }
        control.className = std::u16string(kind.className);
        if (kind.hasText) {
            Token text = source.next();
            if (text.kind != TokenKind::String) {
                source.fail(text.line, "expected the text of the " + upper(keyword.text) +
                                           " in quotes, found " + describe(text));
            }
            control.text = text.string;
            expectComma(source, "the control's id");
        }
        // For a kind without text the id follows the keyword directly, with no comma in front.
        control.id = expression(source, source.next());
        expectComma(source, "the control's x");
        rect(false);
        // EDITTEXT starts from 0x50000000 | 0x00800000 | 0x00010000 = 0x50810000; with NOT
        // WS_BORDER as its style it becomes 0x50010000.
        trailing(kChildVisible | kind.style);
        return control;
    }
    // A word that matched no keyword gets a message of its own; a number, string or stray sign is
    // reported as a missing statement.
    if (keyword.kind == TokenKind::Identifier) {
        source.fail(keyword.line, "unknown control statement '" + keyword.text + "'");
    }
    source.fail(keyword.line, "expected a control statement or END, found " + describe(keyword));
}

} // namespace rc
