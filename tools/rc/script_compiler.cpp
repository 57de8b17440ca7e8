#include "script_compiler.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "platform/host/utf.h"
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
    static constexpr std::array<std::string_view, 13> types = {
        "ICON", "BITMAP", "CURSOR", "MENU", "MENUEX", "DIALOG", "DIALOGEX", "ACCELERATORS", "VERSIONINFO",
        "FONT", "MESSAGETABLE", "HTML", "TOOLBAR"};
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
                fail(token.line, "an included header may only hold preprocessor lines, found " + describe(token));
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
            source.fail(directive.line, name.text + " redefined (first defined at " + existing->second.file + ":" +
                                            std::to_string(existing->second.line) + ")");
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
            source.fail(text.line, "expected the text of string " + std::to_string(id) + ", found " + describe(text));
        }
        addResource(source, token.line,
                    Resource{ResourceKey{resource_format::kTypeString, {}}, ResourceKey{id, {}}, utf16Bytes(text.string)});
    }
}

void ScriptCompiler::compileFileResource(Source& source, const Token& first) {
    auto unknownKeyword = [&] {
        source.fail(first.line, "unknown keyword '" + first.text + "'");
    };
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
    addResource(source, first.line, Resource{type, name, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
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
            tokens.fail(line, "duplicate resource " + keyText(resource.name) + " of type " + keyText(resource.type));
        }
    }
    m_resources.push_back(std::move(resource));
}

} // namespace rc
