#include "add_sender_contact.h"

WNDPROC inboxPreviousProcedure = nullptr;
HWND inboxHookedWindow = nullptr;

void readContactsDatabaseName() {
    // FIXME: look up the contacts database.
}

LRESULT inboxMessageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // FIXME: add the "save sender to contact" menu line and handle its command.
    return CallWindowProc(inboxPreviousProcedure, window, message, wParam, lParam);
}
