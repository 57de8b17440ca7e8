// The quick menu window that the main tray icon opens.
#pragma once

#include "platform/platform.h"

// Window procedure of the class "PALKAOMenu".
LRESULT quickMenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
