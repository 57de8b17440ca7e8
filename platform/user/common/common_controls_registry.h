// The common control classes of the system: list view, trackbar, tab control and tree view.
#pragma once

#include "platform/types.h"

namespace platform::user {

class WindowManager;

/// Registers the common control classes as system classes, available to every process.
void registerCommonControls(WindowManager& manager);

/// The window procedures of the classes, for the registration.
LRESULT listViewProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT trackbarProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT tabControlProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT treeViewProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace platform::user
