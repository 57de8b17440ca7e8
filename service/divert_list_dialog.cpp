#include "divert_list_dialog.h"

INT_PTR divertListDialog(HWND, UINT, WPARAM, LPARAM) {
    // FIXME: the divert profile list is not built; its dialog template does not exist yet either.
    return FALSE;
}
