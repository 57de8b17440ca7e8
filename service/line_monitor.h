// The cellular line: operator name, network availability and the line's forwarding state.
#pragma once

#include <atomic>

#include "platform/platform.h"

// The running line refresh worker, or none. Started by the main window, emptied by the worker.
extern std::atomic<HANDLE> lineRefreshThread;
// On when the last operator query found an operator.
extern std::atomic<bool> networkAvailable;
// Set when the platform's call forwarding page was opened while a divert ran; the forwarding query
// that follows is then dropped.
extern std::atomic<bool> forwardingDialogOpened;

// Thread routine: refreshes the operator name, and with a non-zero withForwarding also re-reads
// the line's forwarding state.
DWORD lineRefreshWorker(LPVOID withForwarding);
