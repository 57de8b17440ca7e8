#include "user/controls/standard_controls.h"

#include "user/controls/control_parts.h"
#include "user/popup_menu.h"
#include "user/window_manager.h"

namespace platform::user {

void registerStandardControls(WindowManager& manager) {
    auto add = [&](const char16_t* name, WNDPROC procedure, UINT style) {
        auto windowClass = std::make_shared<WindowClass>();
        windowClass->name = name;
        windowClass->procedure = procedure;
        windowClass->style = style;
        windowClass->pid = 0;
        manager.registerClass(windowClass);
    };
    // The controls paint their whole area themselves, so their classes have no background brush.
    add(u"STATIC", controls::staticClassProcedure(), 0);
    add(u"BUTTON", controls::buttonClassProcedure(), 0);
    add(u"EDIT", controls::editClassProcedure(), 0);
    add(u"LISTBOX", controls::listBoxClassProcedure(), CS_DBLCLKS);
    add(u"COMBOBOX", controls::comboBoxClassProcedure(), 0);
    add(controls::kComboListClass, controls::comboListClassProcedure(), 0);
    registerPopupMenuClass(manager);
}

} // namespace platform::user
