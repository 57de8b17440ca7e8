#include "options_dialog.h"

INT_PTR optionsDialog(HWND, UINT, WPARAM, LPARAM) {
    // FIXME: the Options dialog is not built; its dialog template does not exist yet either.
    return FALSE;
}
