#include "phone_profile_list.h"

INT_PTR phoneProfileListDialog(HWND, UINT, WPARAM, LPARAM) {
    // FIXME: the phone profile list is not built; its dialog template does not exist yet either.
    return FALSE;
}
