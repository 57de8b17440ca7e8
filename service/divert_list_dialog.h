// The divert profile list dialog.
#pragma once

#include "platform/platform.h"
#include "resource.h"

// Dialog procedure of the divert profile list; the dialog ends with 1 when the current divert
// profile was changed and saved, 0 otherwise.
INT_PTR divertListDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
