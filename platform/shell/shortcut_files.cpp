/*
 * Turns a shortcut file into a program and its arguments. The bytes read from the device are cut
 * down to the command text, which is split in two; a program starting with a colon is then looked
 * up in the registry and the command found there is split the same way. Failures on this path come
 * out as an empty optional or an empty string, and the last step maps both to "nothing to start".
 */
#include "shell/shortcut_files.h"

#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "platform/registry.h"

namespace platform::shell {

namespace {

// A shortcut's command is short; a longer file is not a shortcut the shell reads to its end.
constexpr DWORD kMaxShortcutBytes = 4096;

std::optional<std::string> readFileBytes(const std::u16string& devicePath) {
    HANDLE file =
        CreateFile(devicePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string bytes(kMaxShortcutBytes, '\0');
    DWORD read = 0;
    BOOL ok = ReadFile(file, bytes.data(), kMaxShortcutBytes, &read, nullptr);
    CloseHandle(file);
    if (!ok) {
        return std::nullopt;
    }
    bytes.resize(read);
    return bytes;
}

/// The command of a shortcut file's text, without its icon part.
std::u16string commandOf(std::string_view bytes) {
    std::size_t hash = bytes.find('#');
    if (hash == std::string_view::npos) {
        return {};
    }
    // The decimal length before the "#" is skipped, not compared; the end comes from the scan
    // below.
    std::string_view command = bytes.substr(hash + 1);
    std::size_t end = 0;
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // end the command at its first non-ASCII letter.
    while (end < command.size() && static_cast<unsigned char>(command[end]) >= 0x20) {
        ++end;
    }
    std::u16string text = fromUtf8(command.substr(0, end));
    if (std::size_t icon = text.find(u'?'); icon != std::u16string::npos) {
        text.resize(icon);
    }
    return std::u16string(trimBlanks(text));
}

// Copies both parts into strings, so the result outlives the text the view points at.
ShortcutTarget splitCommand(std::u16string_view command) {
    command = trimBlanks(command);
    if (!command.empty() && command.front() == u'"') {
        std::size_t close = command.find(u'"', 1);
        if (close == std::u16string_view::npos) {
            return ShortcutTarget{std::u16string(command.substr(1)), {}};
        }
        return ShortcutTarget{std::u16string(command.substr(1, close - 1)),
                              std::u16string(trimBlanks(command.substr(close + 1)))};
    }
    std::size_t end = command.find(u' ');
    // A blank inside an unquoted path must not end the program: in "\Windows\my app.exe -q" the
    // match at 15 sets the end to 19, leaving "-q" as arguments. Requiring a blank or the end
    // after ".exe" passes over names such as "a.exe.bak".
    for (std::size_t at = 0; at + 4 <= command.size(); ++at) {
        if (equalsIgnoreCase(command.substr(at, 4), u".exe") &&
            (at + 4 == command.size() || command[at + 4] == u' ')) {
            end = at + 4;
            break;
        }
    }
    if (end == std::u16string_view::npos) {
        return ShortcutTarget{std::u16string(command), {}};
    }
    return ShortcutTarget{std::u16string(command.substr(0, end)),
                          std::u16string(trimBlanks(command.substr(end)))};
}

/// The command the application index registers for a name (with its colon); empty when none.
std::u16string indexCommand(const std::u16string& name) {
    HKEY key = nullptr;
    std::u16string path = u"SOFTWARE\\Microsoft\\Shell\\Rai\\" + name;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    WCHAR text[MAX_PATH * 2] = {};
    // One character is held back from the size, so the zeroed buffer still ends in a terminator
    // when the stored string has none.
    DWORD size = sizeof(text) - sizeof(WCHAR);
    DWORD type = 0;
    LONG result = RegQueryValueEx(key, u"1", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        return {};
    }
    return std::u16string(view(text));
}

} // namespace

std::u16string_view trimBlanks(std::u16string_view text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<ShortcutTarget> readShortcutTarget(const std::u16string& devicePath) {
    std::optional<std::string> bytes = readFileBytes(devicePath);
    if (!bytes) {
        return std::nullopt;
    }
    ShortcutTarget target = splitCommand(commandOf(*bytes));
    if (!target.program.empty() && target.program.front() == u':') {
        ShortcutTarget registered = splitCommand(indexCommand(target.program));
        // Only one lookup is made: an entry that leads to another colon name is refused, so
        // entries cannot form a loop.
        if (registered.program.empty() || registered.program.front() == u':') {
            return std::nullopt;
        }
        if (!target.arguments.empty()) {
            // With ":foo -b" in the shortcut and "\Windows\foo.exe -a" registered, the arguments
            // become "-a -b".
            registered.arguments += (registered.arguments.empty() ? u"" : u" ") + target.arguments;
        }
        target = std::move(registered);
    }
    if (target.program.empty()) {
        return std::nullopt;
    }
    return target;
}

} // namespace platform::shell
