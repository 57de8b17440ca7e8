#include "divert_worker.h"

WNDPROC forwardingPagePreviousProcedure = nullptr;

void startDivertWorker() {
    // FIXME: the divert worker is not built: nothing is sent to the line.
}

LRESULT forwardingPageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // FIXME: watch the page for the user's own forwarding changes while a divert runs.
    return CallWindowProc(forwardingPagePreviousProcedure, window, message, wParam, lParam);
}
