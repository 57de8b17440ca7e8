// Reads a resource script (with the headers it includes and the files it embeds) into resources.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "blob_writer.h"
#include "lexer.h"
#include "preprocessor.h"
#include "resources/dialog_template.h"

namespace rc {

/// Compiles the subset of the resource-script language this platform uses: #define, #include of
/// headers of #defines (and the #ifdef/#ifndef/#else/#endif guards around them), comments,
/// STRINGTABLE, LANGUAGE, ICON and BITMAP from pixel-art files (pixel_art.h), MENU, DIALOG and
/// DIALOGEX with their controls, and RCDATA or custom-type resources that embed a file. Style
/// expressions may use the constants of the platform's public headers (preprocessor.h) and NOT. Faults throw
/// CompileError.
class ScriptCompiler {
  public:
    explicit ScriptCompiler(std::filesystem::path script);

    std::vector<Resource> compile();
    /// Every file the output depends on, the script included, once compile() has run.
    const std::vector<std::filesystem::path>& dependencies() const { return m_preprocessor.dependencies(); }

    struct MenuNode;

  private:
    void compileStringTable(TokenStream& source);
    void compileFileResource(TokenStream& source, const Token& first);
    void compileImage(TokenStream& source, const Token& first, ResourceKey name, const Token& type);
    void compileMenu(TokenStream& source, const Token& first, ResourceKey name);
    void compileMenuItems(TokenStream& source, std::vector<MenuNode>& items, int depth);
    void compileDialog(TokenStream& source, const Token& first, ResourceKey name, bool extended);
    platform::resources::DialogControlTemplate compileControl(TokenStream& source, const Token& keyword,
                                                              bool extended);

    /// A style: terms joined by | (or +), each a value or NOT a value, which clears its bits from
    /// what is on the left (the defaults to begin with).
    std::uint32_t styleExpression(TokenStream& tokens, std::uint32_t defaults);
    std::int16_t coordinate(TokenStream& tokens);
    void expectComma(TokenStream& tokens, const std::string& what);
    bool skipComma(TokenStream& tokens);

    /// An id expression: numbers and #defined names joined by + - | and parentheses.
    std::uint32_t expression(TokenStream& tokens, const Token& first) {
        return m_preprocessor.expression(tokens, first);
    }
    std::uint32_t primary(TokenStream& tokens, const Token& first) {
        return m_preprocessor.primary(tokens, first);
    }
    std::uint16_t resourceId(TokenStream& tokens, const Token& first);
    /// A resource's name or type: an id, or a name when it is a word that is not #defined.
    ResourceKey resourceKey(TokenStream& tokens, const Token& first);

    void addResource(TokenStream& tokens, int line, Resource resource);

    std::filesystem::path m_script;
    Preprocessor m_preprocessor;
    std::vector<Resource> m_resources;
};

} // namespace rc
