/*
 * Takes console input from text to result: a line is split into words, the words are matched to a
 * command, the argument count is checked, and the handler's outcome becomes a line status plus any
 * message on the error stream. The script and interactive loops feed the same single-line path and
 * number their lines from 1; they differ in whether a failure ends the loop. Handlers share one
 * session, and a recorder held there captures the screen after each handler runs. Both loops close
 * that recorder when they end, whether or not a line failed.
 */
#include "handset/console.h"

#include <string>

#include "handset/command_help.h"
#include "handset/command_table.h"
#include "handset/png_writer.h"
#include "handset/screen_recorder.h"

namespace handset {

std::string Console::where(int lineNumber) const {
    return m_sourceName.empty() ? std::to_string(lineNumber)
                                : m_sourceName + ':' + std::to_string(lineNumber);
}

// The fixed Error result lets a caller report and return in one statement.
LineStatus Console::report(int lineNumber, std::string_view what) {
    m_err << "error: " << where(lineNumber) << ": " << what << '\n';
    m_err.flush();
    return LineStatus::Error;
}

void Console::writeShotOnFail() {
    if (!m_shotOnFail) {
        return;
    }
    // The image is taken here, after the failed command has run. A failed write is only printed;
    // the caller still returns ExpectFailed.
    platform::Status written = writePng(*m_shotOnFail, m_machine.screenImage());
    if (!written) {
        m_err << "error: " << written.error() << '\n';
    } else {
        m_err << "screen written to " << m_shotOnFail->string() << '\n';
    }
    m_err.flush();
}

LineStatus Console::runLine(std::string_view line, int lineNumber) {
    auto words = tokenize(line);
    if (!words) {
        return report(lineNumber, words.error());
    }
    if (words->empty()) {
        return LineStatus::Done;
    }
    return runWords(*words, lineNumber);
}

LineStatus Console::runWords(std::span<const Word> words, int lineNumber) {
    if (words.empty()) {
        return LineStatus::Done;
    }
    const CommandMatch match = findCommand(words);
    if (match.command == nullptr) {
        return report(lineNumber, unknownCommandMessage(words));
    }
    const Command& command = *match.command;
    // With a two-word name and five words on the line, three arguments remain. Handlers index
    // their arguments directly, so the count check must come before the call.
    const auto arguments = words.subspan(match.nameWords);
    if (arguments.size() < command.minArguments || arguments.size() > command.maxArguments) {
        std::string usage = "usage: " + std::string(command.name);
        if (!command.usage.empty()) {
            usage += ' ' + std::string(command.usage);
        }
        return report(lineNumber, usage);
    }
    CommandContext context{m_machine, m_out, &m_session};
    const Outcome outcome = command.handler(context, arguments);
    // Flushing output first keeps it ahead of an error message when both streams go to one
    // terminal.
    m_out.flush();
    // The capture comes before the outcome is examined, so a failing command leaves its frame too.
    if (m_session.recorder) {
        m_session.recorder->capture(m_machine.screenImage(), m_machine.uptimeMs());
    }
    switch (outcome.kind) {
    case Outcome::Kind::Done:
        return LineStatus::Done;
    case Outcome::Kind::Error:
        return report(lineNumber, outcome.what);
    case Outcome::Kind::ExpectFailed:
        m_err << "expect failed: " << where(lineNumber) << ": " << outcome.wanted << ", " << outcome.found
              << '\n';
        m_err.flush();
        writeShotOnFail();
        return LineStatus::ExpectFailed;
    }
    return LineStatus::Error;
}

int Console::runScript(std::istream& input) {
    std::string line;
    int lineNumber = 0;
    int status = 0;
    while (std::getline(input, line)) {
        ++lineNumber;
        if (runLine(line, lineNumber) != LineStatus::Done) {
            status = 1;
            break;
        }
    }
    // Reached after a break as well, so a recording is closed even when a line fails. Its own
    // failure does not change the returned status.
    finish();
    return status;
}

void Console::runInteractive(std::istream& input) {
    (void)runInteractive(
        [&]() -> std::optional<std::string> {
            std::string line;
            if (!std::getline(input, line)) {
                return std::nullopt;
            }
            return line;
        },
        OnFailure::CarryOn);
}

int Console::runInteractive(const LineReader& nextLine, OnFailure onFailure) {
    int lineNumber = 0;
    int status = 0;
    while (std::optional<std::string> line = nextLine()) {
        ++lineNumber;
        const LineStatus lineStatus = runLine(*line, lineNumber);
        m_out.flush();
        // Under CarryOn the status stays 0 however many lines fail.
        if (lineStatus != LineStatus::Done && onFailure == OnFailure::Stop) {
            status = 1;
            break;
        }
    }
    finish();
    return status;
}

void Console::finish() {
    if (!m_session.recorder) {
        return;
    }
    // Moving the recorder out empties the session first, so a second call returns early and no
    // later line captures into a finished recording.
    std::unique_ptr<ScreenRecorder> recorder = std::move(m_session.recorder);
    platform::Status written = recorder->finish(m_machine.uptimeMs());
    if (!written) {
        m_err << "error: " << written.error() << '\n';
        m_err.flush();
    }
}

} // namespace handset
