// The divert profile editor: the four forwarding numbers of profile editedProfileIndex.
#pragma once

#include "platform/platform.h"

// Dialog procedure of the editor; the dialog ends with 1 when a number changed and the profile was
// saved, 0 otherwise. On return divertRecord holds the current divert profile again.
INT_PTR divertEditorDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Hook procedure of the four number edits: the tap-and-hold menu (cut, copy, paste); every other
// message goes to the edit's own procedure, kept in its user data.
LRESULT numberEditHook(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
