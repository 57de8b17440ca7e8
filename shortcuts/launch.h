// Starting other programs, shared by the resident program and the Today item.
#pragma once

#include "platform/platform.h"

// Starts a program by device path or name, optionally with a command line, without waiting for it.
void startProgram(const WCHAR* pathOrName, const WCHAR* commandLine);
// Waits, polling every 50 ms for at most waitMs, until a top-level window of class "Dialog" with a
// child control of this id exists and is visible; that dialog, or null when the time ran out.
HWND waitForDialogWithControl(int controlId, DWORD waitMs);
// Sends a control a stylus press (WM_LBUTTONDOWN, wParam MK_LBUTTON) and release at (x, y).
void tapControl(HWND control, int x, int y);
// Starts the control panel's clock page ("cplmain.cpl,16,1") and, once it shows within waitMs,
// taps its tab strip (control 40640) at x, 10 pixels above the strip's bottom.
void openClockPage(int x, DWORD waitMs);
