// The include matrix of the tree and its check: which folder may include which (the layer table,
// cmake/layers.txt), and every #include of the tree's sources checked against it.
//
// The table's lines:
//   allow FOLDER: FOLDER...      files under the first folder may include files under those listed,
//                                and always files of their own folder
//   exception FILE: FOLDER...    one file that may still include those folders
// A file belongs to the longest folder of the table that holds it. An include is resolved as the
// compiler would find it: beside the including file (a quoted one only), then below
// platform/include, platform/, the root and tests/, the first that names an existing file. An
// angle include that names no file of the tree is a system or library header and is not checked.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

struct LayerTable {
    /// Folders of the table, relative to the root with '/' separators, in the table's order.
    std::vector<std::string> folders;
    /// The folders each folder may include, besides itself.
    std::map<std::string, std::set<std::string>> allowed;
    /// Per file (relative to the root), the folders it may include for now.
    std::map<std::string, std::set<std::string>> exceptions;

    /// The folder of the table that holds a path relative to the root: the longest that is a
    /// prefix of it; nothing when none holds it.
    std::optional<std::string> folderOf(std::string_view relativePath) const;
};

/// Reads a table's text; nothing and a message naming the line when a line is malformed or names
/// a folder twice.
std::optional<LayerTable> parseTable(std::string_view text, std::string& error);

/// One include of the tree.
struct Include {
    std::string file; // relative to the root
    std::size_t line = 0;
    std::string target;       // the included file relative to the root, empty when not found
    std::string written;      // as written between the quotes or angle brackets
    std::string fromFolder;   // the table's folder of file
    std::string targetFolder; // the table's folder of target, empty when it has none
};

enum class Verdict { Own, Allowed, Excepted, Forbidden, Unresolved, OutsideTable };

struct CheckedInclude {
    Include include;
    Verdict verdict = Verdict::Own;
};

/// Every include of the sources (.h, .cpp) under the table's folders, with its verdict,
/// in file and line order.
std::vector<CheckedInclude> checkTree(const std::filesystem::path& root, const LayerTable& table);

/// What failed, one "file:line: ..." line per include that breaks the table.
std::vector<std::string> failures(const std::vector<CheckedInclude>& checked);
/// Exceptions of the table that no include needs any more.
std::vector<std::string> staleExceptions(const LayerTable& table, const std::vector<CheckedInclude>& checked);

/// The matrix as text: one row per folder, one column per folder, each cell saying whether the row
/// may include the column and whether the tree does.
std::string matrixText(const LayerTable& table, const std::vector<CheckedInclude>& checked);

} // namespace layers
