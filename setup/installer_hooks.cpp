// The set-up library's four entry points, which the installer calls around copying and removing
// the package's files: the licence agreement, stopping and starting the resident program,
// switching the Today item and clearing the shortcut list.
#include <cstring>

#include "platform/platform.h"
#include "resource.h"

namespace {

HINSTANCE moduleInstance = nullptr;

const WCHAR RESIDENT_CLASS[] = u"__NORVPLUS__";
const WCHAR RESIDENT_PROGRAM[] = u"\\Windows\\norvplus.exe";
const WCHAR COMPANION_LIBRARY[] = u"\\Windows\\Qorbel.dll";
const UINT LICENCE_TIMER = 911;
const UINT LICENCE_TIMER_MS = 500;
const WPARAM TODAY_RELOAD = 0xF2;
const DWORD INSTALL_CLOSE_WAIT_MS = 3000;
const DWORD UNINSTALL_CLOSE_WAIT_MS = 1000;
const DWORD BROADCAST_PAUSE_MS = 1000;
// The resident program's window is destroyed and looked for again at most this many times; a
// window that keeps coming back does not hold the installer for good.
const int CLOSE_PASSES = 10;

using InstallInitEntry = int (*)(HWND, BOOL, BOOL, LPCWSTR);

// The library's own instance: saved when the library is attached, else looked up by name.
HINSTANCE instance() {
    if (moduleInstance == nullptr)
        moduleInstance = GetModuleHandle(u"norvsetup.dll");
    return moduleInstance;
}

// Walks down from Software one level at a time, creating the levels that are missing, and writes
// Enabled only when all four are open. A failure part-way leaves the value as it was and is not
// reported to the caller.
void setTodayItemEnabled(BOOL enabled) {
    HKEY software = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_ALL_ACCESS, &software) != ERROR_SUCCESS)
        return;
    const WCHAR* levels[] = {u"Microsoft", u"Today", u"Items", u"Norv Plus"};
    HKEY opened[4] = {};
    HKEY parent = software;
    int count = 0;
    for (const WCHAR* level : levels) {
        DWORD disposition = 0;
        if (RegCreateKeyEx(parent, level, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           &opened[count], &disposition) != ERROR_SUCCESS)
            break;
        // Each opened key is the parent of the next and stays open until the end. If "Items"
        // cannot be opened, count stops at 2: nothing is written, and the loop below closes
        // "Today", then "Microsoft".
        parent = opened[count++];
    }
    if (count == 4) {
        DWORD value = enabled ? 1 : 0;
        RegSetValueEx(opened[3], u"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                      sizeof(value));
    }
    while (count > 0)
        RegCloseKey(opened[--count]);
    RegCloseKey(software);
}

// Deletes the numbered values that NoOfApp announces, then NoOfApp itself; a count of 3 removes
// App0, App1 and App2. The keys themselves stay, and are created empty if they were missing.
void clearShortcutList() {
    HKEY software = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_ALL_ACCESS, &software) != ERROR_SUCCESS)
        return;
    HKEY norv = nullptr;
    HKEY program = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(software, u"Norv", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &norv, &disposition) ==
        ERROR_SUCCESS) {
        if (RegCreateKeyEx(norv, u"NorvPlus", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &program,
                           &disposition) == ERROR_SUCCESS) {
            DWORD count = 0;
            DWORD size = sizeof(count);
            DWORD type = 0;
            // A value that is missing or not exactly four bytes long counts as an empty list, so
            // the loop below deletes nothing.
            if (RegQueryValueEx(program, u"NoOfApp", nullptr, &type, reinterpret_cast<BYTE*>(&count),
                                &size) != ERROR_SUCCESS ||
                size != sizeof(count))
                count = 0;
            for (DWORD index = 0; index < count; ++index) {
                // Sixteen units hold "App", the longest int with its sign (11 characters) and the
                // terminator.
                WCHAR name[16] = {};
                wsprintf(name, u"App%d", static_cast<int>(index));
                RegDeleteValue(program, name);
            }
            RegDeleteValue(program, u"NoOfApp");
            RegCloseKey(program);
        }
        RegCloseKey(norv);
    }
    RegCloseKey(software);
}

// SendMessage returns only after the receiving windows have handled the message, so callers must
// write the Enabled value first for a listener to find the new state.
void broadcastTodayReload() {
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, TODAY_RELOAD, 0);
}

// Asks the resident program to end (it closes its main window itself: another process's window
// cannot be destroyed from here), then destroys what is left of it until there is none, waiting
// between the passes.
void closeResidentProgram(DWORD waitMs) {
    if (HWND window = FindWindow(RESIDENT_CLASS, nullptr))
        SendMessage(window, WM_CLOSE, 0, 0);
    // The wait follows each pass that still found a window, so a program that ended on WM_CLOSE
    // costs no delay. The longest total is 10 x 3000 ms = 30 s on installing and 10 s on
    // uninstalling.
    for (int pass = 0; pass < CLOSE_PASSES; ++pass) {
        HWND window = FindWindow(RESIDENT_CLASS, nullptr);
        if (window == nullptr)
            return;
        DestroyWindow(window);
        Sleep(waitMs);
    }
}

// Passes the installer's arguments on to the companion library's own Install_Init. A library that
// does not load or lacks the entry is skipped silently, and the entry's result is ignored, so the
// companion cannot stop the installation.
void callCompanion(HWND parent, BOOL firstCall, BOOL previouslyInstalled, LPCWSTR folder) {
    HMODULE companion = LoadLibrary(COMPANION_LIBRARY);
    if (companion == nullptr)
        return;
    auto entry = reinterpret_cast<InstallInitEntry>(GetProcAddress(companion, u"Install_Init"));
    if (entry != nullptr)
        entry(parent, firstCall, previouslyInstalled, folder);
    FreeLibrary(companion);
}

void showLicenceText(HWND dialog) {
    HRSRC found = FindResource(instance(), MAKEINTRESOURCE(IDR_LICENCE_TEXT), u"BINARY");
    if (found == nullptr)
        return;
    DWORD size = SizeofResource(instance(), found);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(instance(), found)));
    if (bytes == nullptr)
        return;
    // Both buffers come zeroed from LPTR. mbstowcs writes at most size units and adds no
    // terminator when it fills them all, so the spare units end the text: 100 bytes get 102 units.
    auto* text = static_cast<WCHAR*>(LocalAlloc(LPTR, (size + 2) * sizeof(WCHAR)));
    auto* eightBit = static_cast<char*>(LocalAlloc(LPTR, size + 1));
    if (text != nullptr && eightBit != nullptr) {
        // The resource is not terminated: convert a terminated copy of its n bytes.
        std::memcpy(eightBit, bytes, size);
        mbstowcs(text, eightBit, size);
        SetDlgItemText(dialog, IDC_LICENCE_TEXT, text);
    }
    // Both are freed whichever allocation failed; LocalFree accepts null.
    LocalFree(eightBit);
    LocalFree(text);
}

// Ends with 1 for acceptance and 0 for refusal or a failed initialisation; Install_Init cancels on
// 0. The timer started here polls the text's scroll position to decide when the accept button is
// enabled.
INT_PTR licenceDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        SHINITDLGINFO info = {SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
        if (!SHInitDialog(&info)) {
            EndDialog(dialog, 0);
            return FALSE;
        }
        SHMENUBARINFO bar = {};
        bar.cbSize = sizeof(bar);
        bar.hwndParent = dialog;
        bar.dwFlags = SHCMBF_EMPTYBAR;
        SHCreateMenuBar(&bar);
        showLicenceText(dialog);
        SetFocus(GetDlgItem(dialog, IDC_LICENCE_TEXT));
        SetTimer(dialog, LICENCE_TIMER, LICENCE_TIMER_MS, nullptr);
        SetForegroundWindow(dialog);
        // FALSE tells the dialog manager to leave the focus on the text, where it was just set;
        // TRUE would move it to the default control.
        return FALSE;
    }
    case WM_SIZE: {
        RECT client = {};
        GetClientRect(dialog, &client);
        int width = client.right - client.left;
        const UINT flags = SWP_NOZORDER;
        // The text keeps an 8-pixel margin and leaves the bottom strip to the buttons. In a 240 x
        // 268 client area it ends at y = 236, the buttons start at y = 238, and they span x = 59
        // to 119 and 121 to 181.
        SetWindowPos(GetDlgItem(dialog, IDC_LICENCE_TEXT), nullptr, 8, 8, client.right - 16,
                     client.bottom - 40, flags);
        SetWindowPos(GetDlgItem(dialog, IDC_LICENCE_ACCEPT), nullptr, width / 2 - 61, client.bottom - 30, 60,
                     20, flags);
        SetWindowPos(GetDlgItem(dialog, IDC_LICENCE_DECLINE), nullptr, width / 2 + 1, client.bottom - 30, 60,
                     20, flags);
        return TRUE;
    }
    case WM_TIMER:
        // The first visible line is 0 until the text has been scrolled down. Once it has, the
        // timer is stopped, so scrolling back up does not disable the button again.
        if (SendDlgItemMessage(dialog, IDC_LICENCE_TEXT, EM_GETFIRSTVISIBLELINE, 0, 0) != 0) {
            EnableWindow(GetDlgItem(dialog, IDC_LICENCE_ACCEPT), TRUE);
            KillTimer(dialog, LICENCE_TIMER);
        }
        return TRUE;
    case WM_COMMAND:
        // The two ids equal IDOK and IDCANCEL, so a standard cancel command counts as declining.
        if (LOWORD(wParam) == IDC_LICENCE_ACCEPT)
            EndDialog(dialog, 1);
        else if (LOWORD(wParam) == IDC_LICENCE_DECLINE)
            EndDialog(dialog, 0);
        return TRUE;
    default:
        break;
    }
    return FALSE;
}

} // namespace

MODULE_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        moduleInstance = module;
    return TRUE;
}

// Returns 1 to cancel the installation and 0 to continue. The companion runs before the licence is
// shown; the resident program, the Today item and the shortcut list are touched only after the
// dialog, so declining leaves them as they were.
MODULE_EXPORT int Install_Init(HWND parent, BOOL firstCall, BOOL previouslyInstalled, LPCWSTR folder) {
    callCompanion(parent, firstCall, previouslyInstalled, folder);
    if (DialogBoxParam(instance(), MAKEINTRESOURCE(IDD_LICENCE), nullptr, licenceDialog, 0) == 0)
        return 1;
    closeResidentProgram(INSTALL_CLOSE_WAIT_MS);
    // The item is switched off before the broadcast, and the pause gives the listeners a second to
    // act on it before the installer goes on.
    setTodayItemEnabled(FALSE);
    broadcastTodayReload();
    Sleep(BROADCAST_PAUSE_MS);
    clearShortcutList();
    return 0;
}

// Runs after the files are in place. A resident program that fails to start does not fail the
// installation: the Today item is enabled and 0 returned either way.
MODULE_EXPORT int Install_Exit(HWND, LPCWSTR, WORD, WORD, WORD, WORD, WORD) {
    PROCESS_INFORMATION process = {};
    if (CreateProcess(RESIDENT_PROGRAM, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                      &process)) {
        // Closing the handles only gives up this side's references; the started program runs on.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    setTodayItemEnabled(TRUE);
    broadcastTodayReload();
    return 0;
}

// Takes the same steps as Install_Init after the licence, with the shorter wait between closing
// passes, and always lets the removal continue.
MODULE_EXPORT int Uninstall_Init(HWND, LPCWSTR) {
    closeResidentProgram(UNINSTALL_CLOSE_WAIT_MS);
    setTodayItemEnabled(FALSE);
    broadcastTodayReload();
    Sleep(BROADCAST_PAUSE_MS);
    clearShortcutList();
    return 0;
}

// Nothing remains to be done here, as Uninstall_Init has already done the clearing up.
MODULE_EXPORT int Uninstall_Exit(HWND) {
    return 0;
}
