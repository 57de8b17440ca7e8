// Saving the sender of a text message to Contacts from the Inbox message window.
#pragma once

#include "platform/platform.h"

// "Add Sender to Contact": the command the hook adds to the message window's menu.
#define CMD_ADD_SENDER 12289

// The Inbox message window's own procedure, kept when the window watch hooks it.
extern WNDPROC inboxPreviousProcedure;
// The window that inboxPreviousProcedure belongs to; kept even when the window watch forgets the
// window, so that its procedure can be given back when the program ends.
extern HWND inboxHookedWindow;
// The contacts database's name, read at start-up; empty when it cannot be read.
extern WCHAR contactsDatabaseName[128];
// The sender shown in the message window when the menu item was chosen.
extern WCHAR senderText[256];

// Finds the contacts database; called once at start-up.
void readContactsDatabaseName();
// Hook procedure of the Inbox message window; passes every message on.
LRESULT inboxMessageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// 1 when every character is a digit, "+", ";" or a space (an empty text too), else 0.
int isPhoneNumberText(const WCHAR* text);
// The dialog procedure of the add sender dialog; the dialog always ends with 1.
INT_PTR addSenderDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
