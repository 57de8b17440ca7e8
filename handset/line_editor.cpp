/*
 * Wraps the readline library so that a terminal gets line editing and a history that lasts between
 * runs. The constructor loads the history file, readLine adds lines to it and the destructor saves
 * it, then clears the list. That list belongs to the library and is global to the process, so two
 * editors at once would share it.
 */
#include "handset/line_editor.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <editline/readline.h>

namespace handset {

namespace {

// Enough lines to find last week's commands, few enough to read at once.
constexpr int kHistoryLines = 1000;

// readline returns memory from malloc, so it must be released with free, not delete.
struct LineFree {
    void operator()(char* line) const { std::free(line); }
};

} // namespace

LineEditor::LineEditor(std::string prompt, std::filesystem::path historyFile)
    : m_prompt(std::move(prompt)), m_historyFile(std::move(historyFile)) {
    using_history();
    stifle_history(kHistoryLines);
    if (!m_historyFile.empty()) {
        read_history(m_historyFile.c_str());
    }
}

LineEditor::~LineEditor() {
    if (!m_historyFile.empty()) {
        write_history(m_historyFile.c_str());
    }
    clear_history();
}

std::optional<std::string> LineEditor::readLine() {
    const std::unique_ptr<char, LineFree> line(readline(m_prompt.c_str()));
    if (!line) {
        // The end of input leaves the cursor after the prompt; the shell's prompt starts afresh.
        std::fputc('\n', stdout);
        return std::nullopt;
    }
    std::string text(line.get());
    if (text.find_first_not_of(" \t") != std::string::npos) {
        // History numbers start at history_base: with base 1 and 3 entries the newest is number 3.
        // A line equal to it is not added again.
        const HIST_ENTRY* last =
            history_length > 0 ? history_get(history_base + history_length - 1) : nullptr;
        if (last == nullptr || text != last->line) {
            add_history(text.c_str());
        }
    }
    return text;
}

std::filesystem::path defaultHistoryFile() {
    if (const char* file = std::getenv("HANDSET_HISTORY"); file != nullptr) {
        return file;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".handset_history";
    }
    return {};
}

} // namespace handset
