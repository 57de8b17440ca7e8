// Reads a resource script (with the headers it includes and the files it embeds) into resources.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "blob_writer.h"
#include "lexer.h"

namespace rc {

/// Compiles the subset of the resource-script language this platform uses: #define, #include of
/// headers of #defines (and the #ifdef/#ifndef/#else/#endif guards around them), comments,
/// STRINGTABLE, LANGUAGE, and RCDATA or custom-type resources that embed a file. Faults throw
/// CompileError.
class ScriptCompiler {
public:
    explicit ScriptCompiler(std::filesystem::path script);

    std::vector<Resource> compile();
    /// Every file the output depends on, the script included, once compile() has run.
    const std::vector<std::filesystem::path>& dependencies() const { return m_dependencies; }

private:
    class Source;
    struct Macro {
        std::string value;
        std::string file;
        int line = 0;
    };

    void compileFile(const std::filesystem::path& path, bool isHeader, int depth);
    void handleDirective(Source& source, const Token& directive);
    void compileStringTable(Source& source);
    void compileFileResource(Source& source, const Token& first);

    /// An id expression: numbers and #defined names joined by + - | and parentheses.
    std::uint32_t expression(TokenStream& tokens, const Token& first, int depth);
    std::uint32_t primary(TokenStream& tokens, const Token& first, int depth);
    std::uint32_t macroValue(TokenStream& tokens, const Token& name, int depth);
    std::uint16_t resourceId(TokenStream& tokens, const Token& first);
    /// A resource's name or type: an id, or a name when it is a word that is not #defined.
    ResourceKey resourceKey(TokenStream& tokens, const Token& first);

    void addResource(TokenStream& tokens, int line, Resource resource);
    std::string readFile(const std::filesystem::path& path, TokenStream* from, int line);

    std::filesystem::path m_script;
    std::map<std::string, Macro> m_macros;
    std::vector<Resource> m_resources;
    std::vector<std::filesystem::path> m_dependencies;
};

} // namespace rc
