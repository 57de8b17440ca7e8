#include "user/common/common_controls_registry.h"

#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "user/window_manager.h"

namespace platform::user {

void registerCommonControls(WindowManager& manager) {
    auto add = [&](const char16_t* name, WNDPROC procedure, UINT style) {
        auto windowClass = std::make_shared<WindowClass>();
        windowClass->name = name;
        windowClass->procedure = procedure;
        windowClass->style = style;
        windowClass->pid = 0;
        manager.registerClass(windowClass);
    };
    // The list view tells a double tap from two taps itself; the trackbar takes every tap as a step.
    add(WC_LISTVIEW, listViewProcedure, CS_DBLCLKS);
    add(TRACKBAR_CLASS, trackbarProcedure, 0);
}

} // namespace platform::user
