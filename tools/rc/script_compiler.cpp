#include "script_compiler.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "byte_writer.h"
#include "pixel_art.h"
#include "platform/host/utf.h"
#include "platform_constants.h"
#include "resources/resource_format.h"

namespace rc {

namespace {

constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxMacroDepth = 32;

std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::u16string upper(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return text;
}

bool isWord(const Token& token, std::string_view word) {
    return token.kind == TokenKind::Identifier && upper(token.text) == word;
}

bool isPunctuation(const Token& token, char c) {
    return token.kind == TokenKind::Punctuation && token.text.size() == 1 && token.text[0] == c;
}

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

std::string describe(const Token& token) {
    switch (token.kind) {
    case TokenKind::End:
        return "end of file";
    case TokenKind::String:
        return "\"" + platform::toUtf8(token.string) + "\"";
    default:
        return "'" + token.text + "'";
    }
}

std::string keyText(const ResourceKey& key) {
    return key.isName() ? platform::toUtf8(key.name) : std::to_string(key.id);
}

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

// The tokens of one script or header with its preprocessor directives carried out and the
// regions that #ifdef and its kin leave out skipped.
class ScriptCompiler::Source : public TokenStream {
  public:
    struct Condition {
        bool active;
        bool parentActive;
        bool seenElse;
        int line;
    };

    Source(ScriptCompiler& compiler, std::filesystem::path path, std::string text, bool isHeader, int depth)
        : m_compiler(compiler), m_path(std::move(path)), m_lexer(m_path.string(), std::move(text)),
          m_isHeader(isHeader), m_depth(depth) {}

    Token next() override {
        if (m_hasPeeked) {
            m_hasPeeked = false;
            return std::move(m_peeked);
        }
        return fetch();
    }

    const Token& peek() override {
        if (!m_hasPeeked) {
            m_peeked = fetch();
            m_hasPeeked = true;
        }
        return m_peeked;
    }

    const std::string& fileName() const override { return m_lexer.fileName(); }

    const std::filesystem::path& path() const { return m_path; }
    int depth() const { return m_depth; }
    bool active() const { return m_conditions.empty() || m_conditions.back().active; }
    std::vector<Condition>& conditions() { return m_conditions; }

  private:
    Token fetch() {
        while (true) {
            Token token = m_lexer.next();
            if (token.kind == TokenKind::Directive) {
                m_compiler.handleDirective(*this, token);
                continue;
            }
            if (token.kind == TokenKind::End) {
                if (!m_conditions.empty()) {
                    fail(m_conditions.back().line, "#if without #endif");
                }
                return token;
            }
            if (!active()) {
                continue;
            }
            if (m_isHeader) {
                fail(token.line,
                     "an included header may only hold preprocessor lines, found " + describe(token));
            }
            return token;
        }
    }

    ScriptCompiler& m_compiler;
    std::filesystem::path m_path;
    Lexer m_lexer;
    bool m_isHeader;
    int m_depth;
    std::vector<Condition> m_conditions;
    bool m_hasPeeked = false;
    Token m_peeked;
};

ScriptCompiler::ScriptCompiler(std::filesystem::path script) : m_script(std::move(script)) {}

std::vector<Resource> ScriptCompiler::compile() {
    m_resources.clear();
    m_macros.clear();
    m_dependencies.clear();
    compileFile(m_script, false, 0);
    return std::move(m_resources);
}

std::string ScriptCompiler::readFile(const std::filesystem::path& path, TokenStream* from, int line) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::string message = "cannot open file '" + path.string() + "'";
        if (from) {
            from->fail(line, message);
        }
        throw CompileError(path.string(), 0, message);
    }
    std::ostringstream text;
    text << in.rdbuf();
    m_dependencies.push_back(path);
    return text.str();
}

void ScriptCompiler::compileFile(const std::filesystem::path& path, bool isHeader, int depth) {
    Source source(*this, path, readFile(path, nullptr, 0), isHeader, depth);
    while (true) {
        Token token = source.next();
        if (token.kind == TokenKind::End) {
            return;
        }
        if (isWord(token, "STRINGTABLE")) {
            compileStringTable(source);
        } else if (isWord(token, "LANGUAGE")) {
            // One language per module: the statement is accepted and its ids checked, nothing more.
            expression(source, source.next(), 0);
            if (isPunctuation(source.peek(), ',')) {
                source.next();
            }
            expression(source, source.next(), 0);
        } else if (token.kind == TokenKind::Identifier || token.kind == TokenKind::Number ||
                   token.kind == TokenKind::String || isPunctuation(token, '(')) {
            compileFileResource(source, token);
        } else {
            source.fail(token.line, "unexpected " + describe(token));
        }
    }
}

void ScriptCompiler::handleDirective(Source& source, const Token& directive) {
    auto& conditions = source.conditions();
    const std::string& word = directive.text;
    Lexer arguments(source.path().string(), directive.arguments, directive.line);

    if (word == "ifdef" || word == "ifndef" || word == "if") {
        bool parentActive = source.active();
        bool value = false;
        if (word == "if") {
            value = parentActive && expression(arguments, arguments.next(), 0) != 0;
        } else {
            Token name = arguments.next();
            if (name.kind != TokenKind::Identifier) {
                source.fail(directive.line, "#" + word + " needs a name");
            }
            value = m_macros.contains(name.text) == (word == "ifdef");
        }
        conditions.push_back({parentActive && value, parentActive, false, directive.line});
        return;
    }
    if (word == "else") {
        if (conditions.empty() || conditions.back().seenElse) {
            source.fail(directive.line, "#else without #if");
        }
        auto& condition = conditions.back();
        condition.active = condition.parentActive && !condition.active;
        condition.seenElse = true;
        return;
    }
    if (word == "endif") {
        if (conditions.empty()) {
            source.fail(directive.line, "#endif without #if");
        }
        conditions.pop_back();
        return;
    }
    if (!source.active()) {
        return;
    }
    if (word == "define") {
        Token name = arguments.next();
        if (name.kind != TokenKind::Identifier) {
            source.fail(directive.line, "#define needs a name");
        }
        std::string rest = directive.arguments.substr(name.text.size());
        if (rest.starts_with("(")) {
            source.fail(directive.line, "macros with parameters are not supported");
        }
        auto first = rest.find_first_not_of(" \t");
        std::string value = first == std::string::npos ? std::string() : rest.substr(first);
        auto existing = m_macros.find(name.text);
        if (existing != m_macros.end() && existing->second.value != value) {
            source.fail(directive.line, name.text + " redefined (first defined at " + existing->second.file +
                                            ":" + std::to_string(existing->second.line) + ")");
        }
        m_macros[name.text] = Macro{value, source.path().string(), directive.line};
        return;
    }
    if (word == "undef") {
        m_macros.erase(arguments.next().text);
        return;
    }
    if (word == "include") {
        const std::string& target = directive.arguments;
        if (target.starts_with("<")) {
            // The platform's own headers: the names scripts use from them are known here already.
            return;
        }
        if (target.size() < 2 || !target.starts_with("\"") || target.find('"', 1) != target.size() - 1) {
            source.fail(directive.line, "#include needs a file name in quotes");
        }
        std::string file = target.substr(1, target.size() - 2);
        std::replace(file.begin(), file.end(), '\\', '/');
        if (source.depth() >= kMaxIncludeDepth) {
            source.fail(directive.line, "includes nested too deeply");
        }
        std::filesystem::path path = source.path().parent_path() / file;
        if (!std::filesystem::exists(path)) {
            std::filesystem::path besideScript = m_script.parent_path() / file;
            if (!std::filesystem::exists(besideScript)) {
                source.fail(directive.line, "cannot open include file '" + file + "'");
            }
            path = besideScript;
        }
        readFile(path, &source, directive.line); // fails here, at the #include, if unreadable
        m_dependencies.pop_back();
        compileFile(path, true, source.depth() + 1);
        return;
    }
    if (word == "pragma") {
        return;
    }
    if (word == "error") {
        source.fail(directive.line, "#error " + directive.arguments);
    }
    source.fail(directive.line, "unknown directive #" + word);
}

void ScriptCompiler::compileStringTable(Source& source) {
    while (true) {
        Token token = source.next();
        if (isBegin(token)) {
            break;
        }
        if (isMemoryOption(token)) {
            continue;
        }
        if (isWord(token, "LANGUAGE")) {
            expression(source, source.next(), 0);
            if (isPunctuation(source.peek(), ',')) {
                source.next();
            }
            expression(source, source.next(), 0);
            continue;
        }
        if (isWord(token, "CHARACTERISTICS") || isWord(token, "VERSION")) {
            expression(source, source.next(), 0);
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
        std::uint16_t id = resourceId(source, token);
        if (isPunctuation(source.peek(), ',')) {
            source.next();
        }
        Token text = source.next();
        if (text.kind != TokenKind::String) {
            source.fail(text.line,
                        "expected the text of string " + std::to_string(id) + ", found " + describe(text));
        }
        addResource(source, token.line,
                    Resource{ResourceKey{resource_format::kTypeString, {}}, ResourceKey{id, {}},
                             utf16Bytes(text.string)});
    }
}

void ScriptCompiler::compileFileResource(Source& source, const Token& first) {
    auto unknownKeyword = [&] { source.fail(first.line, "unknown keyword '" + first.text + "'"); };
    const Token& afterName = source.peek();
    bool firstIsWord = first.kind == TokenKind::Identifier;
    if (firstIsWord && !m_macros.contains(first.text) &&
        (afterName.kind == TokenKind::End || afterName.kind == TokenKind::Punctuation || isBegin(afterName) ||
         isEnd(afterName))) {
        unknownKeyword();
    }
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
        if (firstIsWord && name.isName()) {
            unknownKeyword();
        }
        source.fail(file.line, "expected a file name, found " + describe(file));
    }
    std::string relative = platform::toUtf8(file.string);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::string bytes = readFile(m_script.parent_path() / relative, &source, file.line);
    addResource(source, first.line,
                Resource{type, name, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
}

std::uint32_t ScriptCompiler::expression(TokenStream& tokens, const Token& first, int depth) {
    std::uint32_t value = primary(tokens, first, depth);
    while (true) {
        const Token& op = tokens.peek();
        if (!isPunctuation(op, '+') && !isPunctuation(op, '-') && !isPunctuation(op, '|')) {
            return value;
        }
        char c = op.text[0];
        tokens.next();
        std::uint32_t right = primary(tokens, tokens.next(), depth);
        value = c == '+' ? value + right : c == '-' ? value - right : value | right;
    }
}

std::uint32_t ScriptCompiler::primary(TokenStream& tokens, const Token& first, int depth) {
    if (first.kind == TokenKind::Number) {
        return first.number;
    }
    if (first.kind == TokenKind::Identifier) {
        return macroValue(tokens, first, depth);
    }
    if (isPunctuation(first, '(')) {
        std::uint32_t value = expression(tokens, tokens.next(), depth);
        Token close = tokens.next();
        if (!isPunctuation(close, ')')) {
            tokens.fail(close.line, "expected ')', found " + describe(close));
        }
        return value;
    }
    if (isPunctuation(first, '-')) {
        return 0u - primary(tokens, tokens.next(), depth);
    }
    if (isPunctuation(first, '~')) {
        return ~primary(tokens, tokens.next(), depth);
    }
    tokens.fail(first.line, "expected a number or a name, found " + describe(first));
}

std::uint32_t ScriptCompiler::macroValue(TokenStream& tokens, const Token& name, int depth) {
    auto found = m_macros.find(name.text);
    if (found == m_macros.end()) {
        if (auto constant = platformConstant(name.text)) {
            return *constant;
        }
        tokens.fail(name.line, "undefined name '" + name.text + "'");
    }
    if (depth >= kMaxMacroDepth) {
        tokens.fail(name.line, "'" + name.text + "' is defined in terms of itself");
    }
    const Macro& macro = found->second;
    Lexer value(macro.file, macro.value, macro.line);
    Token first = value.next();
    if (first.kind == TokenKind::End) {
        tokens.fail(name.line, "'" + name.text + "' has no value");
    }
    std::uint32_t result = expression(value, first, depth + 1);
    if (value.peek().kind != TokenKind::End) {
        value.fail(macro.line, "the value of '" + name.text + "' is not a number");
    }
    return result;
}

std::uint16_t ScriptCompiler::resourceId(TokenStream& tokens, const Token& first) {
    std::uint32_t value = expression(tokens, first, 0);
    if (value > 0xFFFF) {
        tokens.fail(first.line, "id " + std::to_string(value) + " is out of range (0 to 65535)");
    }
    return static_cast<std::uint16_t>(value);
}

ResourceKey ScriptCompiler::resourceKey(TokenStream& tokens, const Token& first) {
    // The platform's compiler makes a word that is not #defined a name, in capitals; names
    // compare without regard to case anyway.
    if (first.kind == TokenKind::Identifier && !m_macros.contains(first.text)) {
        return ResourceKey{0, platform::fromUtf8(upper(first.text))};
    }
    if (first.kind == TokenKind::String) {
        if (first.string.empty() || first.string.size() > 0xFFFF) {
            tokens.fail(first.line, "a resource name must not be empty");
        }
        return ResourceKey{0, upper(first.string)};
    }
    return ResourceKey{resourceId(tokens, first), {}};
}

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
void ScriptCompiler::compileImage(Source& source, const Token& first, ResourceKey name, const Token& type) {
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
    std::string text = readFile(path, &source, file.line);
    std::vector<PixelImage> images = parsePixelArt(path.string(), text);
    std::vector<std::uint8_t> data;
    if (icon) {
        data = iconResource(images);
    } else {
        if (images.size() != 1) {
            throw CompileError(path.string(), images[1].line, "a bitmap holds one image");
        }
        if (images[0].hasTransparency()) {
            throw CompileError(path.string(), images[0].line,
                               "a bitmap has no transparent pixels; draw them in a key colour instead");
        }
        data = bitmapResource(images[0]);
    }
    ResourceKey typeKey{icon ? resource_format::kTypeGroupIcon : resource_format::kTypeBitmap, {}};
    addResource(source, first.line, Resource{typeKey, std::move(name), std::move(data)});
}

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

void writeMenuItems(ByteWriter& out, const std::vector<ScriptCompiler::MenuNode>& items);

} // namespace

void ScriptCompiler::compileMenu(Source& source, const Token& first, ResourceKey name) {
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

void ScriptCompiler::compileMenuItems(Source& source, std::vector<MenuNode>& items, int depth) {
    if (depth >= static_cast<int>(resource_format::kMaxMenuDepth)) {
        source.fail(source.peek().line, "menus nested too deeply");
    }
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
                node.id = expression(source, source.next(), 0);
                options(node);
            }
        } else if (isWord(token, "POPUP")) {
            Token text = source.next();
            if (text.kind != TokenKind::String) {
                source.fail(text.line, "expected the text of the popup, found " + describe(text));
            }
            node.text = text.string;
            node.flags = kMenuPopup;
            options(node);
            Token begin = source.next();
            if (!isBegin(begin)) {
                source.fail(begin.line, "expected BEGIN after POPUP, found " + describe(begin));
            }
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

void writeMenuItems(ByteWriter& out, const std::vector<ScriptCompiler::MenuNode>& items) {
    for (const auto& item : items) {
        out.u32(item.flags);
        out.u32(item.id);
        out.u16(static_cast<std::uint16_t>(item.children.size()));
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

struct ControlKind {
    std::string_view keyword;
    std::u16string_view className;
    std::uint32_t style;
    bool hasText;
};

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

struct ScriptCompiler::DialogControl {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t id = 0;
    bool textIsId = false;
    std::uint16_t textId = 0;
    std::u16string className;
    std::u16string text;
};

void ScriptCompiler::expectComma(TokenStream& tokens, const std::string& what) {
    Token comma = tokens.next();
    if (!isPunctuation(comma, ',')) {
        tokens.fail(comma.line, "expected ',' before " + what + ", found " + describe(comma));
    }
}

bool ScriptCompiler::skipComma(TokenStream& tokens) {
    if (isPunctuation(tokens.peek(), ',')) {
        tokens.next();
        return true;
    }
    return false;
}

std::int16_t ScriptCompiler::coordinate(TokenStream& tokens) {
    Token first = tokens.next();
    auto value = static_cast<std::int32_t>(expression(tokens, first, 0));
    if (value < -32768 || value > 32767) {
        tokens.fail(first.line, "coordinate " + std::to_string(value) + " is out of range");
    }
    return static_cast<std::int16_t>(value);
}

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
        Token term = tokens.next();
        if (isWord(term, "NOT")) {
            value &= ~primary(tokens, tokens.next(), 0);
        } else {
            value |= primary(tokens, term, 0);
        }
    }
}

void ScriptCompiler::compileDialog(Source& source, const Token& first, ResourceKey name, bool extended) {
    Token token = source.next();
    while (isMemoryOption(token)) {
        token = source.next();
    }
    std::int16_t rect[4];
    {
        auto value = static_cast<std::int32_t>(expression(source, token, 0));
        if (value < -32768 || value > 32767) {
            source.fail(token.line, "coordinate " + std::to_string(value) + " is out of range");
        }
        rect[0] = static_cast<std::int16_t>(value);
    }
    for (int i = 1; i < 4; ++i) {
        expectComma(source, "the dialog's position and size");
        rect[i] = coordinate(source);
    }
    if (extended && skipComma(source)) {
        expression(source, source.next(), 0); // the help id: no help on this platform
    }

    std::optional<std::uint32_t> style;
    std::uint32_t exStyle = 0;
    std::optional<std::u16string> caption;
    std::uint16_t fontSize = 0;
    std::uint16_t fontWeight = 0;
    std::uint16_t fontItalic = 0;
    std::u16string fontFace;
    std::u16string className;
    std::u16string menuName;
    while (true) {
        token = source.next();
        if (isBegin(token)) {
            break;
        }
        if (isWord(token, "STYLE")) {
            style = styleExpression(source, 0);
        } else if (isWord(token, "EXSTYLE")) {
            exStyle = styleExpression(source, 0);
        } else if (isWord(token, "CAPTION")) {
            Token text = source.next();
            if (text.kind != TokenKind::String) {
                source.fail(text.line, "expected the caption in quotes, found " + describe(text));
            }
            caption = text.string;
        } else if (isWord(token, "FONT")) {
            Token size = source.next();
            std::uint32_t points = expression(source, size, 0);
            if (points == 0 || points > 0x7FFF) {
                source.fail(size.line, "font size " + std::to_string(points) + " is out of range");
            }
            fontSize = static_cast<std::uint16_t>(points);
            expectComma(source, "the font's face");
            Token face = source.next();
            if (face.kind != TokenKind::String || face.string.empty()) {
                source.fail(face.line, "expected the font's face name in quotes, found " + describe(face));
            }
            fontFace = face.string;
            if (skipComma(source)) {
                fontWeight = static_cast<std::uint16_t>(expression(source, source.next(), 0));
                if (skipComma(source)) {
                    fontItalic = static_cast<std::uint16_t>(expression(source, source.next(), 0) != 0);
                    if (skipComma(source)) {
                        expression(source, source.next(), 0); // character set: the face decides
                    }
                }
            }
        } else if (isWord(token, "CLASS")) {
            Token value = source.next();
            if (value.kind != TokenKind::String || value.string.empty()) {
                source.fail(value.line, "expected the class name in quotes, found " + describe(value));
            }
            className = value.string;
        } else if (isWord(token, "MENU")) {
            ResourceKey menu = resourceKey(source, source.next());
            menuName = menu.isName() ? menu.name : u"#" + platform::fromUtf8(std::to_string(menu.id));
        } else if (isWord(token, "LANGUAGE")) {
            expression(source, source.next(), 0);
            expectComma(source, "the sublanguage");
            expression(source, source.next(), 0);
        } else if (isWord(token, "CHARACTERISTICS") || isWord(token, "VERSION")) {
            expression(source, source.next(), 0);
        } else if (token.kind == TokenKind::Identifier) {
            source.fail(token.line, "unknown dialog statement '" + token.text + "'");
        } else {
            source.fail(token.line, "expected BEGIN after the dialog's statements, found " + describe(token));
        }
    }

    std::vector<DialogControl> controls;
    while (true) {
        token = source.next();
        if (isEnd(token)) {
            break;
        }
        if (token.kind == TokenKind::End) {
            source.fail(token.line, "DIALOG without END");
        }
        controls.push_back(compileControl(source, token, extended));
        if (controls.size() > 0xFFFF) {
            source.fail(token.line, "too many controls");
        }
    }

    std::uint32_t finalStyle = style.value_or(kDialogDefault);
    if (caption) {
        finalStyle |= kCaption;
    }
    if (fontSize != 0) {
        finalStyle |= kSetFont;
    }
    ByteWriter out;
    out.u16(resource_format::kDialogHeaderSize);
    out.u16(resource_format::kDialogControlHeaderSize);
    out.u32(finalStyle);
    out.u32(exStyle);
    for (std::int16_t side : rect) {
        out.i16(side);
    }
    out.u16(fontSize);
    out.u16(static_cast<std::uint16_t>(controls.size()));
    out.u16(extended ? resource_format::kDialogFlagExtended : 0);
    out.u16(fontWeight);
    out.u16(fontItalic);
    out.u16(0);
    out.string(caption.value_or(u""));
    out.string(fontFace);
    out.string(className);
    out.string(menuName);
    for (const DialogControl& control : controls) {
        out.u32(control.style);
        out.u32(control.exStyle);
        out.i16(control.x);
        out.i16(control.y);
        out.i16(control.cx);
        out.i16(control.cy);
        out.u32(control.id);
        out.u16(control.textIsId ? resource_format::kControlFlagTextIsId : 0);
        out.u16(control.textId);
        out.string(control.className);
        out.string(control.text);
    }
    addResource(source, first.line,
                Resource{ResourceKey{resource_format::kTypeDialog, {}}, std::move(name), out.take()});
}

ScriptCompiler::DialogControl ScriptCompiler::compileControl(Source& source, const Token& keyword,
                                                             bool extended) {
    DialogControl control;
    auto controlText = [&](const Token& text) {
        if (text.kind == TokenKind::String) {
            control.text = text.string;
        } else {
            ResourceKey key = resourceKey(source, text);
            if (key.isName()) {
                control.text = key.name;
            } else {
                control.textIsId = true;
                control.textId = key.id;
            }
        }
    };
    auto rect = [&](bool sizeOptional) {
        control.x = coordinate(source);
        expectComma(source, "the control's y");
        control.y = coordinate(source);
        if (sizeOptional && !isPunctuation(source.peek(), ',')) {
            return false;
        }
        expectComma(source, "the control's width");
        control.cx = coordinate(source);
        expectComma(source, "the control's height");
        control.cy = coordinate(source);
        return true;
    };
    // [, style [, exstyle [, help id]]] after the rectangle.
    auto trailing = [&](std::uint32_t defaults) {
        control.style = defaults;
        if (skipComma(source)) {
            control.style = styleExpression(source, defaults);
            if (skipComma(source)) {
                control.exStyle = styleExpression(source, 0);
                if (extended && skipComma(source)) {
                    expression(source, source.next(), 0);
                }
            }
        }
    };

    if (isWord(keyword, "CONTROL")) {
        controlText(source.next());
        expectComma(source, "the control's id");
        control.id = expression(source, source.next(), 0);
        expectComma(source, "the control's class");
        Token className = source.next();
        if (className.kind == TokenKind::String && !className.string.empty()) {
            control.className = className.string;
        } else if (auto predefined = predefinedClass(className)) {
            control.className = *predefined;
        } else {
            source.fail(className.line, "expected a class name, found " + describe(className));
        }
        expectComma(source, "the control's style");
        control.style = styleExpression(source, kChildVisible);
        expectComma(source, "the control's x");
        rect(false);
        if (skipComma(source)) {
            control.exStyle = styleExpression(source, 0);
            if (extended && skipComma(source)) {
                expression(source, source.next(), 0);
            }
        }
        return control;
    }
    if (isWord(keyword, "ICON")) {
        controlText(source.next());
        expectComma(source, "the control's id");
        control.id = expression(source, source.next(), 0);
        expectComma(source, "the control's x");
        control.className = u"Static";
        control.style = kChildVisible | 0x03; // SS_ICON
        if (rect(true)) {
            trailing(control.style);
        }
        return control;
    }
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
        control.id = expression(source, source.next(), 0);
        expectComma(source, "the control's x");
        rect(false);
        trailing(kChildVisible | kind.style);
        return control;
    }
    if (keyword.kind == TokenKind::Identifier) {
        source.fail(keyword.line, "unknown control statement '" + keyword.text + "'");
    }
    source.fail(keyword.line, "expected a control statement or END, found " + describe(keyword));
}

} // namespace rc
