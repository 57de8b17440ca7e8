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
// On for the whole run of the divert worker, which keeps the refresh worker off the line.
extern std::atomic<bool> divertWorkerRunning;
// The line handles, shared by the refresh worker and the divert worker; 0 while closed.
extern HLINEAPP lineApp;
extern HLINE cellularLine;

// Opens the device named "Cellular Line"; afterwards both handles are set, or both are 0.
void openCellularLine();
// Closes the line and ends the program's use of telephony; both handles become 0.
void closeCellularLine();
// The id of the device carrying that line name (the highest when several do), or -1.
int findLineDevice(HLINEAPP app, DWORD deviceCount, DWORD apiLow, DWORD apiHigh, const WCHAR* lineName);
// The callback handed to the telephony interface; the program takes no action on line events.
void lineCallback(DWORD device, DWORD message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2,
                  DWORD_PTR param3);
// Updates the operator name and networkAvailable from the open line.
void queryOperator();
// Reads the line's forwarding and matches it to a divert profile; 1 when all calls are forwarded.
int readForwardState();
// Sends the phone application its forwarding indicator (wParam 1 on, 2 off, lParam 1), when it runs.
void sendForwardState(WPARAM state);

// Thread routine: refreshes the operator name, and with a non-zero withForwarding also re-reads
// the line's forwarding state.
DWORD lineRefreshWorker(LPVOID withForwarding);
