// Applying the current divert profile to the cellular line, and the hook on the platform's call
// forwarding page.
#pragma once

#include "platform/platform.h"

// The call forwarding page's own procedure, kept when the window watch hooks the page.
extern WNDPROC forwardingPagePreviousProcedure;

// Starts the divert worker thread for the current divert profile.
void startDivertWorker();
// Hook procedure of the call forwarding page; passes every message on.
LRESULT forwardingPageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
