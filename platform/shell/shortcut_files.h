// Shortcut files (".lnk") as the shell reads them, to start what they point to.
//
// Rules
// - A shortcut file is text: the length of its command in decimal, "#", then the command, ended
//   by the file's end or its first control character (a line break). Bytes are read as UTF-8.
// - The command is a program, optionally quoted, then its arguments; it may end with "?" and an
//   icon's file and index, which is no part of what is started.
// - A program that starts with ":" names an entry of the shell's application index: the command
//   registered as value "1" of HKLM\SOFTWARE\Microsoft\Shell\Rai\:NAME stands in its place, the
//   shortcut's own arguments (if any) following the registered ones.
// - Unquoted, the program ends after ".exe" when it has that, else at the first space.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::shell {

struct ShortcutTarget {
    std::u16string program;
    std::u16string arguments;
};

/// The text without the spaces and tabs at its ends.
std::u16string_view trimBlanks(std::u16string_view text);

/// What the shortcut file at that device path starts; nothing when the file cannot be read, holds
/// no command, or names an index entry that is not registered.
std::optional<ShortcutTarget> readShortcutTarget(const std::u16string& devicePath);

} // namespace platform::shell
