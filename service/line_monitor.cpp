#include "line_monitor.h"

std::atomic<HANDLE> lineRefreshThread{nullptr};
std::atomic<bool> networkAvailable{false};
std::atomic<bool> forwardingDialogOpened{false};

DWORD lineRefreshWorker(LPVOID) {
    // FIXME: open the cellular line, query the operator and, when asked, the forwarding state.

    // The main window starts a new worker only once this handle is gone, so it is emptied last.
    HANDLE ownThread = lineRefreshThread.exchange(nullptr);
    if (ownThread != nullptr)
        CloseHandle(ownThread);
    return 0;
}
