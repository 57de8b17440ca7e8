// The console: reads lines of the console language, runs each as a command on a machine, and
// reports errors and failed expectations on the error stream with the line's number.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string_view>

#include "handset/tokenizer.h"
#include "platform/host/machine.h"

namespace handset {

enum class LineStatus { Done, Error, ExpectFailed };

class Console {
  public:
    Console(platform::Machine& machine, std::ostream& out, std::ostream& err)
        : m_machine(machine), m_out(out), m_err(err) {}

    LineStatus runLine(std::string_view line, int lineNumber);
    /// Runs words already split (as a shell splits a command's arguments).
    LineStatus runWords(std::span<const Word> words, int lineNumber);

    /// Runs every line of a script; stops at the first error or failed expectation. Returns the
    /// exit status: 0 when the script ran to its end, 1 otherwise.
    int runScript(std::istream& input);
    /// Runs lines as they come, flushing the output after each, and carries on after errors.
    void runInteractive(std::istream& input);

  private:
    LineStatus report(int lineNumber, std::string_view what);

    platform::Machine& m_machine;
    std::ostream& m_out;
    std::ostream& m_err;
};

} // namespace handset
