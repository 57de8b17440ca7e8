/*
 * Keeps the choice in a profile list in the list view itself rather than in a variable. Taps and
 * focus moves both end in markChosenRow, which rewrites the state images through setRowState, and
 * chosenRowProfile later reads them back and turns the row into a profile index. The selection
 * mark set on the way tells label editing which row to open. markingRows is shared with the
 * dialogs and guards against change reports that the marking itself causes.
 */
#include "profile_list_rows.h"

#include "dialog_look.h"
#include "program_start.h"
#include "resource.h"

bool markingRows = false;

namespace {

const int ICON_SIZE = 16;

} // namespace

int rowCount(HWND list) {
    return static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
}

void setRowState(HWND list, int row, UINT state, UINT stateMask) {
    LVITEM item = {};
    item.state = state;
    item.stateMask = stateMask;
    SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int rowProfile(HWND list, int row) {
    LVITEM item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)))
        return -1;
    return static_cast<int>(item.lParam);
}

int rowStateImage(HWND list, int row) {
    UINT state =
        static_cast<UINT>(SendMessage(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
    // The state image number sits in bits 12 to 15, so a state of 0x2000 gives 2, which is
    // CHOSEN_IMAGE.
    return static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12);
}

void markChosenRow(HWND list, int row, bool select) {
    // The list view reports each state change while the message that makes it is still running, so
    // the flag must cover every call up to the end.
    markingRows = true;
    int count = rowCount(list);
    // Clearing all rows first, the new one included, leaves no second filled circle for
    // chosenRowProfile to find.
    for (int other = 0; other < count; ++other)
        setRowState(list, other, INDEXTOSTATEIMAGEMASK(UNCHOSEN_IMAGE), LVIS_STATEIMAGEMASK);
    if (select) {
        setRowState(list, row, INDEXTOSTATEIMAGEMASK(CHOSEN_IMAGE) | LVIS_SELECTED | LVIS_FOCUSED,
                    LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED);
    } else {
        // The narrower mask leaves selection and focus as they are.
        setRowState(list, row, INDEXTOSTATEIMAGEMASK(CHOSEN_IMAGE), LVIS_STATEIMAGEMASK);
    }
    SendMessage(list, LVM_SETSELECTIONMARK, 0, row);
    markingRows = false;
}

void chooseTappedRow(HWND list, int row, int rowLimit) {
    if (row < 0 || row >= rowLimit || row >= rowCount(list))
        return;
    markChosenRow(list, row, true);
    InvalidateRect(list, nullptr, TRUE);
}

void followFocusedRow(HWND list, const NMLISTVIEW* change) {
    // A row that loses the focus is reported too, but without LVIS_FOCUSED in its new state, so
    // only the row gaining it passes.
    if (markingRows || change->iItem < 0 || (change->uChanged & LVIF_STATE) == 0 ||
        (change->uNewState & LVIS_FOCUSED) == 0)
        return;
    markChosenRow(list, change->iItem, false);
}

int markedRow(HWND list) {
    return static_cast<int>(SendMessage(list, LVM_GETSELECTIONMARK, 0, 0));
}

void editMarkedRowLabel(HWND list, int nameUnits) {
    int mark = markedRow(list);
    if (mark < 0)
        return;
    SendMessage(list, LVM_EDITLABEL, static_cast<WPARAM>(mark), 0);
    // The edit control exists only once editing has begun, so the limit has to come second.
    limitLabelEditor(list, nameUnits);
}

void limitLabelEditor(HWND list, int nameUnits) {
    HWND editor = reinterpret_cast<HWND>(SendMessage(list, LVM_GETEDITCONTROL, 0, 0));
    if (editor != nullptr)
        SendMessage(editor, EM_LIMITTEXT, static_cast<WPARAM>(nameUnits - 1), 0);
}

int chosenRowProfile(HWND list, int rowLimit, int fallback) {
    for (int row = 0; row < rowLimit && row < rowCount(list); ++row) {
        if (rowStateImage(list, row) == CHOSEN_IMAGE)
            return rowProfile(list, row);
    }
    return fallback;
}

void createStateImages() {
    if (profileImageList != nullptr) {
        ImageList_Destroy(profileImageList);
        profileImageList = nullptr;
    }
    profileImageList = ImageList_Create(ICON_SIZE, ICON_SIZE, ILC_MASK, 2, 0);
    if (profileImageList == nullptr)
        return;
    // State images count from 1 while the image list counts from 0, so the order here must match
    // UNCHOSEN_IMAGE and CHOSEN_IMAGE.
    const int icons[] = {IDI_PROFILE_UNCHOSEN, IDI_PROFILE_CHOSEN};
    for (int iconId : icons) {
        HICON icon = static_cast<HICON>(LoadImage(programInstance, MAKEINTRESOURCE(iconId), IMAGE_ICON,
                                                  ICON_SIZE, ICON_SIZE, LR_DEFAULTCOLOR));
        if (icon == nullptr)
            continue;
        ImageList_AddIcon(profileImageList, icon);
        // The image list keeps its own copy of the picture.
        DestroyIcon(icon);
    }
}

void destroyStateImages(HWND list) {
    if (profileImageList != nullptr) {
        SendMessage(list, LVM_SETIMAGELIST, LVSIL_STATE, 0);
        ImageList_Destroy(profileImageList);
        profileImageList = nullptr;
    }
}

void resizeDialogOnSettingChange(HWND dialog) {
    RECT place = {};
    GetWindowRect(dialog, &place);
    if (GetSystemMetrics(SM_CXSCREEN) != place.right - place.left)
        resizeDialogToScreen(dialog);
}
