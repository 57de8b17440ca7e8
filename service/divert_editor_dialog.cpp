/*
 * Edits one divert profile: either a number for all calls or separate numbers for the unavailable,
 * no answer and busy cases. onInitDialog loads the profile at editedProfileIndex into the shared
 * divertRecord and fills the controls from it. onOk loads it again, compares it with the controls,
 * saves it if something changed and then loads the profile selected in appSettings. The number
 * edits also run through numberEditHook, which finds each edit's former procedure in that edit's
 * user data.
 */
#include "divert_editor_dialog.h"

#include "dialog_look.h"
#include "divert_profiles.h"
#include "program_start.h"
#include "resource.h"
#include "settings_store.h"

namespace {

const int TITLE_UNITS = DIVERT_FIELD_UNITS + 16;
const int EDIT_RIGHT_MARGIN = 8;

// The number fields with their check boxes and the profile field each edits, in the order the
// editor fills and reads them.
struct ConditionalField {
    int checkId;
    int editId;
    // Gives a pointer into divertRecord, not a copy, so storing through it changes the record that
    // saveDivertProfile is called for.
    WCHAR* (*field)();
};

WCHAR* unavailableField() {
    return divertRecord.unavailable;
}
WCHAR* noAnswerField() {
    return divertRecord.noAnswer;
}
WCHAR* busyField() {
    return divertRecord.busy;
}

const ConditionalField CONDITIONAL_FIELDS[] = {
    {IDC_FORWARD_UNAVAILABLE, IDC_UNAVAILABLE_NUMBER, unavailableField},
    {IDC_FORWARD_NO_ANSWER, IDC_NO_ANSWER_NUMBER, noAnswerField},
    {IDC_FORWARD_BUSY, IDC_BUSY_NUMBER, busyField},
};

// Includes the all calls edit, which CONDITIONAL_FIELDS leaves out, because hooking, sizing and
// the input panel concern all four edits.
const int NUMBER_EDITS[] = {IDC_ALL_CALLS_NUMBER, IDC_UNAVAILABLE_NUMBER, IDC_BUSY_NUMBER,
                            IDC_NO_ANSWER_NUMBER};

bool isNumberEdit(int controlId) {
    for (int editId : NUMBER_EDITS) {
        if (editId == controlId)
            return true;
    }
    return false;
}

bool isChecked(HWND dialog, int checkId) {
    return SendDlgItemMessage(dialog, checkId, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void setChecked(HWND dialog, int checkId, bool checked) {
    SendDlgItemMessage(dialog, checkId, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void enableControl(HWND dialog, int controlId, bool enabled) {
    EnableWindow(GetDlgItem(dialog, controlId), enabled ? TRUE : FALSE);
}

bool inputPanelShown() {
    SIPINFO info = {};
    info.cbSize = sizeof(info);
    return SipGetInfo(&info) && (info.fdwFlags & SIPF_ON) != 0;
}

void showInputPanel(bool shown) {
    SIPINFO info = {};
    info.cbSize = sizeof(info);
    if (!SipGetInfo(&info))
        return;
    bool isShown = (info.fdwFlags & SIPF_ON) != 0;
    if (isShown == shown)
        return;
    // Only the SIPF_ON bit changes; the other flags go back as they were read.
    info.fdwFlags = shown ? (info.fdwFlags | SIPF_ON) : (info.fdwFlags & ~static_cast<DWORD>(SIPF_ON));
    SipSetInfo(&info);
}

// Reads an edit's text into a field of a profile; a text longer than the field holds is cut.
void readNumber(HWND dialog, int editId, WCHAR* number) {
    WCHAR text[DIVERT_FIELD_UNITS] = {};
    GetDlgItemText(dialog, editId, text, DIVERT_FIELD_UNITS);
    copyFieldText(number, DIVERT_FIELD_UNITS, text);
}

// Stores a new value in a field when it differs without regard to case; true when it did.
bool storeIfChanged(WCHAR* field, const WCHAR* value) {
    // Two empty texts count as equal, so an unticked condition that was empty before causes no
    // save.
    if (lstrcmpi(field, value) == 0)
        return false;
    copyFieldText(field, DIVERT_FIELD_UNITS, value);
    return true;
}

void setConditionalEnabled(HWND dialog, bool enabled) {
    for (const ConditionalField& condition : CONDITIONAL_FIELDS) {
        enableControl(dialog, condition.checkId, enabled);
        enableControl(dialog, condition.editId, enabled);
    }
}

BOOL onInitDialog(HWND dialog) {
    if (!initDialogLook(dialog)) {
        // The result 0 is the same as for an OK that changed nothing.
        EndDialog(dialog, 0);
        return TRUE;
    }
    markStatic(dialog, IDC_DIVERT_EDITOR_TITLE, STATIC_HEADING);

    loadDivertProfile(editedProfileIndex);
    WCHAR title[TITLE_UNITS] = {};
    _snwprintf(title, TITLE_UNITS, u"%s Profile", divertRecord.name);
    SetDlgItemText(dialog, IDC_DIVERT_EDITOR_TITLE, title);

    for (int editId : NUMBER_EDITS) {
        HWND edit = GetDlgItem(dialog, editId);
        // One unit less than the field, which leaves room for the ending zero.
        SendMessage(edit, EM_LIMITTEXT, DIVERT_FIELD_UNITS - 1, 0);
        LONG_PTR previous = SetWindowLongPtr(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(numberEditHook));
        // The former procedure must be stored before the edit gets its next message, since
        // numberEditHook calls whatever the user data holds. That word is therefore taken: look
        // flags set on one of these edits with markStatic would overwrite the procedure.
        SetWindowLongPtr(edit, GWL_USERDATA, previous);
    }

    // A number for all calls takes precedence: the conditional fields are disabled and their
    // stored numbers are not shown.
    if (divertRecord.allCalls[0] != 0) {
        SetDlgItemText(dialog, IDC_ALL_CALLS_NUMBER, divertRecord.allCalls);
        setChecked(dialog, IDC_FORWARD_ALL, true);
        setConditionalEnabled(dialog, false);
        // Focused the dialog's way, which selects the number, so that typing replaces it.
        SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_ALL_CALLS_NUMBER)),
                    TRUE);
        // The focus has been set already; TRUE would let the dialog manager move it.
        return FALSE;
    }
    for (const ConditionalField& condition : CONDITIONAL_FIELDS) {
        const WCHAR* number = condition.field();
        // An empty number leaves its box unticked; onOk does the reverse and stores an empty
        // number for an unticked box.
        if (number[0] == 0)
            continue;
        setChecked(dialog, condition.checkId, true);
        SetDlgItemText(dialog, condition.editId, number);
    }
    return TRUE;
}

// Changes only the controls; the profile stays as it is until onOk. Unticking the box enables the
// conditional fields again but does not bring back the numbers cleared when it was ticked.
void onForwardAllClicked(HWND dialog) {
    if (isChecked(dialog, IDC_FORWARD_ALL)) {
        for (const ConditionalField& condition : CONDITIONAL_FIELDS) {
            setChecked(dialog, condition.checkId, false);
            SetDlgItemText(dialog, condition.editId, u"");
        }
        setConditionalEnabled(dialog, false);
    } else {
        setConditionalEnabled(dialog, true);
    }
}

void onOk(HWND dialog) {
    // Loaded again so that the comparisons and the save work on the edited profile, whatever
    // divertRecord holds by now.
    loadDivertProfile(editedProfileIndex);
    bool changed = false;
    if (isChecked(dialog, IDC_FORWARD_ALL)) {
        WCHAR number[DIVERT_FIELD_UNITS] = {};
        readNumber(dialog, IDC_ALL_CALLS_NUMBER, number);
        // A new number for all calls also empties the three conditional ones. The same number
        // again leaves the profile unsaved.
        if (lstrcmpi(number, divertRecord.allCalls) != 0) {
            copyFieldText(divertRecord.allCalls, DIVERT_FIELD_UNITS, number);
            divertRecord.unavailable[0] = 0;
            divertRecord.busy[0] = 0;
            divertRecord.noAnswer[0] = 0;
            saveDivertProfile(editedProfileIndex);
            changed = true;
        }
    } else {
        // For example, a profile with "5550100" for all calls, now unticked, and "5550111" typed
        // for busy: the first is emptied, the second stored, and a single save follows the loop.
        if (divertRecord.allCalls[0] != 0) {
            divertRecord.allCalls[0] = 0;
            changed = true;
        }
        for (const ConditionalField& condition : CONDITIONAL_FIELDS) {
            // Starts empty, so an unticked condition clears its field even if its edit still holds
            // text.
            WCHAR number[DIVERT_FIELD_UNITS] = {};
            if (isChecked(dialog, condition.checkId))
                readNumber(dialog, condition.editId, number);
            if (storeIfChanged(condition.field(), number))
                changed = true;
        }
        if (changed)
            saveDivertProfile(editedProfileIndex);
    }
    int current = appSettings.divertProfile;
    // divertRecord still holds the edited profile, so the selected one is loaded over it. An index
    // outside 0 to DIVERT_PROFILE_COUNT - 1 is passed as -1.
    loadDivertProfile(current >= 0 && current < DIVERT_PROFILE_COUNT ? current : -1);
    showInputPanel(false);
    // By now a change has been saved on either path, so 1 tells the opener that the stored profile
    // differs.
    EndDialog(dialog, changed ? 1 : 0);
}

void onCommand(HWND dialog, WORD command, WORD notification) {
    if (command == IDOK) {
        onOk(dialog);
        return;
    }
    if (command == IDC_FORWARD_ALL && notification == BN_CLICKED) {
        onForwardAllClicked(dialog);
        return;
    }
    if (isNumberEdit(command) && notification == EN_SETFOCUS) {
        showInputPanel(true);
        return;
    }
    // When the focus moves from one number edit to another, the old one's EN_KILLFOCUS comes
    // first, so the panel is lowered and then raised again.
    if (isNumberEdit(command) && notification == EN_KILLFOCUS)
        showInputPanel(false);
}

// Each edit keeps its place and height; its right edge goes 8 pixels from the screen's.
void onSize(HWND dialog) {
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    for (int editId : NUMBER_EDITS) {
        HWND edit = GetDlgItem(dialog, editId);
        if (edit == nullptr)
            continue;
        RECT place = {};
        GetWindowRect(edit, &place);
        POINT topLeft = {place.left, place.top};
        ScreenToClient(dialog, &topLeft);
        // The position is in the dialog's client coordinates, but the width is worked out from the
        // screen position: with a 240 pixel screen and a left edge at 90 it is 142, which ends at
        // 232.
        MoveWindow(edit, topLeft.x, topLeft.y, screenWidth - EDIT_RIGHT_MARGIN - place.left,
                   place.bottom - place.top, TRUE);
    }
}

void onSettingChange(HWND dialog) {
    // The new size brings a WM_SIZE, and onSize then fits the edits to the new width.
    resizeDialogToScreen(dialog);
}

// The tap-and-hold menu over a number field, its bottom at the tap point.
void showEditMenu(HWND edit, LPARAM lParam) {
    HMENU menu = LoadMenu(programInstance, MAKEINTRESOURCE(IDM_NUMBER_EDIT));
    if (menu == nullptr)
        return;
    RECT place = {};
    GetWindowRect(edit, &place);
    int x = place.left + static_cast<SHORT>(LOWORD(lParam));
    int y = place.top + static_cast<SHORT>(HIWORD(lParam));
    // The edit owns the menu, so the chosen command reaches numberEditHook and not the dialog's
    // onCommand.
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_BOTTOMALIGN, x, y, 0, edit, nullptr);
    DestroyMenu(menu);
}

} // namespace

LRESULT numberEditHook(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWL_USERDATA));
    switch (message) {
    case WM_LBUTTONDOWN: {
        SHRGINFO gesture = {};
        gesture.cbSize = sizeof(gesture);
        gesture.hwndClient = edit;
        gesture.ptDown.x = static_cast<SHORT>(LOWORD(lParam));
        gesture.ptDown.y = static_cast<SHORT>(HIWORD(lParam));
        gesture.dwFlags = SHRG_RETURNCMD;
        // A tap held long enough opens the menu and is used up here; a shorter one goes on to the
        // edit's former procedure, which places the caret.
        if (SHRecognizeGesture(&gesture) == GN_CONTEXTMENU) {
            showEditMenu(edit, lParam);
            return 0;
        }
        break;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDM_NUMBER_COPY:
            // Sent to the edit itself; the message passes through this hook again and on to the
            // former procedure, which does the work.
            SendMessage(edit, WM_COPY, 0, 0);
            return 0;
        case IDM_NUMBER_CUT:
            SendMessage(edit, WM_CUT, 0, 0);
            return 0;
        case IDM_NUMBER_PASTE:
            SendMessage(edit, WM_PASTE, 0, 0);
            return 0;
        }
        break;
    }
    return CallWindowProc(previous, edit, message, wParam, lParam);
}

INT_PTR divertEditorDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInitDialog(dialog);
    case WM_COMMAND:
        onCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_ACTIVATE:
        // Lowers the panel when another window becomes active, so that it does not stay up over
        // that window.
        if (LOWORD(wParam) == WA_INACTIVE && inputPanelShown())
            showInputPanel(false);
        return FALSE;
    case WM_CTLCOLORSTATIC:
        // The background brush is the return value itself, as dialog procedures answer colour
        // messages.
        return onCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_PAINT:
        onPaintDialog(dialog);
        return TRUE;
    case WM_SIZE:
        onSize(dialog);
        return TRUE;
    case WM_SETTINGCHANGE:
        onSettingChange(dialog);
        return TRUE;
    case WM_DESTROY:
        // The child controls still exist during the dialog's WM_DESTROY, and releaseDialogLook
        // needs them to find the bold fonts.
        releaseDialogLook(dialog);
        return FALSE;
    }
    return FALSE;
}
