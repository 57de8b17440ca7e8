/*
 * Turns script text into tokens one at a time, on demand. next() skips blanks and comments, looks
 * at the first character and hands over to the scanner for a directive, a number or a string,
 * while identifiers and punctuation are read in place. The scanners share m_position and m_line,
 * and each leaves m_position just past what it consumed. m_atLineStart decides whether a '#' opens
 * a directive. Faults leave through fail(), which throws a CompileError naming the file and line.
 */
#include "lexer.h"

#include <cctype>
#include <limits>

#include "platform/host/utf.h"

namespace rc {

namespace {

// The cast matters: char may be signed, and passing a negative value to std::isalpha is undefined
// behaviour.
bool isIdentifierStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isIdentifierPart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Returns -1 for anything that is not a hexadecimal digit, including the '\0' that current() gives
// at the end of the text, so digit loops stop there.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Removes comments from one preprocessor line; a block comment left open runs to the line's end.
std::string stripComments(const std::string& line) {
    std::string out;
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inString) {
            out.push_back(c);
            if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            out.push_back(c);
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            break;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
            auto close = line.find("*/", i + 2);
            if (close == std::string::npos) {
                break;
            }
            out.push_back(' ');
            // Lands on the closing '/', and the loop's increment then steps past it.
            i = close + 1;
        } else {
            out.push_back(c);
        }
    }
    auto first = out.find_first_not_of(" \t\r");
    auto last = out.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

} // namespace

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

// firstLine lets text taken from the middle of a file report its true line numbers.
Lexer::Lexer(std::string fileName, std::string text, int firstLine)
    : m_fileName(std::move(fileName)), m_text(std::move(text)), m_line(firstLine) {
    // A byte-order mark is not part of the script.
    if (m_text.starts_with("\xEF\xBB\xBF")) {
        m_position = 3;
    }
}

// Past the end this gives '\0', so callers can look ahead without checking bounds.
char Lexer::ahead(std::size_t distance) const {
    return m_position + distance < m_text.size() ? m_text[m_position + distance] : '\0';
}

// Scans through next() and keeps the result, which the following next() hands out. By then m_line
// may already be beyond the current token, so errors should use the token's own line.
const Token& Lexer::peek() {
    if (!m_hasPeeked) {
        m_peeked = next();
        m_hasPeeked = true;
    }
    return m_peeked;
}

void Lexer::skipSpaceAndComments() {
    while (!atEnd()) {
        char c = current();
        if (c == '\n') {
            ++m_line;
            ++m_position;
            m_atLineStart = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++m_position;
        } else if (c == '/' && ahead(1) == '/') {
            // Stops before the newline, so that the branch above counts it and marks the line
            // start.
            while (!atEnd() && current() != '\n') {
                ++m_position;
            }
        } else if (c == '/' && ahead(1) == '*') {
            // Kept because m_line advances inside the comment, while the error should name the
            // line where it opened.
            int startLine = m_line;
            m_position += 2;
            while (!atEnd() && !(current() == '*' && ahead(1) == '/')) {
                if (current() == '\n') {
                    ++m_line;
                }
                ++m_position;
            }
            if (atEnd()) {
                fail(startLine, "unterminated comment");
            }
            m_position += 2;
        } else {
            return;
        }
    }
}

Token Lexer::next() {
    // A peeked token must go out first, since m_position already stands behind it.
    if (m_hasPeeked) {
        m_hasPeeked = false;
        return std::move(m_peeked);
    }
    skipSpaceAndComments();
    Token token;
    token.line = m_line;
    if (atEnd()) {
        token.kind = TokenKind::End;
        return token;
    }
    char c = current();
    if (c == '#' && m_atLineStart) {
        return lexDirective();
    }
    // Cleared only after the directive test, so a later '#' on the same line becomes punctuation.
    // Blanks and comments before a '#' do not clear it.
    m_atLineStart = false;
    // Must come before the identifier test, which would otherwise take the L of L"text" as a word.
    if ((c == 'L' || c == 'l') && ahead(1) == '"') {
        ++m_position;
        return lexString();
    }
    if (c == '"') {
        return lexString();
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
        return lexNumber();
    }
    if (isIdentifierStart(c)) {
        token.kind = TokenKind::Identifier;
        while (!atEnd() && isIdentifierPart(current())) {
            token.text.push_back(current());
            ++m_position;
        }
        return token;
    }
    token.kind = TokenKind::Punctuation;
    token.text = std::string(1, c);
    ++m_position;
    return token;
}

// Takes the whole logical line. The arguments stay raw text, and the final newline is left for
// skipSpaceAndComments() to count.
Token Lexer::lexDirective() {
    Token token;
    token.kind = TokenKind::Directive;
    token.line = m_line;
    ++m_position;
    std::string line;
    // A backslash at the end of a line continues the directive on the next one.
    while (!atEnd() && current() != '\n') {
        if (current() == '\\' && (ahead(1) == '\n' || (ahead(1) == '\r' && ahead(2) == '\n'))) {
            // Skips the backslash with its LF or CR LF. The space added below separates the joined
            // lines, and token.line keeps the directive's first line.
            m_position += ahead(1) == '\r' ? 3 : 2;
            ++m_line;
            line.push_back(' ');
            continue;
        }
        line.push_back(current());
        ++m_position;
    }
    // This also trims the ends, so "# define A 1" still yields the word "define".
    line = stripComments(line);
    std::size_t wordEnd = 0;
    while (wordEnd < line.size() && isIdentifierPart(line[wordEnd])) {
        ++wordEnd;
    }
    token.text = line.substr(0, wordEnd);
    // No blank is needed after the word: include"a.h" splits into include and "a.h" with its
    // quotes.
    auto rest = line.find_first_not_of(" \t", wordEnd);
    token.arguments = rest == std::string::npos ? std::string() : line.substr(rest);
    return token;
}

Token Lexer::lexNumber() {
    Token token;
    token.kind = TokenKind::Number;
    token.line = m_line;
    unsigned base = 10;
    if (current() == '0' && (ahead(1) == 'x' || ahead(1) == 'X')) {
        base = 16;
        m_position += 2;
    }
    std::uint64_t value = 0;
    std::size_t digits = 0;
    while (!atEnd()) {
        int digit = hexValue(current());
        if (digit < 0 || static_cast<unsigned>(digit) >= base) {
            break;
        }
        value = value * base + static_cast<unsigned>(digit);
        // Checked at each digit, so value is at most 32 bits wide before the next multiplication
        // and the 64-bit sum cannot wrap.
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            fail(m_line, "number too large");
        }
        token.text.push_back(current());
        ++m_position;
        ++digits;
    }
    // Reached by a bare "0x"; a decimal number has at least the digit that next() saw.
    if (digits == 0) {
        fail(m_line, "malformed number");
    }
    // Suffixes are dropped from both value and text: 0x1FUL gives 31 with the text "1F".
    while (!atEnd() && (current() == 'L' || current() == 'l' || current() == 'U' || current() == 'u')) {
        ++m_position;
    }
    // Rejects a number that runs into a word, such as 12ab, instead of splitting it in two.
    if (!atEnd() && isIdentifierPart(current())) {
        fail(m_line, "malformed number");
    }
    token.number = static_cast<std::uint32_t>(value);
    return token;
}

Token Lexer::lexString() {
    Token token;
    token.kind = TokenKind::String;
    token.line = m_line;
    ++m_position;
    // Plain bytes are UTF-8 text; escapes give UTF-16 units directly.
    std::string pending;
    // Converts the collected bytes and appends them. Converting back must give the same bytes,
    // which exposes malformed UTF-8. It has to run before a unit is pushed directly, or the text
    // would end up out of order.
    auto flush = [&] {
        if (pending.empty()) {
            return;
        }
        std::u16string units = platform::fromUtf8(pending);
        if (platform::toUtf8(units) != pending) {
            fail(token.line, "string is not valid UTF-8");
        }
        token.string += units;
        pending.clear();
    };
    while (true) {
        if (atEnd() || current() == '\n') {
            fail(token.line, "unterminated string");
        }
        char c = current();
        if (c == '"') {
            // A doubled quote stands for one quote: "a""b" reads as a"b.
            if (ahead(1) == '"') {
                pending.push_back('"');
                m_position += 2;
                continue;
            }
            ++m_position;
            break;
        }
        if (c != '\\') {
            pending.push_back(c);
            ++m_position;
            continue;
        }
        char escape = ahead(1);
        // Steps over the backslash and the escape character at once, so the cases below need not
        // move, except \x, which goes on to read its digits.
        m_position += 2;
        switch (escape) {
        case 'n':
            pending.push_back('\n');
            break;
        case 't':
            pending.push_back('\t');
            break;
        case 'r':
            pending.push_back('\r');
            break;
        case 'a':
            pending.push_back('\a');
            break;
        case '0':
            flush();
            token.string.push_back(u'\0');
            break;
        case '"':
            pending.push_back('"');
            break;
        case '\\':
            pending.push_back('\\');
            break;
        case 'x':
        case 'X': {
            unsigned value = 0;
            int digits = 0;
            // Four digits at most, so the value fits one UTF-16 unit: \x00412 gives U+0041
            // followed by the character 2.
            while (digits < 4 && hexValue(current()) >= 0) {
                value = value * 16 + static_cast<unsigned>(hexValue(current()));
                ++m_position;
                ++digits;
            }
            if (digits == 0) {
                fail(token.line, "\\x without hexadecimal digits");
            }
            flush();
            token.string.push_back(static_cast<char16_t>(value));
            break;
        }
        case '\n':
        // ahead() also gives '\0' when the backslash is the last character of the text.
        case '\0':
            fail(token.line, "unterminated string");
            break;
        default:
            // Unknown escapes are kept as written, as the platform's compiler does.
            pending.push_back('\\');
            pending.push_back(escape);
            break;
        }
    }
    flush();
    return token;
}

} // namespace rc
