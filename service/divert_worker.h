// Applying the current divert profile to the cellular line, and the hook on the platform's call
// forwarding page.
#pragma once

#include "platform/platform.h"

// The call forwarding page's own procedure, kept when the window watch hooks the page.
extern WNDPROC forwardingPagePreviousProcedure;

// Starts the divert worker thread for the current divert profile; its handle is not kept.
void startDivertWorker();
// The divert job: hands the numbers of divertRecord to the line (or cancels all forwarding) and
// reports a failure to the main window with MSG_DIVERT_FAILED.
void applyDivertProfile();
// Hook procedure of the call forwarding page; matches the numbers the user confirms to a divert
// profile and passes every message on.
LRESULT forwardingPageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
