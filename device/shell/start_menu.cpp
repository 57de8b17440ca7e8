/*
 * Builds a popup menu from the shortcut files of two folders, waits for a choice and starts it.
 * Each folder is read into a sorted vector, and an entry's position plus the folder's first
 * command makes its menu command. The same subtraction finds the shortcut again, so the vectors
 * must not change while the menu is open. Nothing is kept between calls.
 */
#include "device/shell/start_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "device/programs/programs.h"
#include "platform/files.h"
#include "platform/host/screen_layout.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/strings.h"
#include "platform/user.h"

namespace device::shell {

namespace {

constexpr std::u16string_view kShortcutExtension = u".lnk";
// Menu commands: the Start Menu folder's shortcuts from 1, the Programs folder's from 1001.
constexpr UINT kFolderCommands = 1;
// The ranges stay apart while each folder has at most 1000 shortcuts; 0 stays free because it
// means no choice.
constexpr UINT kProgramsCommands = 1001;
constexpr UINT kSettingsCommand = 2001;

struct Shortcut {
    std::u16string name; // as the menu shows it
    std::u16string path; // the shortcut file's device path
};

// Returns an empty path on failure, which shortcutsIn treats as a folder without shortcuts.
std::u16string folderPath(int folder) {
    LPITEMIDLIST list = nullptr;
    WCHAR path[MAX_PATH] = {};
    if (SHGetSpecialFolderLocation(nullptr, folder, &list) != S_OK || !SHGetPathFromIDList(list, path)) {
        return {};
    }
    return path;
}

bool isShortcutName(std::u16string_view name) {
    // The strict comparison rejects a file called just ".lnk", which would leave no name to show.
    return name.size() > kShortcutExtension.size() &&
           platform::equalsIgnoreCase(name.substr(name.size() - kShortcutExtension.size()),
                                      kShortcutExtension);
}

bool beforeIgnoringCase(const Shortcut& a, const Shortcut& b) {
    return lstrcmpi(a.name.c_str(), b.name.c_str()) < 0;
}

/// The shortcut files directly in a folder, sorted by name.
std::vector<Shortcut> shortcutsIn(const std::u16string& folder) {
    std::vector<Shortcut> shortcuts;
    // An empty folder would make the pattern "\*" and list the root instead.
    if (folder.empty()) {
        return shortcuts;
    }
    WIN32_FIND_DATA found{};
    std::u16string pattern = folder + u"\\*";
    HANDLE search = FindFirstFile(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return shortcuts;
    }
    do {
        std::u16string_view name = platform::view(found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && isShortcutName(name)) {
            // "Notes.lnk" is shown as "Notes", while the path keeps the extension so that the
            // shell can open the file.
            shortcuts.push_back(
                Shortcut{std::u16string(name.substr(0, name.size() - kShortcutExtension.size())),
                         folder + u"\\" + std::u16string(name)});
        }
    } while (FindNextFile(search, &found));
    FindClose(search);
    std::sort(shortcuts.begin(), shortcuts.end(), beforeIgnoringCase);
    return shortcuts;
}

void appendShortcuts(HMENU menu, const std::vector<Shortcut>& shortcuts, UINT firstCommand) {
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        AppendMenu(menu, MF_STRING, firstCommand + i, shortcuts[i].name.c_str());
    }
}

void openShortcut(const Shortcut& shortcut) {
    SHELLEXECUTEINFO open{};
    open.cbSize = sizeof(open);
    open.lpFile = shortcut.path.c_str();
    ShellExecuteEx(&open);
}

void startSettings() {
    PROCESS_INFORMATION started{};
    if (CreateProcess(programs::kControlPanelProgram, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      nullptr, &started)) {
        // Closing the handles does not end the started program.
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
}

} // namespace

void openStartMenu(HWND taskbar) {
    const std::vector<Shortcut> folder = shortcutsIn(folderPath(CSIDL_STARTMENU));
    const std::vector<Shortcut> programs = shortcutsIn(folderPath(CSIDL_PROGRAMS));
    HMENU menu = CreatePopupMenu();
    appendShortcuts(menu, folder, kFolderCommands);
    if (!folder.empty()) {
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    }
    HMENU programsMenu = CreatePopupMenu();
    appendShortcuts(programsMenu, programs, kProgramsCommands);
    // Once attached, the submenu belongs to the menu, so the single DestroyMenu below frees both.
    AppendMenu(menu, MF_POPUP | (programs.empty() ? MF_GRAYED : 0), reinterpret_cast<UINT_PTR>(programsMenu),
               u"Programs");
    AppendMenu(menu, MF_STRING, kSettingsCommand, u"Settings");
    // TPM_RETURNCMD makes the call wait and return the chosen command, or 0 when the menu is
    // dismissed, which matches no branch below.
    UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, 0,
                                                   platform::host::kTaskbarHeight, 0, taskbar, nullptr));
    DestroyMenu(menu);
    // The lookup uses the vectors, not the destroyed menu: command 1003 opens programs[2].
    if (chosen >= kFolderCommands && chosen < kFolderCommands + folder.size()) {
        openShortcut(folder[chosen - kFolderCommands]);
    } else if (chosen >= kProgramsCommands && chosen < kProgramsCommands + programs.size()) {
        openShortcut(programs[chosen - kProgramsCommands]);
    } else if (chosen == kSettingsCommand) {
        startSettings();
    }
}

} // namespace device::shell
