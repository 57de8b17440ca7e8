// The console's commands, in one table: adding a command is one handler and one row.
#pragma once

#include <ostream>
#include <span>

#include "handset/command.h"

namespace handset {

std::span<const Command> commandTable();

struct CommandMatch {
    const Command* command = nullptr;
    std::size_t nameWords = 0; // how many of the line's words name the command
};

/// The command whose name the line's leading unquoted words spell, the longest name first.
CommandMatch findCommand(std::span<const Word> words);

/// One line for each command: its name and usage, then its help line.
void printCommandHelp(std::ostream& out);

} // namespace handset
