// Splits a resource script into tokens, and reports script errors with their place.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace rc {

/// A fault in a script: stops the compiler with "FILE:LINE: message".
class CompileError : public std::runtime_error {
  public:
    CompileError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}
};

enum class TokenKind {
    End,
    Identifier,
    Number,
    String,
    Punctuation,
    // A preprocessor line: text is the directive's word, arguments the rest of the line without
    // comments.
    Directive,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    std::u16string string;
    std::uint32_t number = 0;
    std::string arguments;
    int line = 0;
};

/// A token as error messages name it: 'word', "text" or end of file.
std::string describe(const Token& token);

/// Where the parser takes its tokens from: a file's text or a macro's value.
class TokenStream {
  public:
    virtual ~TokenStream() = default;
    virtual Token next() = 0;
    virtual const Token& peek() = 0;
    /// The file that errors name.
    virtual const std::string& fileName() const = 0;
    [[noreturn]] void fail(int line, const std::string& message) const {
        throw CompileError(fileName(), line, message);
    }
};

class Lexer : public TokenStream {
  public:
    Lexer(std::string fileName, std::string text, int firstLine = 1);

    Token next() override;
    const Token& peek() override;
    const std::string& fileName() const override { return m_fileName; }

  private:
    void skipSpaceAndComments();
    Token lexDirective();
    Token lexNumber();
    Token lexString();
    char current() const { return m_position < m_text.size() ? m_text[m_position] : '\0'; }
    char ahead(std::size_t distance) const;
    bool atEnd() const { return m_position >= m_text.size(); }

    std::string m_fileName;
    std::string m_text;
    std::size_t m_position = 0;
    int m_line;
    bool m_atLineStart = true;
    bool m_hasPeeked = false;
    Token m_peeked;
};

} // namespace rc
