// The quick menu window that the main tray icon opens: the running programs, and the way into the
// Options dialog.
#pragma once

#include "platform/platform.h"

// Starts a fill of the task list; the window repaints when it has the new rows.
#define MSG_MENU_REFRESH (WM_USER + 0)

// Window procedure of the class "PALKAOMenu".
LRESULT quickMenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
