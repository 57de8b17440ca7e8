// Help on the console's commands: the forms of one command with an example, and the nearest
// commands to a name that is none.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "handset/tokenizer.h"

namespace handset {

/// The names of the commands nearest to what was typed (one or two words), nearest first; none
/// when nothing is close.
std::vector<std::string> nearestCommands(std::span<const Word> words);

/// `unknown command: NAME`, with the nearest commands when there are some.
std::string unknownCommandMessage(std::span<const Word> words);

/// An example line of the command, or empty when it has none.
std::string_view commandExample(std::string_view name);

/// Prints the forms of every command whose name starts with the words (`help reg` shows the four
/// reg commands), each with its help line and an example. False, printing nothing, when no
/// command starts so.
bool printCommandForms(std::span<const Word> words, std::ostream& out);

} // namespace handset
