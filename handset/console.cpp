#include "handset/console.h"

#include <string>

#include "handset/command_table.h"

namespace handset {

LineStatus Console::report(int lineNumber, std::string_view what) {
    m_err << "error: " << lineNumber << ": " << what << '\n';
    m_err.flush();
    return LineStatus::Error;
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
        std::string name = words[0].text;
        if (words.size() > 1 && (name == "reg" || name == "expect")) {
            name += ' ' + words[1].text;
        }
        return report(lineNumber, "unknown command: " + name);
    }
    const Command& command = *match.command;
    const auto arguments = words.subspan(match.nameWords);
    if (arguments.size() < command.minArguments || arguments.size() > command.maxArguments) {
        std::string usage = "usage: " + std::string(command.name);
        if (!command.usage.empty()) {
            usage += ' ' + std::string(command.usage);
        }
        return report(lineNumber, usage);
    }
    CommandContext context{m_machine, m_out};
    const Outcome outcome = command.handler(context, arguments);
    m_out.flush();
    switch (outcome.kind) {
    case Outcome::Kind::Done:
        return LineStatus::Done;
    case Outcome::Kind::Error:
        return report(lineNumber, outcome.what);
    case Outcome::Kind::ExpectFailed:
        m_err << "expect failed: " << lineNumber << ": " << outcome.wanted << ", " << outcome.found << '\n';
        m_err.flush();
        return LineStatus::ExpectFailed;
    }
    return LineStatus::Error;
}

int Console::runScript(std::istream& input) {
    std::string line;
    int lineNumber = 0;
    while (std::getline(input, line)) {
        ++lineNumber;
        if (runLine(line, lineNumber) != LineStatus::Done) {
            return 1;
        }
    }
    return 0;
}

void Console::runInteractive(std::istream& input) {
    std::string line;
    int lineNumber = 0;
    while (std::getline(input, line)) {
        ++lineNumber;
        (void)runLine(line, lineNumber);
        m_out.flush();
    }
}

} // namespace handset
