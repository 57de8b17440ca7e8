/*
 * The dialog lists the stored divert profiles and lets the user rename one in its row, edit its
 * numbers in a nested editor, choose one as current or drop the current one. Each row carries its
 * profile index, while the choice stays in the list's rows until OK reads it back. All texts pass
 * through the shared divertRecord, which is loaded before a row is filled or a name is saved.
 * Notifications and commands enter at divertListDialog, and the choice is saved only by OK or by
 * cancelling all.
 */
#include "divert_list_dialog.h"

#include "dialog_look.h"
#include "divert_editor_dialog.h"
#include "divert_profiles.h"
#include "profile_list_rows.h"
#include "program_start.h"
#include "settings_store.h"

namespace {

// Layout distances are in pixels and are taken from the screen size, not from the dialog's own
// size.
const int NAME_COLUMN_WIDTH = 90;
const int NUMBER_COLUMN_MARGIN_PORTRAIT = 20;
const int NUMBER_COLUMN_MARGIN_LANDSCAPE = 40;
const int HINT_MARGIN = 20;
const int LIST_X = 8;
const int LIST_Y = 50;
const int LIST_WIDTH_MARGIN = 16;
const int LIST_HEIGHT_MARGIN = 133;
const int EDIT_RIGHT_MARGIN = 70;
const int EDIT_BOTTOM_MARGIN = 75;
const int EDIT_WIDTH = 60;
const int EDIT_HEIGHT = 20;
const int CANCEL_ALL_RIGHT_MARGIN = 192;
const int CANCEL_ALL_WIDTH = 120;
// The conditional numbers with their two commas.
const int OTHERS_UNITS = 3 * DIVERT_FIELD_UNITS;

// The list is looked up anew for each use; callers that can run without it, such as onSize, test
// the result for null.
HWND divertList(HWND dialog) {
    return GetDlgItem(dialog, IDC_DIVERT_LIST);
}

// The width of the two number columns: half of what the screen leaves beside the name column.
int numberColumnWidth() {
    // A 240 by 320 screen gives (240 - 20 - 90) / 2 = 65 for each column, and the same screen
    // turned to 320 by 240 gives (320 - 40 - 90) / 2 = 95. A square screen counts as portrait.
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int margin = screenWidth > GetSystemMetrics(SM_CYSCREEN) ? NUMBER_COLUMN_MARGIN_LANDSCAPE
                                                             : NUMBER_COLUMN_MARGIN_PORTRAIT;
    return (screenWidth - margin - NAME_COLUMN_WIDTH) / 2;
}

// LVCOLUMN takes a writable text pointer, so the constant heading is first copied into a local
// buffer, cut at 31 characters. The list makes its own copy, so the buffer may go when the call
// returns.
void insertColumn(HWND list, int index, const WCHAR* heading, int width) {
    WCHAR text[32] = {};
    lstrcpyn(text, heading, 32);
    LVCOLUMN column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = text;
    SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

// LVM_SETITEMTEXT takes the row from wParam and only the column and the text from the item. The
// list copies the text, so callers may pass a local buffer or a field of divertRecord that is
// overwritten soon after.
void setCellText(HWND list, int row, int column, WCHAR* text) {
    LVITEM item = {};
    item.iSubItem = column;
    item.pszText = text;
    SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Columns 1 and 2 of a row from divertRecord: the all-calls number, and the three conditional
// numbers joined by commas when any of them is set.
void setNumberColumns(HWND list, int row) {
    setCellText(list, row, 1, divertRecord.allCalls);
    // Three fields of at most 79 characters and two commas make 239, so the terminator still fits
    // into the 240 units. An unset number leaves its place empty: unavailable 111 and noAnswer 333
    // without a busy number show as "111,,333". With none set the cell stays blank and shows no
    // bare commas.
    WCHAR others[OTHERS_UNITS] = {};
    if (divertRecord.unavailable[0] != 0 || divertRecord.busy[0] != 0 || divertRecord.noAnswer[0] != 0)
        _snwprintf(others, OTHERS_UNITS, u"%s,%s,%s", divertRecord.unavailable, divertRecord.busy,
                   divertRecord.noAnswer);
    setCellText(list, row, 2, others);
}

BOOL onInitDialog(HWND dialog) {
    // Without its look the dialog ends with 0 before the list is filled, so the caller sees no
    // change.
    if (!initDialogLook(dialog)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    markStatic(dialog, IDC_DIVERT_TITLE, STATIC_HEADING);

    HWND list = divertList(dialog);
    insertColumn(list, 0, u"Profile Name", NAME_COLUMN_WIDTH);
    insertColumn(list, 1, u"Uncondition", numberColumnWidth());
    insertColumn(list, 2, u"Others", numberColumnWidth());

    createStateImages();

    // Rows go in at the top in falling order, which leaves them in profile order.
    markingRows = true;
    for (int index = DIVERT_PROFILE_COUNT - 1; index >= 0; --index) {
        loadDivertProfile(index);
        LVITEM item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.iItem = 0;
        // The list copies the name during the insertion, so the next turn of the loop may load
        // another profile over divertRecord.
        item.pszText = divertRecord.name;
        // The row keeps its profile index as item data, so handlers can go from a row back to the
        // profile to load or save.
        item.lParam = index;
        item.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED;
        // At most one row gets the chosen image and the focus; with no current profile (-1) every
        // row starts unchosen.
        if (index == appSettings.divertProfile)
            item.state = INDEXTOSTATEIMAGEMASK(CHOSEN_IMAGE) | LVIS_SELECTED | LVIS_FOCUSED;
        else
            item.state = INDEXTOSTATEIMAGEMASK(UNCHOSEN_IMAGE);
        SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        // The new row is at position 0 and divertRecord still holds its profile, so the numbers
        // must be set before the next load.
        setNumberColumns(list, 0);
    }
    // The flag covers just the loop in which the program itself sets row states, and is lowered
    // before the user can act on the list.
    markingRows = false;
    int current = appSettings.divertProfile;
    // Row and profile index are equal after the loop above, so the index serves directly as the
    // row of the selection mark. -1 sets no mark.
    if (current >= 0 && current < DIVERT_PROFILE_COUNT)
        SendMessage(list, LVM_SETSELECTIONMARK, 0, current);

    SendMessage(list, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(profileImageList));
    // The divert job and the line refresh use the working copy too; it goes back to the current
    // profile.
    loadDivertProfile(current >= 0 && current < DIVERT_PROFILE_COUNT ? current : -1);
    return TRUE;
}

// The row is passed on as the list reported it, which is -1 when the tap hit no row.
void onRowTapped(HWND dialog, int row) {
    chooseTappedRow(divertList(dialog), row, DIVERT_PROFILE_COUNT);
}

void onRowChanged(HWND dialog, const NMLISTVIEW* change) {
    followFocusedRow(divertList(dialog), change);
}

void onRowDoubleTapped(HWND dialog) {
    editMarkedRowLabel(divertList(dialog), DIVERT_FIELD_UNITS);
}

void onEndLabelEdit(HWND dialog, const NMLVDISPINFO* info) {
    // The list reports a cancelled label edit with a null text; the stored name then stays.
    if (info->item.pszText == nullptr)
        return;
    HWND list = divertList(dialog);
    int index = rowProfile(list, info->item.iItem);
    if (index < 0 || index >= DIVERT_PROFILE_COUNT)
        return;
    // Saving writes all five fields, so the whole profile is loaded first. Otherwise the numbers
    // of whichever profile was in divertRecord would be stored under this one.
    loadDivertProfile(index);
    if (lstrcmpi(info->item.pszText, divertRecord.name) != 0) {
        copyFieldText(divertRecord.name, DIVERT_FIELD_UNITS, info->item.pszText);
        saveDivertProfile(index);
        // The cell is set from the record and not from the typed text, so it shows the name as
        // stored, cut to 79 characters where needed.
        setCellText(list, info->item.iItem, 0, divertRecord.name);
    }
    // The working copy goes back to the current profile even when the name did not change, because
    // the load above has replaced it in either case.
    int current = appSettings.divertProfile;
    loadDivertProfile(current >= 0 && current < DIVERT_PROFILE_COUNT ? current : -1);
}

void onEditProfile(HWND dialog) {
    HWND list = divertList(dialog);
    int mark = markedRow(list);
    if (mark < 0)
        return;
    int index = rowProfile(list, mark);
    if (index < 0 || index >= DIVERT_PROFILE_COUNT)
        return;
    // The editor gets its profile through this variable, not through the dialog parameter, which
    // is 0, so it must be set before the dialog opens.
    editedProfileIndex = index;
    INT_PTR changed =
        DialogBoxParam(programInstance, MAKEINTRESOURCE(IDD_DIVERT_EDITOR), dialog, divertEditorDialog, 0);
    // -1: the editor could not be opened, so nothing was edited.
    if (changed == 0 || changed == -1)
        return;
    // The editor leaves the current profile in divertRecord, so the edited one is loaded again
    // before its row is redrawn.
    loadDivertProfile(index);
    setNumberColumns(list, mark);
    // Forgetting the current index makes onOk see a difference even if the same row stays chosen.
    // Editing the numbers of current profile 3 and pressing OK compares 3 with -1, so the dialog
    // saves and ends with 1.
    if (editedProfileIndex == appSettings.divertProfile)
        appSettings.divertProfile = -1;
}

void onCancelAll(HWND dialog) {
    destroyStateImages(divertList(dialog));
    // With no current profile there is nothing to cancel or save, and the dialog ends with 0.
    if (appSettings.divertProfile != -1) {
        appSettings.divertProfile = -1;
        saveSettings();
        loadDivertProfile(-1);
        EndDialog(dialog, 1);
        return;
    }
    loadDivertProfile(-1);
    EndDialog(dialog, 0);
}

void onOk(HWND dialog) {
    HWND list = divertList(dialog);
    // The choice is read from the rows before their state images are given back.
    int chosen = chosenRowProfile(list, DIVERT_PROFILE_COUNT, appSettings.divertProfile);
    destroyStateImages(list);
    if (chosen != appSettings.divertProfile) {
        appSettings.divertProfile = chosen;
        saveSettings();
        // The chosen profile is in divertRecord before the dialog ends with 1, because the divert
        // job takes its numbers from there.
        loadDivertProfile(chosen);
        EndDialog(dialog, 1);
        return;
    }
    int current = appSettings.divertProfile;
    loadDivertProfile(current >= 0 && current < DIVERT_PROFILE_COUNT ? current : -1);
    EndDialog(dialog, 0);
}

// On a 240 by 320 screen the list is 224 by 187 pixels. Both buttons stand at y 245, the wide one
// from x 48 to 168 and the edit button from x 170. Controls that do not exist are left out.
void onSize(HWND dialog) {
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    HWND hint = GetDlgItem(dialog, IDC_DIVERT_HINT);
    if (hint != nullptr) {
        RECT place = {};
        GetWindowRect(hint, &place);
        // GetWindowRect answers in screen coordinates while MoveWindow expects those of the
        // dialog, so the corner is converted. The hint keeps its place and height and only its
        // width follows the screen.
        POINT topLeft = {place.left, place.top};
        ScreenToClient(dialog, &topLeft);
        MoveWindow(hint, topLeft.x, topLeft.y, screenWidth - HINT_MARGIN, place.bottom - place.top, TRUE);
    }
    HWND list = divertList(dialog);
    if (list != nullptr) {
        MoveWindow(list, LIST_X, LIST_Y, screenWidth - LIST_WIDTH_MARGIN, screenHeight - LIST_HEIGHT_MARGIN,
                   TRUE);
        // Only the number columns follow the screen; the name column keeps its 90 pixels. At a
        // screen width of 240 the three take 90 + 65 + 65 = 220 of the list's 224.
        SendMessage(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(numberColumnWidth(), 0));
        SendMessage(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(numberColumnWidth(), 0));
    }
    HWND edit = GetDlgItem(dialog, IDC_DIVERT_EDIT);
    if (edit != nullptr)
        MoveWindow(edit, screenWidth - EDIT_RIGHT_MARGIN, screenHeight - EDIT_BOTTOM_MARGIN, EDIT_WIDTH,
                   EDIT_HEIGHT, TRUE);
    HWND cancelAll = GetDlgItem(dialog, IDC_DIVERT_CANCEL_ALL);
    if (cancelAll != nullptr)
        MoveWindow(cancelAll, screenWidth - CANCEL_ALL_RIGHT_MARGIN, screenHeight - EDIT_BOTTOM_MARGIN,
                   CANCEL_ALL_WIDTH, EDIT_HEIGHT, TRUE);
}

// A dialog procedure's TRUE only says that the message was handled. The answer meant for the list
// goes through DWL_MSGRESULT, as in the two label edit cases.
INT_PTR onNotify(HWND dialog, const NMHDR* header, LPARAM lParam) {
    if (header == nullptr || header->idFrom != IDC_DIVERT_LIST)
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
        // The edit control exists by the time this notification arrives, so its length can be
        // limited here. The FALSE result then lets the editing begin.
        limitLabelEditor(header->hwndFrom, DIVERT_FIELD_UNITS);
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

} // namespace

INT_PTR divertListDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInitDialog(dialog);
    case WM_NOTIFY:
        return onNotify(dialog, reinterpret_cast<const NMHDR*>(lParam), lParam);
    case WM_COMMAND:
        // The whole of wParam is compared here, so its high word counts too, unlike in the two
        // button tests below.
        if (wParam == TITLE_OK_COMMAND) {
            onOk(dialog);
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_DIVERT_EDIT && HIWORD(wParam) == BN_CLICKED) {
            onEditProfile(dialog);
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_DIVERT_CANCEL_ALL && HIWORD(wParam) == BN_CLICKED) {
            onCancelAll(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLORSTATIC:
        // The returned value is the brush for the control's background, which a dialog procedure
        // hands back directly and not through DWL_MSGRESULT.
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
        destroyStateImages(divertList(dialog));
        releaseDialogLook(dialog);
        return FALSE;
    }
    return FALSE;
}
