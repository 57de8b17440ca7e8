// What a console command is: a handler with its usage and help line, run with the line's words
// after the command name. Handlers check every argument before they act, so a command that fails
// has changed nothing.
#pragma once

#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "handset/session.h"
#include "handset/tokenizer.h"
#include "platform/host/machine.h"

namespace handset {

class Outcome {
  public:
    enum class Kind { Done, Error, ExpectFailed };

    static Outcome done() { return Outcome{Kind::Done, {}, {}, {}}; }
    static Outcome error(std::string what) { return Outcome{Kind::Error, std::move(what), {}, {}}; }
    static Outcome expectFailed(std::string wanted, std::string found) {
        return Outcome{Kind::ExpectFailed, {}, std::move(wanted), std::move(found)};
    }

    Kind kind;
    std::string what;
    std::string wanted;
    std::string found;
};

struct CommandContext {
    platform::Machine& machine;
    std::ostream& out;
    /// The console's state between commands; none for a command run on its own.
    ConsoleSession* session = nullptr;
};

using CommandArguments = std::span<const Word>;
using CommandHandler = Outcome (*)(CommandContext& context, CommandArguments arguments);

struct Command {
    std::string_view name;  // one or two words: "wait", "reg get"
    std::string_view usage; // the arguments after the name, as `help` shows them
    std::string_view help;  // one line
    std::size_t minArguments;
    std::size_t maxArguments;
    CommandHandler handler;
};

inline constexpr std::size_t kAnyNumber = static_cast<std::size_t>(-1);

} // namespace handset
