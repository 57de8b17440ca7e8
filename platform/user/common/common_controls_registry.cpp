#include "user/common/common_controls_registry.h"

#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "user/window_manager.h"

namespace platform::user {

void registerCommonControls(WindowManager& manager) {
    // The list view tells a double tap from two taps itself; the trackbar takes every tap as a step.
    manager.registerSystemClass(WC_LISTVIEW, listViewProcedure, CS_DBLCLKS);
    manager.registerSystemClass(TRACKBAR_CLASS, trackbarProcedure, 0);
    manager.registerSystemClass(WC_TABCONTROL, tabControlProcedure, 0);
    // A double tap on a tree item opens or closes it.
    manager.registerSystemClass(WC_TREEVIEW, treeViewProcedure, CS_DBLCLKS);
}

} // namespace platform::user
