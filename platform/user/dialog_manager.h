// The dialog manager: dialogs made from templates, their font and units, keyboard navigation
// between their controls and the default processing of the dialog class.
#pragma once

#include <optional>
#include <string>

#include "platform/user.h"
#include "resources/dialog_template.h"

namespace platform::user {

/// Dialog base units of a font: the average width of the letters A..Z and a..z (rounded as the
/// platform does) and the character height, in pixels.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

DialogBaseUnits baseUnitsOf(HFONT font);

/// The platform's rounding a * b / c (half away from zero), as dialog units are converted.
int mulDiv(int a, int b, int c);

/// Creates a dialog window from a parsed template: hidden, with its font, its controls in template
/// order and WM_INITDIALOG handled (focus set as its answer asks). The window is shown afterwards
/// when the template says WS_VISIBLE and showNow is set. Null when the window or a control cannot
/// be made (the last error says why).
HWND createDialogFromTemplate(HINSTANCE instance, const resources::DialogTemplate& dialogTemplate, HWND owner,
                              DLGPROC procedure, LPARAM initParam, bool showNow);

/// The parsed template of a module's dialog resource; nothing (with the last error set) when it is
/// missing or damaged.
std::optional<resources::DialogTemplate> loadDialogTemplate(HINSTANCE instance, LPCWSTR templateName);

/// The default processing of a dialog window for what its dialog procedure did not handle.
LRESULT defaultDialogProcessing(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/// True when the window is a push button (plain or default) of the button class.
bool isPushButton(HWND window);

/// The first control of the dialog that can take the focus (visible, enabled, WS_TABSTOP), or null.
HWND firstTabStop(HWND dialog);

/// Moves the focus to a control of a dialog, selecting an edit's text as the platform does.
void focusDialogControl(HWND dialog, HWND control);

} // namespace platform::user
