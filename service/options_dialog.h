// The tabbed Options dialog.
#pragma once

#include "platform/platform.h"
#include "resource.h"

// Dialog procedure of the Options dialog; the dialog ends with 1 after OK, 0 otherwise.
INT_PTR optionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
