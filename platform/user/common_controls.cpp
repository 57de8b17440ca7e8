#include "platform/commctrl.h"

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    // The common control classes are part of the system and registered with it at boot, so
    // every process can use them without further set-up.
    return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

void InitCommonControls() {}
