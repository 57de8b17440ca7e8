/*
 * Runs the dialog that lists the eight phone profiles, where the user renames one in place, opens
 * the editor on one or chooses the current one. Each row carries its profile's index, and the
 * handlers go from row to index before they touch the store. Names are read and written through
 * the one working copy, profileRecord, so a handler that loads another profile loads the current
 * one again before it returns. A choice takes effect in onOk, which saves the settings and tells
 * the caller by the dialog's result whether to act on it.
 */
#include "phone_profile_list.h"

#include "dialog_look.h"
#include "phone_profile_editor.h"
#include "phone_profiles.h"
#include "profile_list_rows.h"
#include "program.h"
#include "settings_store.h"

namespace {

// Layout distances in pixels; the margins are taken off the screen's size, not the dialog's. On a
// screen of 240 by 320 the list becomes 224 wide and 187 high, and the button's corner lies at
// 170, 245.
const int FIRST_COLUMN_MARGIN = 20;
const int HINT_MARGIN = 20;
const int LIST_X = 8;
const int LIST_Y = 50;
const int LIST_WIDTH_MARGIN = 16;
const int LIST_HEIGHT_MARGIN = 133;
const int EDIT_RIGHT_MARGIN = 70;
const int EDIT_BOTTOM_MARGIN = 75;
const int EDIT_WIDTH = 60;
const int EDIT_HEIGHT = 20;
const int RESIZED_COLUMN_MARGIN = 40;

HWND profileList(HWND dialog) {
    return GetDlgItem(dialog, IDC_PROFILE_LIST);
}

// Copies a new name into the working copy, cut to what the name holds without splitting a
// character made of two units.
void copyProfileName(const WCHAR* text) {
    int length = lstrlen(text);
    if (length > PROFILE_NAME_UNITS - 1) {
        length = PROFILE_NAME_UNITS - 1;
        // A unit from 0xD800 to 0xDBFF is the first half of a pair. Of a text of 85 units, 79 are
        // kept; if the 79th is such a half, only 78 are, because its partner would be cut off.
        if (text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
            --length;
    }
    // The count given to lstrcpyn includes the terminator, hence the added 1.
    lstrcpyn(profileRecord.name, text, length + 1);
}

BOOL onInitDialog(HWND dialog) {
    if (!initDialogLook(dialog)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    markStatic(dialog, IDC_PROFILE_TITLE, STATIC_HEADING);

    HWND list = profileList(dialog);
    // The heading is a writable array because the column's pszText is a pointer to non-const text.
    WCHAR heading[] = u"Profile Name";
    LVCOLUMN column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.cx = GetSystemMetrics(SM_CXSCREEN) - FIRST_COLUMN_MARGIN;
    column.pszText = heading;
    SendMessage(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));

    createStateImages();

    // Rows go in at the top in falling order, which leaves them in profile order, row r showing
    // profile r.
    markingRows = true;
    for (int index = PHONE_PROFILE_COUNT - 1; index >= 0; --index) {
        loadPhoneProfile(index);
        LVITEM item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.iItem = 0;
        item.pszText = profileRecord.name;
        // The index travels with the row, so the handlers need not take the row number for the
        // profile number.
        item.lParam = index;
        item.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED;
        // When the current profile is -1 no index matches, and each row gets the unchosen image.
        if (index == appSettings.phoneProfile) {
            item.state = INDEXTOSTATEIMAGEMASK(CHOSEN_IMAGE) | LVIS_SELECTED | LVIS_FOCUSED;
        } else {
            item.state = INDEXTOSTATEIMAGEMASK(UNCHOSEN_IMAGE);
        }
        SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    markingRows = false;
    // The mark is set once all rows stand, so that the later insertions cannot move it off the
    // current profile's row.
    if (appSettings.phoneProfile >= 0 && appSettings.phoneProfile < PHONE_PROFILE_COUNT)
        SendMessage(list, LVM_SETSELECTIONMARK, 0, appSettings.phoneProfile);

    SendMessage(list, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(profileImageList));

    // The status cycle goes on while the dialog is open and checks the handset against the
    // working copy, so that copy goes back to the current profile.
    loadPhoneProfile(appSettings.phoneProfile);
    return TRUE;
}

void onRowTapped(HWND dialog, int row) {
    chooseTappedRow(profileList(dialog), row, PHONE_PROFILE_COUNT);
}

void onRowChanged(HWND dialog, const NMLISTVIEW* change) {
    followFocusedRow(profileList(dialog), change);
}

void onRowDoubleTapped(HWND dialog) {
    editMarkedRowLabel(profileList(dialog), PROFILE_NAME_UNITS);
}

// Stores the new name of a row. The text is null when the user cancelled the editing, and then
// nothing is touched.
void onEndLabelEdit(HWND dialog, const NMLVDISPINFO* info) {
    if (info->item.pszText == nullptr)
        return;
    HWND list = profileList(dialog);
    int index = rowProfile(list, info->item.iItem);
    if (index < 0 || index >= PHONE_PROFILE_COUNT)
        return;
    // savePhoneProfile writes the whole record, so the profile is loaded first; otherwise the
    // volumes and ring tone of the current profile would be written under this index.
    loadPhoneProfile(index);
    if (lstrcmpi(info->item.pszText, profileRecord.name) != 0) {
        copyProfileName(info->item.pszText);
        savePhoneProfile(index);
        LVITEM item = {};
        item.iSubItem = 0;
        // The row gets the stored name rather than the typed one, so a name that was cut shows as
        // it was saved.
        item.pszText = profileRecord.name;
        SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(info->item.iItem),
                    reinterpret_cast<LPARAM>(&item));
    }
    loadPhoneProfile(appSettings.phoneProfile);
}

// Opens the editor on the marked row's profile. When the current profile was changed there, the
// current index becomes -1, as the handset no longer carries what the profile now says.
void onEditProfile(HWND dialog) {
    HWND list = profileList(dialog);
    int mark = markedRow(list);
    if (mark < 0)
        return;
    int index = rowProfile(list, mark);
    if (index < 0 || index >= PHONE_PROFILE_COUNT)
        return;
    // Set before the dialog opens, because the editor reads this index both when it fills its
    // controls and when it saves.
    editedProfileIndex = index;
    INT_PTR changed = DialogBoxParam(programInstance, MAKEINTRESOURCE(IDD_PHONE_PROFILE_EDITOR), dialog,
                                     phoneProfileEditorDialog, 0);
    // -1: the editor could not be opened, so nothing was edited.
    if (changed != 0 && changed != -1 && editedProfileIndex == appSettings.phoneProfile)
        appSettings.phoneProfile = -1;
}

void onOk(HWND dialog) {
    HWND list = profileList(dialog);
    // After an edit of the current profile the stored index is -1. If profile 2 was edited and its
    // row is still the chosen one, 2 differs from -1, so the dialog ends with 1 although the user
    // chose no other row.
    int chosen = chosenRowProfile(list, PHONE_PROFILE_COUNT, appSettings.phoneProfile);
    // WM_DESTROY calls this again after EndDialog, so the function has to bear a second call.
    destroyStateImages(list);
    if (chosen != appSettings.phoneProfile) {
        appSettings.phoneProfile = chosen;
        saveSettings();
        // The working copy must hold the newly chosen profile before the caller sees the result 1.
        loadPhoneProfile(appSettings.phoneProfile);
        EndDialog(dialog, 1);
        return;
    }
    loadPhoneProfile(appSettings.phoneProfile);
    EndDialog(dialog, 0);
}

// The title line keeps its place; the hint, the list and the button follow the screen's size.
void onSize(HWND dialog) {
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    HWND hint = GetDlgItem(dialog, IDC_PROFILE_HINT);
    if (hint != nullptr) {
        RECT place = {};
        GetWindowRect(hint, &place);
        // GetWindowRect gives screen coordinates, while MoveWindow places a child in its parent's
        // client area, so the corner is converted first. The hint keeps its place and height; only
        // its width changes.
        POINT topLeft = {place.left, place.top};
        ScreenToClient(dialog, &topLeft);
        MoveWindow(hint, topLeft.x, topLeft.y, screenWidth - HINT_MARGIN, place.bottom - place.top, TRUE);
    }
    HWND list = profileList(dialog);
    if (list != nullptr) {
        MoveWindow(list, LIST_X, LIST_Y, screenWidth - LIST_WIDTH_MARGIN, screenHeight - LIST_HEIGHT_MARGIN,
                   TRUE);
        // The column stays 24 pixels narrower than the list: 200 against 224 on a screen 240 wide.
        SendMessage(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(screenWidth - RESIZED_COLUMN_MARGIN, 0));
    }
    HWND edit = GetDlgItem(dialog, IDC_PROFILE_EDIT);
    if (edit != nullptr) {
        MoveWindow(edit, screenWidth - EDIT_RIGHT_MARGIN, screenHeight - EDIT_BOTTOM_MARGIN, EDIT_WIDTH,
                   EDIT_HEIGHT, TRUE);
    }
}

} // namespace

// Sends each message to its handler. The return value tells the dialog manager whether the message
// was handled; a notification's own result goes through DWL_MSGRESULT instead.
INT_PTR phoneProfileListDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInitDialog(dialog);
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header == nullptr || header->idFrom != IDC_PROFILE_LIST)
            return FALSE;
        switch (header->code) {
        case NM_CLICK:
            onRowTapped(dialog, reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
            return TRUE;
        case NM_DBLCLK:
            onRowDoubleTapped(dialog);
            return TRUE;
        case LVN_ITEMCHANGED:
            onRowChanged(dialog, reinterpret_cast<const NMLISTVIEW*>(lParam));
            return TRUE;
        case LVN_BEGINLABELEDIT:
            limitLabelEditor(header->hwndFrom, PROFILE_NAME_UNITS);
            // FALSE lets the label editing begin; TRUE would forbid it.
            SetWindowLongPtr(dialog, DWL_MSGRESULT, FALSE);
            return TRUE;
        case LVN_ENDLABELEDIT:
            onEndLabelEdit(dialog, reinterpret_cast<const NMLVDISPINFO*>(lParam));
            // The row's text is set here when the name is stored; the list keeps its own text.
            SetWindowLongPtr(dialog, DWL_MSGRESULT, FALSE);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        // The whole wParam is compared, so the notification code in its high word has to match as
        // well as the command number.
        if (wParam == TITLE_OK_COMMAND) {
            onOk(dialog);
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_PROFILE_EDIT && HIWORD(wParam) == BN_CLICKED) {
            onEditProfile(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLORSTATIC:
        // This message is an exception among dialog messages: the brush is returned directly, not
        // through DWL_MSGRESULT.
        return onCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_PAINT:
        onPaintDialog(dialog);
        return TRUE;
    case WM_SIZE:
        onSize(dialog);
        return TRUE;
    case WM_SETTINGCHANGE:
        resizeDialogOnSettingChange(dialog);
        return TRUE;
    case WM_DESTROY:
        // A dialog ended some other way still gives back its images and fonts.
        destroyStateImages(profileList(dialog));
        releaseDialogLook(dialog);
        return FALSE;
    }
    return FALSE;
}
