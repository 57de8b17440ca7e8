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
