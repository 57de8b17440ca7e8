// Reading console lines from a terminal with a prompt, line editing and a history of the lines
// typed, kept in a file between runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace handset {

class LineEditor {
  public:
    /// Starts editing on the terminal; the history is read from the file, when it exists.
    LineEditor(std::string prompt, std::filesystem::path historyFile);
    /// Writes the history back to its file.
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    /// The next line, or nothing at the end of input (Ctrl-D). Lines with text join the history.
    std::optional<std::string> readLine();

  private:
    std::string m_prompt;
    std::filesystem::path m_historyFile;
};

/// Where the history lives: $HANDSET_HISTORY, else ~/.handset_history, else none.
std::filesystem::path defaultHistoryFile();

} // namespace handset
