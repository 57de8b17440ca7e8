// The phone profile editor: volumes, ring type, ring tone and vibrate of the profile
// `editedProfileIndex`.
#pragma once

#include "platform/platform.h"
#include "resource.h"

// Dialog procedure of the phone profile editor; the dialog saves the profile when it closes and
// ends with 1 when a field changed, 0 otherwise.
INT_PTR phoneProfileEditorDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
