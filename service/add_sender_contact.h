// Saving the sender of a text message to Contacts from the Inbox message window.
#pragma once

#include "platform/platform.h"

// The Inbox message window's own procedure, kept when the window watch hooks it.
extern WNDPROC inboxPreviousProcedure;
// The window that inboxPreviousProcedure belongs to; kept even when the window watch forgets the
// window, so that its procedure can be given back when the program ends.
extern HWND inboxHookedWindow;

// Finds the contacts database; called once at start-up.
void readContactsDatabaseName();
// Hook procedure of the Inbox message window; passes every message on.
LRESULT inboxMessageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
