// The standard controls (static, button, edit, list box, combo box) and the popup menu window, as
// system classes that every process can create.
#pragma once

namespace platform::user {

class WindowManager;

/// Registers the system classes "STATIC", "BUTTON", "EDIT", "LISTBOX", "COMBOBOX" and the windows
/// they and popup menus open.
void registerStandardControls(WindowManager& manager);

} // namespace platform::user
