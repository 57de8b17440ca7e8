// Opening files through the shell: a program file starts with the caller's parameters; any other
// file starts the program that its type names under HKEY_CLASSES_ROOT.
//
// Rules
// - The verb is "open" when none is given; verbs compare without regard to case. A program file
//   (".exe") knows only "open".
// - A name without a leading backslash is taken from lpDirectory when one is given, else from
//   \Windows, where the device keeps its programs and sounds.
// - A document's type is its extension's key (".wav"), whose default value names a class; the
//   class's shell\VERB\command default value is the command line, its program first (quoted when
//   it holds spaces). "%1" stands for the file; the file always reaches the program quoted, and a
//   command without "%1" gets the quoted file appended. Parameters are passed to programs only:
//   a document's command says what its program is given.
// - A shortcut file (".lnk") starts what it points to (shortcut_files.h): a program with the
//   shortcut's arguments, or a document opened as above. A missing or unreadable shortcut is
//   ERROR_FILE_NOT_FOUND; a shortcut to a shortcut, or a verb other than "open", ERROR_NO_ASSOCIATION.
// - Errors: a missing document ERROR_FILE_NOT_FOUND (a missing program: whatever starting it
//   gives, ERROR_FILE_NOT_FOUND too); a document without a type, a class or the verb
//   ERROR_NO_ASSOCIATION; a bad structure ERROR_INVALID_PARAMETER. hInstApp reports the shell's
//   old-style result: above 32 on success, 2 (file not found) or 31 (no association) on failure.
// - The caller does not wait: the program runs once the caller blocks. With
//   SEE_MASK_NOCLOSEPROCESS, hProcess is a handle of the started process for the caller to close.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "shell/shortcut_files.h"

namespace {

constexpr std::uintptr_t kStartedResult = 42;
constexpr std::uintptr_t kFileNotFoundResult = 2;
constexpr std::uintptr_t kNoAssociationResult = 31;

std::u16string quotedPath(std::u16string_view path) {
    return u"\"" + std::u16string(path) + u"\"";
}

/// The extension of a path with its dot (".wav"), empty when its last name has none.
std::u16string extensionOf(std::u16string_view path) {
    std::size_t slash = path.find_last_of(u'\\');
    std::size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) {
        return {};
    }
    return std::u16string(path.substr(dot));
}

std::u16string resolvePath(std::u16string_view file, LPCWSTR directory) {
    if (!file.empty() && file.front() == u'\\') {
        return std::u16string(file);
    }
    std::u16string folder =
        directory && *directory ? std::u16string(platform::view(directory)) : u"\\Windows";
    if (folder.empty() || folder.back() != u'\\') {
        folder += u'\\';
    }
    return folder + std::u16string(file);
}

/// The default text value of a key below HKEY_CLASSES_ROOT; empty when it has none.
std::u16string classesText(const std::u16string& keyPath) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    WCHAR text[MAX_PATH * 2] = {};
    DWORD size = sizeof(text) - sizeof(WCHAR);
    DWORD type = 0;
    LONG result = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return {};
    }
    return std::u16string(platform::view(text));
}

struct Command {
    std::u16string program;
    std::u16string arguments;
};

/// Splits a command line of the registry into its program and the arguments with the file put in.
Command commandFor(std::u16string_view command, std::u16string_view file) {
    command = platform::shell::trimBlanks(command);
    Command result;
    std::u16string_view rest;
    if (!command.empty() && command.front() == u'"') {
        std::size_t close = command.find(u'"', 1);
        result.program =
            std::u16string(command.substr(1, close == std::u16string_view::npos ? close : close - 1));
        rest = close == std::u16string_view::npos ? std::u16string_view() : command.substr(close + 1);
    } else {
        std::size_t space = command.find(u' ');
        result.program = std::u16string(command.substr(0, space));
        rest = space == std::u16string_view::npos ? std::u16string_view() : command.substr(space);
    }
    rest = platform::shell::trimBlanks(rest);
    bool placed = false;
    for (std::size_t at = 0; at < rest.size(); ++at) {
        if (rest[at] == u'%' && at + 1 < rest.size() && rest[at + 1] == u'1') {
            bool alreadyQuoted =
                at > 0 && rest[at - 1] == u'"' && at + 2 < rest.size() && rest[at + 2] == u'"';
            result.arguments += alreadyQuoted ? std::u16string(file) : quotedPath(file);
            placed = true;
            ++at;
        } else {
            result.arguments += rest[at];
        }
    }
    if (!placed) {
        result.arguments += (result.arguments.empty() ? u"" : u" ") + quotedPath(file);
    }
    return result;
}

BOOL fail(LPSHELLEXECUTEINFO info, DWORD error, std::uintptr_t oldResult) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(oldResult);
    SetLastError(error);
    return FALSE;
}

} // namespace

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info) {
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (info->cbSize != sizeof(SHELLEXECUTEINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = nullptr;
    std::u16string_view file =
        info->lpFile ? platform::shell::trimBlanks(platform::view(info->lpFile)) : std::u16string_view();
    if (file.size() >= 2 && file.front() == u'"' && file.back() == u'"') {
        file = platform::shell::trimBlanks(file.substr(1, file.size() - 2));
    }
    if (file.empty()) {
        return fail(info, ERROR_FILE_NOT_FOUND, kFileNotFoundResult);
    }
    std::u16string_view verb = info->lpVerb && *info->lpVerb ? platform::view(info->lpVerb) : u"open";
    std::u16string path = resolvePath(file, info->lpDirectory);
    std::u16string extension = extensionOf(path);

    std::u16string program;
    std::u16string commandLine;
    if (platform::equalsIgnoreCase(extension, u".lnk")) {
        if (!platform::equalsIgnoreCase(verb, u"open")) {
            return fail(info, ERROR_NO_ASSOCIATION, kNoAssociationResult);
        }
        std::optional<platform::shell::ShortcutTarget> target = platform::shell::readShortcutTarget(path);
        if (!target) {
            return fail(info, ERROR_FILE_NOT_FOUND, kFileNotFoundResult);
        }
        std::u16string targetExtension = extensionOf(target->program);
        if (platform::equalsIgnoreCase(targetExtension, u".lnk")) {
            return fail(info, ERROR_NO_ASSOCIATION, kNoAssociationResult);
        }
        if (!targetExtension.empty() && !platform::equalsIgnoreCase(targetExtension, u".exe")) {
            // A shortcut to a document opens the document as the shell opens any.
            SHELLEXECUTEINFO document = *info;
            document.lpFile = target->program.c_str();
            document.lpParameters = nullptr;
            document.lpDirectory = nullptr;
            BOOL opened = ShellExecuteEx(&document);
            info->hInstApp = document.hInstApp;
            info->hProcess = document.hProcess;
            return opened;
        }
        program = target->program;
        commandLine = target->arguments;
    } else if (platform::equalsIgnoreCase(extension, u".exe")) {
        if (!platform::equalsIgnoreCase(verb, u"open")) {
            return fail(info, ERROR_NO_ASSOCIATION, kNoAssociationResult);
        }
        program = path;
        commandLine = info->lpParameters ? std::u16string(platform::view(info->lpParameters)) : u"";
    } else {
        DWORD attributes = GetFileAttributes(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return fail(info, ERROR_FILE_NOT_FOUND, kFileNotFoundResult);
        }
        std::u16string className =
            extension.empty() || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? u"" : classesText(extension);
        std::u16string command =
            className.empty() ? u""
                              : classesText(className + u"\\shell\\" + std::u16string(verb) + u"\\command");
        if (command.empty()) {
            return fail(info, ERROR_NO_ASSOCIATION, kNoAssociationResult);
        }
        Command split = commandFor(command, path);
        if (split.program.empty()) {
            return fail(info, ERROR_NO_ASSOCIATION, kNoAssociationResult);
        }
        program = std::move(split.program);
        commandLine = std::move(split.arguments);
    }

    PROCESS_INFORMATION started{};
    if (!CreateProcess(program.c_str(), commandLine.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       nullptr, &started)) {
        DWORD error = GetLastError();
        return fail(info, error, error == ERROR_FILE_NOT_FOUND ? kFileNotFoundResult : kNoAssociationResult);
    }
    if (started.hThread) {
        CloseHandle(started.hThread);
    }
    if ((info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0) {
        info->hProcess = started.hProcess;
    } else if (started.hProcess) {
        CloseHandle(started.hProcess);
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(kStartedResult);
    return TRUE;
}
