// The window procedures of the standard control classes, for their registration.
#pragma once

#include "platform/user.h"

namespace platform::user::controls {

WNDPROC staticClassProcedure();
WNDPROC buttonClassProcedure();
WNDPROC editClassProcedure();
WNDPROC listBoxClassProcedure();
WNDPROC comboBoxClassProcedure();
/// The drop-down list a combo box opens: a top-level window showing the combo's items.
WNDPROC comboListClassProcedure();
inline constexpr const char16_t* kComboListClass = u"ComboLBox";

} // namespace platform::user::controls
