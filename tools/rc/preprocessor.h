// The resource compiler's preprocessor: the macros of a script and of the platform's public
// headers, the expressions built from them, and the directives of a script and its headers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lexer.h"

namespace rc {

/// Macros, and the files read so far. A script's own #defines come first; a name that it does not
/// define is looked up among the #defines of the platform's public headers, so that styles and ids
/// take their values from the one place that declares them. Only object-like macros count; a
/// header macro whose value is not a number fails where a script uses it, never silently.
class Preprocessor {
  public:
    /// scriptFolder is where an include that is not found beside its includer is looked for.
    explicit Preprocessor(std::filesystem::path scriptFolder);

    /// Learns the object-like #defines of every header (*.h) directly in the folder. The headers
    /// count among the dependencies, so that editing one rebuilds the scripts.
    void addPlatformHeaders(const std::filesystem::path& folder);

    /// True when the script (or a header it includes) defines the name.
    bool isDefined(const std::string& name) const { return m_macros.contains(name); }
    void define(TokenStream& from, int line, const std::string& name, std::string value);
    void undefine(const std::string& name) { m_macros.erase(name); }

    /// An expression: numbers and macro names joined by + - | and parentheses, with unary - and ~.
    std::uint32_t expression(TokenStream& tokens, const Token& first, int depth = 0);
    /// A number, a macro's value, a parenthesised expression or a unary - or ~ of one.
    std::uint32_t primary(TokenStream& tokens, const Token& first, int depth = 0);

    /// A file's bytes, recorded as a dependency; a file that cannot be read fails at from:line.
    std::string readFile(const std::filesystem::path& path, TokenStream* from, int line);
    const std::filesystem::path& scriptFolder() const { return m_scriptFolder; }
    const std::vector<std::filesystem::path>& dependencies() const { return m_dependencies; }

  private:
    struct Macro {
        std::string value;
        std::string file;
        int line = 0;
    };

    std::uint32_t macroValue(TokenStream& tokens, const Token& name, int depth);
    std::uint32_t evaluate(TokenStream& tokens, const Token& name, const Macro& macro, int depth);

    std::filesystem::path m_scriptFolder;
    std::map<std::string, Macro> m_macros;
    std::map<std::string, Macro> m_platformMacros;
    std::vector<std::filesystem::path> m_dependencies;
};

/// The tokens of a script with its directives carried out: #define and #undef go to the
/// preprocessor, the regions that #if, #ifdef and #ifndef leave out are skipped, and a header
/// named by #include "FILE" is read in place (it may hold only preprocessor lines). #include with
/// angle brackets names a platform header, whose constants are known already.
class PreprocessedScript : public TokenStream {
  public:
    PreprocessedScript(Preprocessor& preprocessor, const std::filesystem::path& script);
    ~PreprocessedScript() override;

    Token next() override;
    const Token& peek() override;
    const std::string& fileName() const override;

  private:
    struct Condition {
        bool active;
        bool parentActive;
        bool seenElse;
        int line;
    };
    struct File;

    Token fetch();
    void open(const std::filesystem::path& path, std::string text, bool isHeader);
    bool active() const;
    void directive(const Token& token);
    void conditional(const Token& token, Lexer& arguments);
    void include(const Token& token);

    Preprocessor& m_preprocessor;
    std::vector<std::unique_ptr<File>> m_files; // the script, then the headers being read
    bool m_hasPeeked = false;
    Token m_peeked;
};

} // namespace rc
