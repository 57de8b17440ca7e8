// The console: reads lines of the console language, runs each as a command on a machine, and
// reports errors and failed expectations on the error stream with the line's number.
#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "handset/session.h"
#include "handset/tokenizer.h"
#include "platform/host/machine.h"

namespace handset {

enum class LineStatus { Done, Error, ExpectFailed };

/// What an interactive console does after a command fails.
enum class OnFailure { CarryOn, Stop };

/// The next line of input, or nothing at its end.
using LineReader = std::function<std::optional<std::string>()>;

class Console {
  public:
    Console(platform::Machine& machine, std::ostream& out, std::ostream& err)
        : m_machine(machine), m_out(out), m_err(err) {}

    /// The name errors give before the line number (`FILE:LINE: ...`); without one they give the
    /// number alone.
    void setSourceName(std::string name) { m_sourceName = std::move(name); }
    /// Where long waits draw their progress (a terminal); nowhere by default.
    void setProgressStream(std::ostream* progress) { m_session.progress = progress; }
    /// A PNG file the screen is written to when an expectation fails.
    void setShotOnFail(std::filesystem::path file) { m_shotOnFail = std::move(file); }

    LineStatus runLine(std::string_view line, int lineNumber);
    /// Runs words already split (as a shell splits a command's arguments).
    LineStatus runWords(std::span<const Word> words, int lineNumber);

    /// Runs every line of a script; stops at the first error or failed expectation. Returns the
    /// exit status: 0 when the script ran to its end, 1 otherwise.
    int runScript(std::istream& input);
    /// Runs lines as they come, flushing the output after each, and carries on after errors.
    void runInteractive(std::istream& input);
    /// Runs lines as they come from the reader. Returns 0, or 1 when a command failed and the
    /// policy is to stop there.
    int runInteractive(const LineReader& nextLine, OnFailure onFailure);

    /// Ends a recording still under way, writing its file.
    void finish();

  private:
    LineStatus report(int lineNumber, std::string_view what);
    std::string where(int lineNumber) const;
    void writeShotOnFail();

    platform::Machine& m_machine;
    std::ostream& m_out;
    std::ostream& m_err;
    std::string m_sourceName;
    std::optional<std::filesystem::path> m_shotOnFail;
    ConsoleSession m_session;
};

} // namespace handset
