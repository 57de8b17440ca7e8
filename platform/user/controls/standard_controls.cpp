/*
 * Ties each control's class name to the window procedure its own module supplies, then lets the
 * popup menu register its class with the same manager.
 */
#include "user/controls/standard_controls.h"

#include "user/controls/control_parts.h"
#include "user/popup_menu.h"
#include "user/window_manager.h"

namespace platform::user {

void registerStandardControls(WindowManager& manager) {
    // The controls paint their whole area themselves, so their classes have no background brush.
    manager.registerSystemClass(u"STATIC", controls::staticClassProcedure(), 0);
    manager.registerSystemClass(u"BUTTON", controls::buttonClassProcedure(), 0);
    manager.registerSystemClass(u"EDIT", controls::editClassProcedure(), 0);
    // Windows of a class receive double-click messages only with CS_DBLCLKS; for the other classes
    // here, a second quick press arrives as another button-down.
    manager.registerSystemClass(u"LISTBOX", controls::listBoxClassProcedure(), CS_DBLCLKS);
    manager.registerSystemClass(u"COMBOBOX", controls::comboBoxClassProcedure(), 0);
    manager.registerSystemClass(controls::kComboListClass, controls::comboListClassProcedure(), 0);
    registerPopupMenuClass(manager);
}

} // namespace platform::user
