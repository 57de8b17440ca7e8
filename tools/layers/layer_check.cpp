/*
 * Checks the includes of a source tree against a table that says which folder may include which.
 * parseTable turns the table's text into a LayerTable; checkTree walks its folders, finds the file
 * behind each include line and gives it a verdict. failures, staleExceptions and matrixText turn
 * that list into text without reading files, so the last two need the same table the list was
 * checked with. Folders and files are compared as text relative to the root, with forward slashes.
 */
#include "layer_check.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace layers {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> result;
    std::istringstream stream{std::string(text)};
    for (std::string word; stream >> word;) {
        result.push_back(word);
    }
    return result;
}

// holds expects a folder without a closing slash, so "today//" and "today" must come out the same.
std::string trimmedFolder(std::string folder) {
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

// The slash test keeps "today" from claiming "today_old/a.cpp"; the size test must come first so
// that path[folder.size()] exists.
bool holds(std::string_view folder, std::string_view path) {
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
           path[folder.size()] == '/';
}

// Works on the text of the paths without asking the disk, so "today/../shortcuts/a.h" becomes
// "shortcuts/a.h". Only path is normalised here; root must come in normal form, "src" rather than
// "./src".
std::string relativeText(const fs::path& path, const fs::path& root) {
    return path.lexically_normal().lexically_relative(root).generic_string();
}

bool isSource(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp";
}

/// The folders a quoted include is looked up in after the including file's own folder.
const char* const kSearchFolders[] = {"platform/include", "platform", "", "tests"};

/// The file of the tree an include names, relative to the root; empty when none. A quoted include
/// is looked up beside the including file first; an angle include only in the search folders.
std::string resolve(const fs::path& root, const fs::path& file, const std::string& written, bool quoted) {
    std::vector<fs::path> candidates;
    if (quoted) {
        candidates.push_back(file.parent_path() / written);
    }
    for (const char* folder : kSearchFolders) {
        candidates.push_back(root / folder / written);
    }
    // The first hit wins, so the order of the candidates is the lookup order. A path that cannot
    // be examined counts as not found instead of throwing.
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) {
            return relativeText(candidate, root);
        }
    }
    return {};
}

// The order of the tests decides. An empty target must be caught before an empty targetFolder,
// which it also implies. A folder need not list itself, and the allow lines come before the
// exceptions, so an exception for an include that is allowed anyway goes unused and
// staleExceptions reports it.
Verdict judge(const LayerTable& table, const Include& include) {
    if (include.target.empty()) {
        return Verdict::Unresolved;
    }
    if (include.targetFolder.empty()) {
        return Verdict::OutsideTable;
    }
    if (include.targetFolder == include.fromFolder) {
        return Verdict::Own;
    }
    auto allowed = table.allowed.find(include.fromFolder);
    if (allowed != table.allowed.end() && allowed->second.contains(include.targetFolder)) {
        return Verdict::Allowed;
    }
    auto excepted = table.exceptions.find(include.file);
    if (excepted != table.exceptions.end() && excepted->second.contains(include.targetFolder)) {
        return Verdict::Excepted;
    }
    return Verdict::Forbidden;
}

// Reads line by line and does not evaluate conditional compilation, so an include in a branch that
// is not built counts too. A file that cannot be opened gives an empty list.
std::vector<Include> includesOf(const fs::path& root, const fs::path& file, const std::string& folder,
                                const LayerTable& table) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
    std::vector<Include> result;
    std::ifstream stream(file);
    std::size_t number = 0;
    for (std::string text; std::getline(stream, text);) {
        ++number;
        std::smatch match;
        if (!std::regex_search(text, match, kInclude)) {
            continue;
        }
        const bool quoted = match[1].str() == "\"";
        Include include;
        include.file = relativeText(file, root);
        include.line = number;
        include.written = match[2].str();
        include.target = resolve(root, file, include.written, quoted);
        if (!quoted && include.target.empty()) {
            continue; // a header of the system or of a library
        }
        include.fromFolder = folder;
        include.targetFolder = include.target.empty() ? "" : table.folderOf(include.target).value_or("");
        result.push_back(std::move(include));
    }
    return result;
}

} // namespace

// The longest matching folder wins: with "platform" and "platform/include" both in the table,
// "platform/include/a.h" belongs to the second, whatever their order.
std::optional<std::string> LayerTable::folderOf(std::string_view relativePath) const {
    std::optional<std::string> best;
    for (const std::string& folder : folders) {
        if (holds(folder, relativePath) && (!best || folder.size() > best->size())) {
            best = folder;
        }
    }
    return best;
}

// Reads one entry a line, such as "allow today: shortcuts platform"; the colon must touch the
// name. Blank lines and lines starting with # are skipped. A second allow line for a folder is an
// error, while exception lines for the same file add up. The first error ends the parse with no
// table.
std::optional<LayerTable> parseTable(std::string_view text, std::string& error) {
    LayerTable table;
    std::istringstream stream{std::string(text)};
    std::size_t number = 0;
    for (std::string line; std::getline(stream, line);) {
        ++number;
        std::vector<std::string> parts = words(line);
        if (parts.empty() || parts[0].starts_with('#')) {
            continue;
        }
        const bool allow = parts[0] == "allow";
        if ((!allow && parts[0] != "exception") || parts.size() < 2 || !parts[1].ends_with(':')) {
            error =
                "line " + std::to_string(number) + ": expected 'allow FOLDER: ...' or 'exception FILE: ...'";
            return std::nullopt;
        }
        const std::string subject = trimmedFolder(parts[1].substr(0, parts[1].size() - 1));
        std::set<std::string> targets;
        for (std::size_t i = 2; i < parts.size(); ++i) {
            targets.insert(trimmedFolder(parts[i]));
        }
        if (allow) {
            if (table.allowed.contains(subject)) {
                error = "line " + std::to_string(number) + ": " + subject + " is listed twice";
                return std::nullopt;
            }
            // folders keeps the order of the table for the matrix, and each name in it also gets
            // an entry in allowed; matrixText relies on that when it calls at().
            table.folders.push_back(subject);
            table.allowed[subject] = std::move(targets);
        } else {
            table.exceptions[subject].insert(targets.begin(), targets.end());
        }
    }
    return table;
}

std::vector<CheckedInclude> checkTree(const fs::path& root, const LayerTable& table) {
    std::vector<fs::path> files;
    for (const std::string& folder : table.folders) {
        std::error_code error;
        if (!fs::is_directory(root / folder, error)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / folder, error)) {
            // Nested folders are walked twice, once from the outer one. The comparison keeps a
            // file just for its closest folder, so its includes are checked once.
            if (entry.is_regular_file() && isSource(entry.path()) &&
                table.folderOf(relativeText(entry.path(), root)) == folder) {
                files.push_back(entry.path());
            }
        }
    }
    // Directory iteration has no fixed order; sorting keeps the reports the same from run to run.
    std::sort(files.begin(), files.end());
    std::vector<CheckedInclude> checked;
    for (const fs::path& file : files) {
        // Has a value here, because the walk above kept only files that lie in a folder of the
        // table.
        const std::string folder = *table.folderOf(relativeText(file, root));
        for (Include& include : includesOf(root, file, folder, table)) {
            Verdict verdict = judge(table, include);
            checked.push_back(CheckedInclude{std::move(include), verdict});
        }
    }
    return checked;
}

// An empty result means no include broke the table. Unused exceptions are not counted here;
// staleExceptions lists them.
std::vector<std::string> failures(const std::vector<CheckedInclude>& checked) {
    std::vector<std::string> lines;
    for (const CheckedInclude& item : checked) {
        const Include& include = item.include;
        const std::string where = include.file + ":" + std::to_string(include.line) + ": ";
        switch (item.verdict) {
        case Verdict::Forbidden:
            lines.push_back(where + "includes \"" + include.written + "\" (" + include.targetFolder +
                            "), which " + include.fromFolder + " may not include");
            break;
        case Verdict::Unresolved:
            lines.push_back(where + "includes \"" + include.written + "\", which names no file of the tree");
            break;
        case Verdict::OutsideTable:
            lines.push_back(where + "includes \"" + include.written + "\" (" + include.target +
                            "), which lies in no folder of the table");
            break;
        case Verdict::Own:
        case Verdict::Allowed:
        case Verdict::Excepted:
            break;
        }
    }
    return lines;
}

// Looks at each pair of file and folder by itself, so an exception line with two folders can be
// half stale. A pair counts as used only if judge had to fall back on it.
std::vector<std::string> staleExceptions(const LayerTable& table,
                                         const std::vector<CheckedInclude>& checked) {
    std::vector<std::string> stale;
    for (const auto& exception : table.exceptions) {
        const std::string& file = exception.first;
        for (const std::string& folder : exception.second) {
            const bool used = std::any_of(checked.begin(), checked.end(), [&](const CheckedInclude& item) {
                return item.verdict == Verdict::Excepted && item.include.file == file &&
                       item.include.targetFolder == folder;
            });
            if (!used) {
                std::string line = file;
                line += ": ";
                line += folder;
                stale.push_back(std::move(line));
            }
        }
    }
    return stale;
}

std::string matrixText(const LayerTable& table, const std::vector<CheckedInclude>& checked) {
    // What the tree does: for each pair of folders, the strongest verdict among its includes.
    std::map<std::pair<std::string, std::string>, Verdict> used;
    for (const CheckedInclude& item : checked) {
        if (item.include.targetFolder.empty()) {
            continue;
        }
        auto key = std::make_pair(item.include.fromFolder, item.include.targetFolder);
        auto found = used.find(key);
        // A pair that is not allowed can hold excepted and forbidden includes from different
        // files. The comparison follows the declared order of Verdict, so Forbidden must stand
        // after Excepted there for the "!" to win.
        if (found == used.end() || item.verdict > found->second) {
            used[key] = item.verdict;
        }
    }
    std::size_t width = 0;
    for (const std::string& folder : table.folders) {
        width = std::max(width, folder.size());
    }
    std::ostringstream out;
    out << "Which folder (row) may include which (column):\n"
        << "  X included and allowed   o allowed, not included   = own folder\n"
        << "  e included by a listed exception   ! included and not allowed   . not allowed\n\n";
    // The 6 matches the start of each row: three places for the number, one space, the padded name
    // and two more spaces. Column heads show the last digit alone, so column 12 reads 2.
    out << std::string(width + 6, ' ');
    for (std::size_t column = 0; column < table.folders.size(); ++column) {
        out << (column + 1) % 10;
    }
    out << '\n';
    for (std::size_t row = 0; row < table.folders.size(); ++row) {
        const std::string& from = table.folders[row];
        std::string number = std::to_string(row + 1);
        out << std::string(3 - number.size(), ' ') << number << ' ' << from
            << std::string(width - from.size() + 2, ' ');
        for (const std::string& to : table.folders) {
            auto found = used.find({from, to});
            const bool allowed = table.allowed.at(from).contains(to);
            char cell = allowed ? 'o' : '.';
            if (from == to) {
                cell = '=';
            } else if (found != used.end()) {
                // Two different folders leave just Allowed, Excepted and Forbidden, so X means
                // allowed.
                cell = found->second == Verdict::Excepted    ? 'e'
                       : found->second == Verdict::Forbidden ? '!'
                                                             : 'X';
            }
            out << cell;
        }
        out << '\n';
    }
    return out.str();
}

} // namespace layers
