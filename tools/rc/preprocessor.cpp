/*
 * Evaluates the macros and expressions of resource scripts and carries out their directives, so
 * that the compiler sees plain tokens. Preprocessor keeps macro values as text and lexes them anew
 * at each use, recursing through expression, primary, macroValue and evaluate. PreprocessedScript
 * pulls tokens from a stack of open files, acts on directives as it meets them and passes on the
 * tokens of the script itself. It changes the macros and dependencies of the Preprocessor it
 * refers to, which must therefore outlive it. Platform headers have to be added before a script
 * uses their names.
 */
#include "preprocessor.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace rc {

namespace {

// Counts headers that are open at once, not files in total: the script and 16 nested headers are
// accepted, one level more fails. A header that includes itself without a guard ends here too.
constexpr int kMaxIncludeDepth = 16;
// A chain of macros that refer to one another may be 32 names long. Nothing else stops a macro
// that is defined through itself.
constexpr int kMaxMacroDepth = 32;

bool isPunctuation(const Token& token, char c) {
    return token.kind == TokenKind::Punctuation && token.text.size() == 1 && token.text[0] == c;
}

bool isNamePart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The object-like #defines of a C++ header as name, value and line. Continued lines are joined;
// macros with parameters and every line that is not a #define are passed over, since the rest of
// a header is C++ that a resource script never sees.
struct HeaderDefine {
    std::string name;
    std::string value;
    int line = 0;
};

// Conditions in the header are not evaluated, so the defines of both branches of an #if are
// returned, in file order.
std::vector<HeaderDefine> headerDefines(const std::string& text) {
    std::vector<HeaderDefine> defines;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        int first = ++number;
        // The stream test stops the joining once nothing is left to read. first keeps the line on
        // which the #define began, while number moves on.
        while (!line.empty() && line.back() == '\\' && in) {
            line.pop_back();
            std::string more;
            std::getline(in, more);
            ++number;
            line += more;
        }
        auto at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#') {
            continue;
        }
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 6, "define") != 0) {
            continue;
        }
        // A longer word such as #defined has no blank after its first six letters and is dropped.
        auto nameStart = line.find_first_not_of(" \t", at + 6);
        if (nameStart == std::string::npos || nameStart == at + 6) {
            continue;
        }
        auto nameEnd = nameStart;
        while (nameEnd < line.size() && isNamePart(line[nameEnd])) {
            ++nameEnd;
        }
        // A parenthesis touching the name marks parameters. After a blank it belongs to the value,
        // as in "#define A (1)".
        if (nameEnd == nameStart || (nameEnd < line.size() && line[nameEnd] == '(')) {
            continue;
        }
        std::string value = line.substr(nameEnd);
        defines.push_back({line.substr(nameStart, nameEnd - nameStart), value, first});
    }
    return defines;
}

} // namespace

Preprocessor::Preprocessor(std::filesystem::path scriptFolder) : m_scriptFolder(std::move(scriptFolder)) {}

void Preprocessor::addPlatformHeaders(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> headers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".h") {
            headers.push_back(entry.path());
        }
    }
    // A folder that cannot be opened gives an empty range and sets error, so it ends here just
    // like a folder without headers.
    if (error || headers.empty()) {
        throw CompileError(folder.string(), 0, "no platform headers in this folder");
    }
    // Directory order is unspecified. try_emplace keeps the first definition of a name, so sorting
    // makes the winner the same on each run.
    std::sort(headers.begin(), headers.end());
    for (const auto& header : headers) {
        for (auto& define : headerDefines(readFile(header, nullptr, 0))) {
            m_platformMacros.try_emplace(define.name,
                                         Macro{std::move(define.value), header.string(), define.line});
        }
    }
}

// Repeating a #define with the same text is accepted, and its recorded place becomes the later
// line. The comparison is textual, so 1 and 0x1 count as different. Platform macros are not
// consulted, which lets a script redefine one.
void Preprocessor::define(TokenStream& from, int line, const std::string& name, std::string value) {
    auto existing = m_macros.find(name);
    if (existing != m_macros.end() && existing->second.value != value) {
        from.fail(line, name + " redefined (first defined at " + existing->second.file + ":" +
                            std::to_string(existing->second.line) + ")");
    }
    m_macros[name] = Macro{std::move(value), from.fileName(), line};
}

// Binary mode keeps the bytes as they are, which matters because embedded resource data is read
// here as well as text. The path joins the dependencies only once the file has opened, and a file
// read twice is listed twice.
std::string Preprocessor::readFile(const std::filesystem::path& path, TokenStream* from, int line) {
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

// The caller has already taken the first token, and the token that ends the expression stays
// unread. The operators have equal rank and apply from left to right, unlike in C: 1 | 1 + 1 is (1
// | 1) + 1 = 2, not 3. Arithmetic wraps modulo 2^32.
std::uint32_t Preprocessor::expression(TokenStream& tokens, const Token& first, int depth) {
    std::uint32_t value = primary(tokens, first, depth);
    while (true) {
        const Token& op = tokens.peek();
        if (!isPunctuation(op, '+') && !isPunctuation(op, '-') && !isPunctuation(op, '|')) {
            return value;
        }
        // Copied before next(), because op refers to the stream's peeked token, which next() gives
        // away.
        char c = op.text[0];
        tokens.next();
        std::uint32_t right = primary(tokens, tokens.next(), depth);
        value = c == '+' ? value + right : c == '-' ? value - right : value | right;
    }
}

std::uint32_t Preprocessor::primary(TokenStream& tokens, const Token& first, int depth) {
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
        // Negative numbers are held wrapped: -1 is 0xFFFFFFFF, and a caller that needs the sign
        // casts back. The minus covers one primary, so -1 + 2 is 1.
        return 0u - primary(tokens, tokens.next(), depth);
    }
    if (isPunctuation(first, '~')) {
        return ~primary(tokens, tokens.next(), depth);
    }
    tokens.fail(first.line, "expected a number or a name, found " + describe(first));
}

std::uint32_t Preprocessor::macroValue(TokenStream& tokens, const Token& name, int depth) {
    if (depth >= kMaxMacroDepth) {
        tokens.fail(name.line, "'" + name.text + "' is defined in terms of itself");
    }
    // The script's table is searched first, so a #define hides a platform macro of the same name
    // and #undef uncovers it again.
    if (auto found = m_macros.find(name.text); found != m_macros.end()) {
        return evaluate(tokens, name, found->second, depth);
    }
    auto found = m_platformMacros.find(name.text);
    if (found == m_platformMacros.end()) {
        tokens.fail(name.line, "undefined name '" + name.text + "'");
    }
    // A platform header's macro may be C++ that is no number (a string, a cast): the fault is the
    // script's use of it, so it is named at the script's line.
    try {
        return evaluate(tokens, name, found->second, depth);
    } catch (const CompileError& error) {
        tokens.fail(name.line, "'" + name.text + "' of the platform's headers is not a number here (" +
                                   error.what() + ")");
    }
}

// Evaluates the macro as a unit instead of pasting its text: with A defined as 1 + 1, 4 - A is 2,
// where C would give 4. Names inside the value are looked up now, so they have the values current
// at the use, not at the #define. The lexer gets the macro's own file and line, so faults inside
// the value point there.
std::uint32_t Preprocessor::evaluate(TokenStream& tokens, const Token& name, const Macro& macro, int depth) {
    Lexer value(macro.file, macro.value, macro.line);
    Token first = value.next();
    // An empty macro satisfies #ifdef but cannot stand in an expression.
    if (first.kind == TokenKind::End) {
        tokens.fail(name.line, "'" + name.text + "' has no value");
    }
    std::uint32_t result = expression(value, first, depth + 1);
    // A value has to be one complete expression; a second number after the first, for example, is
    // left over and refused.
    if (value.peek().kind != TokenKind::End) {
        value.fail(macro.line, "the value of '" + name.text + "' is not a number");
    }
    return result;
}

// An open file with its reading position. The conditions are kept per file, so an #if must be
// closed in the file that opened it.
struct PreprocessedScript::File {
    std::filesystem::path path;
    Lexer lexer;
    bool isHeader;
    std::vector<Condition> conditions;
};

// From here on m_files is never empty, which fileName(), active() and fetch() depend on.
PreprocessedScript::PreprocessedScript(Preprocessor& preprocessor, const std::filesystem::path& script)
    : m_preprocessor(preprocessor) {
    open(script, preprocessor.readFile(script, nullptr, 0), false);
}

// Defined here because File must be a complete type where m_files is destroyed.
PreprocessedScript::~PreprocessedScript() = default;

void PreprocessedScript::open(const std::filesystem::path& path, std::string text, bool isHeader) {
    m_files.push_back(
        std::make_unique<File>(File{path, Lexer(path.string(), std::move(text)), isHeader, {}}));
}

Token PreprocessedScript::next() {
    if (m_hasPeeked) {
        m_hasPeeked = false;
        return std::move(m_peeked);
    }
    return fetch();
}

// Looking ahead carries out the directives before the next token, so a #define takes effect, and
// fileName() may change, as soon as that token is peeked. The reference is good until the token is
// taken with next().
const Token& PreprocessedScript::peek() {
    if (!m_hasPeeked) {
        m_peeked = fetch();
        m_hasPeeked = true;
    }
    return m_peeked;
}

const std::string& PreprocessedScript::fileName() const {
    return m_files.back()->lexer.fileName();
}

bool PreprocessedScript::active() const {
    const auto& conditions = m_files.back()->conditions;
    return conditions.empty() || conditions.back().active;
}

Token PreprocessedScript::fetch() {
    while (true) {
        File& file = *m_files.back();
        Token token = file.lexer.next();
        if (token.kind == TokenKind::Directive) {
            directive(token);
            continue;
        }
        if (token.kind == TokenKind::End) {
            // Checked before the file is left, since popping it would discard its open conditions.
            if (!file.conditions.empty()) {
                fail(file.conditions.back().line, "#if without #endif");
            }
            if (m_files.size() > 1) {
                m_files.pop_back();
                continue;
            }
            // The script itself stays on the stack, so fileName() still works after the end.
            return token;
        }
        // Tokens of a left-out region are lexed and dropped one by one. Directives are handled
        // above this test, because the #else or #endif that ends the region has to be seen.
        if (!active()) {
            continue;
        }
        if (file.isHeader) {
            fail(token.line, "an included header may only hold preprocessor lines, found " + describe(token));
        }
        return token;
    }
}

void PreprocessedScript::directive(const Token& token) {
    const std::string& word = token.text;
    Lexer arguments(fileName(), token.arguments, token.line);
    // Conditionals are followed even in a left-out region, or a nested #endif would close the
    // outer #if. Other directives there are ignored, #error and unknown ones included.
    if (word == "ifdef" || word == "ifndef" || word == "if" || word == "else" || word == "endif") {
        conditional(token, arguments);
        return;
    }
    if (!active()) {
        return;
    }
    if (word == "define") {
        Token name = arguments.next();
        if (name.kind != TokenKind::Identifier) {
            fail(token.line, "#define needs a name");
        }
        // Cuts the name off the raw arguments, which must therefore begin with it. "A (1 | 2)"
        // leaves a blank first and the value "(1 | 2)"; "A(x)" leaves the parenthesis first and is
        // refused.
        std::string rest = token.arguments.substr(name.text.size());
        if (rest.starts_with("(")) {
            fail(token.line, "macros with parameters are not supported");
        }
        auto first = rest.find_first_not_of(" \t");
        m_preprocessor.define(*this, token.line, name.text,
                              first == std::string::npos ? std::string() : rest.substr(first));
    } else if (word == "undef") {
        // Removing a name that is not defined does nothing, and platform macros are untouched.
        m_preprocessor.undefine(arguments.next().text);
    } else if (word == "include") {
        include(token);
    } else if (word == "error") {
        fail(token.line, "#error " + token.arguments);
    } else if (word != "pragma") {
        fail(token.line, "unknown directive #" + word);
    }
}

void PreprocessedScript::conditional(const Token& token, Lexer& arguments) {
    auto& conditions = m_files.back()->conditions;
    const std::string& word = token.text;
    if (word == "else") {
        if (conditions.empty() || conditions.back().seenElse) {
            fail(token.line, "#else without #if");
        }
        auto& condition = conditions.back();
        // parentActive keeps an #else inside a left-out region inactive, whatever its own #if
        // decided.
        condition.active = condition.parentActive && !condition.active;
        condition.seenElse = true;
        return;
    }
    if (word == "endif") {
        if (conditions.empty()) {
            fail(token.line, "#endif without #if");
        }
        conditions.pop_back();
        return;
    }
    bool parentActive = active();
    bool value = false;
    if (word == "if") {
        // parentActive is tested first, so an expression in a left-out region is not evaluated and
        // its undefined names raise no error. Elsewhere an undefined name is an error, where C
        // would take it as 0.
        value = parentActive && m_preprocessor.expression(arguments, arguments.next()) != 0;
    } else {
        Token name = arguments.next();
        if (name.kind != TokenKind::Identifier) {
            fail(token.line, "#" + word + " needs a name");
        }
        // isDefined looks at the script's macros alone: #ifdef on a name known just from the
        // platform headers is false. For #ifndef, comparing with false inverts the answer.
        value = m_preprocessor.isDefined(name.text) == (word == "ifdef");
    }
    conditions.push_back({parentActive && value, parentActive, false, token.line});
}

void PreprocessedScript::include(const Token& token) {
    const std::string& target = token.arguments;
    if (target.starts_with("<")) {
        return;
    }
    // The closing quote has to be the last character, so text after the file name is refused.
    if (target.size() < 2 || !target.starts_with("\"") || target.find('"', 1) != target.size() - 1) {
        fail(token.line, "#include needs a file name in quotes");
    }
    std::string name = target.substr(1, target.size() - 2);
    std::replace(name.begin(), name.end(), '\\', '/');
    if (static_cast<int>(m_files.size()) > kMaxIncludeDepth) {
        fail(token.line, "includes nested too deeply");
    }
    std::filesystem::path path = m_files.back()->path.parent_path() / name;
    if (!std::filesystem::exists(path)) {
        std::filesystem::path besideScript = m_preprocessor.scriptFolder() / name;
        if (!std::filesystem::exists(besideScript)) {
            fail(token.line, "cannot open include file '" + name + "'");
        }
        path = besideScript;
    }
    // Read before open(), so that a failure is reported while fileName() still names the including
    // file.
    std::string text = m_preprocessor.readFile(path, this, token.line);
    open(path, std::move(text), true);
}

} // namespace rc
