// The tabbed Options dialog.
#pragma once

// The standard headers come before the platform's, whose wcstol would otherwise be taken into
// the standard library's own overloads of it.
#include <atomic>
#include <string>

#include "platform/platform.h"

#define IDD_OPTIONS 110

// Dialog procedure of the Options dialog; the dialog ends with 1 after OK, 0 otherwise.
INT_PTR optionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
