// The resident program's shared names and the two foreground helpers.
#include "program.h"

#include <cstdint>

HINSTANCE programInstance = nullptr;
WCHAR mainClassName[32] = {};
WCHAR programCaption[32] = {};
HWND mainWindow = nullptr;

void bringToForeground(HWND window) {
    if (window == nullptr)
        return;
    // The lowest bit of the handle asks for the window's owned windows to come along.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(window) | 1));
}

void startProgram(const WCHAR* pathOrName, const WCHAR* commandLine) {
    PROCESS_INFORMATION info = {};
    if (!CreateProcess(pathOrName, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info))
        return;
    if (info.hThread != nullptr)
        CloseHandle(info.hThread);
    if (info.hProcess != nullptr)
        CloseHandle(info.hProcess);
}
