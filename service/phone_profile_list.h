// The phone profile list dialog.
#pragma once

#include "platform/platform.h"
#include "resource.h"

// Dialog procedure of the phone profile list; the dialog ends with 1 when the current phone
// profile was changed, 0 otherwise.
INT_PTR phoneProfileListDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
