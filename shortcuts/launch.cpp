/*
 * Starts programs without waiting for them to end, and opens a page of the control panel by acting
 * on its window. openClockPage starts the panel, waits until a dialog holding the expected control
 * is visible, then sends that control a tap. Failures are silent: a program that does not start or
 * a page that does not appear in time just ends the call.
 */
#include "launch.h"

void startProgram(const WCHAR* pathOrName, const WCHAR* commandLine) {
    PROCESS_INFORMATION info = {};
    if (!CreateProcess(pathOrName, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info))
        return;
    if (info.hThread != nullptr)
        CloseHandle(info.hThread);
    if (info.hProcess != nullptr)
        CloseHandle(info.hProcess);
}

namespace {

const DWORD DIALOG_POLL_MS = 50;
const int CLOCK_TABS_CONTROL_ID = 40640;
const int CLASS_NAME_UNITS = 256;

bool isDialogWithControl(HWND window, int controlId) {
    WCHAR className[CLASS_NAME_UNITS] = {};
    GetClassName(window, className, CLASS_NAME_UNITS);
    return lstrcmpi(className, u"Dialog") == 0 && GetDlgItem(window, controlId) != nullptr;
}

// The first top-level window of class "Dialog" that has a child control with this id.
HWND findDialogWithControl(int controlId) {
    for (HWND window = FindWindow(u"Dialog", nullptr); window != nullptr;
         window = GetWindow(window, GW_HWNDNEXT)) {
        if (isDialogWithControl(window, controlId))
            return window;
    }
    return nullptr;
}

} // namespace

// Both phases, finding the dialog and waiting for it to show, share the one waitMs limit. Returns
// null when it runs out or the dialog is destroyed meanwhile.
HWND waitForDialogWithControl(int controlId, DWORD waitMs) {
    DWORD waitStart = GetTickCount();
    HWND dialog = findDialogWithControl(controlId);
    while (dialog == nullptr) {
        // The unsigned difference stays right when the tick count wraps past zero.
        if (GetTickCount() - waitStart >= waitMs)
            return nullptr;
        Sleep(DIALOG_POLL_MS);
        dialog = findDialogWithControl(controlId);
    }
    while (!IsWindowVisible(dialog)) {
        if (!IsWindow(dialog) || GetTickCount() - waitStart >= waitMs)
            return nullptr;
        Sleep(DIALOG_POLL_MS);
    }
    return dialog;
}

void tapControl(HWND control, int x, int y) {
    LPARAM point = MAKELPARAM(x, y);
    SendMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessage(control, WM_LBUTTONUP, 0, point);
}

void openClockPage(int x, DWORD waitMs) {
    startProgram(u"\\Windows\\ctlpnl.exe", u"cplmain.cpl,16,1");
    HWND page = waitForDialogWithControl(CLOCK_TABS_CONTROL_ID, waitMs);
    if (page == nullptr)
        return;
    HWND control = GetDlgItem(page, CLOCK_TABS_CONTROL_ID);
    RECT rect = {};
    GetClientRect(control, &rect);
    // Taps 10 pixels above the control's lower edge: y = 190 for a height of 200.
    tapControl(control, x, rect.bottom - 10);
}
