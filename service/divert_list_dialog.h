// The divert profile list dialog.
#pragma once

// The standard headers come before the platform's, whose wcstol would otherwise be taken into
// the standard library's own overloads of it.
#include <atomic>
#include <string>

#include "platform/platform.h"

#define IDD_DIVERT_LIST 140

// Dialog procedure of the divert profile list; the dialog ends with 1 when the current divert
// profile was changed and saved, 0 otherwise.
INT_PTR divertListDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
