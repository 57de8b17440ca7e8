/*
 * Builds a page that lists the installed packages and starts the installer to take one away. No
 * state is kept here: filling and removing both find the list by its control id on the page, so
 * the controls must exist first. The selected row's text is the package name that goes onto the
 * uninstall command line.
 */
#include "device/programs/remove_programs_page.h"

#include <string>

#include "device/installer/install_record.h"
#include "device/installer/installer.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace device::programs {

void addRemoveProgramsControls(HINSTANCE instance, HWND page) {
    RECT client{};
    GetClientRect(page, &client);
    CreateWindowEx(0, u"LISTBOX", nullptr,
                   WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_NOTIFY | LBS_HASSTRINGS, 8, 50,
                   client.right - 16, 140, page,
                   reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kProgramListId)), instance, nullptr);
    CreateWindowEx(0, u"BUTTON", u"Remove", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 8, 196, 80,
                   22, page, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kRemoveButtonId)), instance,
                   nullptr);
    fillProgramList(page);
}

void fillProgramList(HWND page) {
    HWND list = GetDlgItem(page, kProgramListId);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const std::u16string& name : installer::installedPackages()) {
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    // With no packages there is no row to select, and removeChosenProgram then returns null.
    SendMessage(list, LB_SETCURSEL, 0, 0);
}

HANDLE removeChosenProgram(HWND page) {
    HWND list = GetDlgItem(page, kProgramListId);
    LRESULT chosen = SendMessage(list, LB_GETCURSEL, 0, 0);
    LRESULT length = chosen < 0 ? -1 : SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(chosen), 0);
    if (length < 0) {
        return nullptr;
    }
    // One extra unit holds the null that LB_GETTEXT writes: a length of 5 needs 6, and the resize
    // drops it again.
    std::u16string name(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(name.data()));
    name.resize(static_cast<std::size_t>(length));
    // The quotes mark where a name with spaces begins and ends.
    std::u16string commandLine = std::u16string(installer::kUninstallSwitch) + u" \"" + name + u"\"";
    PROCESS_INFORMATION process{};
    if (!CreateProcess(installer::kInstallerProgram, commandLine.c_str(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, nullptr, &process)) {
        return nullptr;
    }
    // Only the process handle goes to the caller, who must close it.
    CloseHandle(process.hThread);
    return process.hProcess;
}

} // namespace device::programs
