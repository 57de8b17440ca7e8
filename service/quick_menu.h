// The quick menu window that the main tray icon opens.
#pragma once

// The standard headers come before the platform's, whose wcstol would otherwise be taken into
// the standard library's own overloads of it.
#include <atomic>
#include <string>

#include "platform/platform.h"

// Window procedure of the class "PALKAOMenu".
LRESULT quickMenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
