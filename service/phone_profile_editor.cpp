#include "phone_profile_editor.h"

#include "dialog_look.h"
#include "phone_profile_apply.h"
#include "phone_profiles.h"
#include "program.h"
#include "settings_store.h"

namespace {

const int SYSTEM_VOLUME_MAX = 10;
const int RINGER_VOLUME_MAX = 5;
const int RING_TYPE_NAME_UNITS = 260;
const int TITLE_UNITS = PROFILE_NAME_UNITS + 16;
const int FILE_PATH_UNITS = MAX_PATH * 2;

// The ring tone searches, in the order their files are listed: the platform's own sounds first,
// then the user's ring tone folder.
const WCHAR* const WINDOWS_SOUND_PATTERNS[] = {u"\\Windows\\*.wav", u"\\Windows\\*.mid", u"\\Windows\\*.wma"};

// Lists the files a search finds: the whole name in the hidden list, the name up to its first dot
// in the combo box, at the same index.
void addRingTones(HWND dialog, const WCHAR* pattern) {
    WIN32_FIND_DATA found = {};
    HANDLE search = FindFirstFile(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // A folder in the ring tone folder is no ring tone.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        SendDlgItemMessage(dialog, IDC_RING_TONE_FILES, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(found.cFileName));
        WCHAR shown[MAX_PATH] = {};
        lstrcpyn(shown, found.cFileName, MAX_PATH);
        for (WCHAR* character = shown; *character != 0; ++character) {
            if (*character == u'.') {
                *character = 0;
                break;
            }
        }
        SendDlgItemMessage(dialog, IDC_RING_TONE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown));
    } while (FindNextFile(search, &found));
    FindClose(search);
}

void fillRingTones(HWND dialog) {
    for (const WCHAR* pattern : WINDOWS_SOUND_PATTERNS)
        addRingTones(dialog, pattern);
    WCHAR pattern[FILE_PATH_UNITS] = {};
    _snwprintf(pattern, FILE_PATH_UNITS, u"%s\\*.*", ringToneDirectory);
    addRingTones(dialog, pattern);
}

// The whole file name at an index of the hidden list; false when there is none.
bool ringToneFile(HWND dialog, int index, WCHAR* name, int nameUnits) {
    name[0] = 0;
    LRESULT length =
        SendDlgItemMessage(dialog, IDC_RING_TONE_FILES, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR || length >= nameUnits)
        return false;
    return SendDlgItemMessage(dialog, IDC_RING_TONE_FILES, LB_GETTEXT, static_cast<WPARAM>(index),
                              reinterpret_cast<LPARAM>(name)) != LB_ERR;
}

// The first listed file whose name begins with the stored ring tone, regardless of case; -1 when
// none does. An empty ring tone names no file.
int findRingTone(HWND dialog, const WCHAR* sound) {
    std::size_t soundLength = static_cast<std::size_t>(lstrlen(sound));
    if (soundLength == 0)
        return -1;
    int count = static_cast<int>(SendDlgItemMessage(dialog, IDC_RING_TONE_FILES, LB_GETCOUNT, 0, 0));
    WCHAR name[MAX_PATH] = {};
    for (int index = 0; index < count; ++index) {
        if (ringToneFile(dialog, index, name, MAX_PATH) && _wcsnicmp(name, sound, soundLength) == 0)
            return index;
    }
    return -1;
}

int trackbarPosition(HWND dialog, int controlId) {
    return static_cast<int>(SendDlgItemMessage(dialog, controlId, TBM_GETPOS, 0, 0));
}

int comboSelection(HWND dialog, int controlId) {
    LRESULT selected = SendDlgItemMessage(dialog, controlId, CB_GETCURSEL, 0, 0);
    return selected == CB_ERR ? -1 : static_cast<int>(selected);
}

bool fileExists(const WCHAR* path) {
    return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL onInitDialog(HWND dialog) {
    if (!initDialogLook(dialog)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    markStatic(dialog, IDC_EDITOR_TITLE, STATIC_HEADING);
    markStatic(dialog, IDC_SYSTEM_VOLUME_LABEL, STATIC_BOLD);
    markStatic(dialog, IDC_RINGER_VOLUME_LABEL, STATIC_BOLD);

    for (int ringType = 0; ringType < RING_TYPE_COUNT; ++ringType) {
        WCHAR name[RING_TYPE_NAME_UNITS] = {};
        LoadString(programInstance, static_cast<UINT>(IDS_RING_TYPE_NAME + ringType), name,
                   RING_TYPE_NAME_UNITS);
        SendDlgItemMessage(dialog, IDC_RING_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    fillRingTones(dialog);

    SendDlgItemMessage(dialog, IDC_SYSTEM_VOLUME, TBM_SETRANGE, TRUE, MAKELPARAM(0, SYSTEM_VOLUME_MAX));
    SendDlgItemMessage(dialog, IDC_RINGER_VOLUME, TBM_SETRANGE, TRUE, MAKELPARAM(0, RINGER_VOLUME_MAX));

    loadPhoneProfile(editedProfileIndex);

    WCHAR title[TITLE_UNITS] = {};
    _snwprintf(title, TITLE_UNITS, u"%s Profile", profileRecord.name);
    SetDlgItemText(dialog, IDC_EDITOR_TITLE, title);

    SendDlgItemMessage(dialog, IDC_SYSTEM_VOLUME, TBM_SETPOS, TRUE, profileRecord.systemVolume);
    SendDlgItemMessage(dialog, IDC_RINGER_VOLUME, TBM_SETPOS, TRUE, profileRecord.ringerVolume);
    SendDlgItemMessage(dialog, IDC_RING_TYPE, CB_SETCURSEL, static_cast<WPARAM>(profileRecord.ringType), 0);

    if (lstrcmp(profileRecord.sound, u"*") == 0) {
        SendDlgItemMessage(dialog, IDC_RING_TONE, CB_SETCURSEL, 0, 0);
    } else {
        int index = findRingTone(dialog, profileRecord.sound);
        if (index >= 0)
            SendDlgItemMessage(dialog, IDC_RING_TONE, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }

    SendDlgItemMessage(dialog, IDC_VIBRATE_ONLY, BM_SETCHECK,
                       profileRecord.vibrate != 0 ? BST_CHECKED : BST_UNCHECKED, 0);

    // The status cycle goes on while the editor is open and checks the handset against the
    // working copy, so that copy goes back to the current profile until the editor closes.
    loadPhoneProfile(appSettings.phoneProfile);
    return TRUE;
}

// Plays the chosen ring tone with the program its file type belongs to; the file in "\Windows\"
// wins over one of the same name in the ring tone folder.
void onPlayRingTone(HWND dialog) {
    int selected = comboSelection(dialog, IDC_RING_TONE);
    if (selected < 0)
        return;
    WCHAR name[MAX_PATH] = {};
    if (!ringToneFile(dialog, selected, name, MAX_PATH))
        return;
    WCHAR path[FILE_PATH_UNITS] = {};
    _snwprintf(path, FILE_PATH_UNITS, u"\\Windows\\%s", name);
    if (!fileExists(path))
        _snwprintf(path, FILE_PATH_UNITS, u"%s\\%s", ringToneDirectory, name);
    if (!fileExists(path))
        return;
    SHELLEXECUTEINFO execute = {};
    execute.cbSize = sizeof(execute);
    execute.hwnd = dialog;
    execute.lpVerb = u"open";
    execute.lpFile = path;
    execute.lpParameters = nullptr;
    execute.lpDirectory = u"\\";
    execute.nShow = SW_SHOWNORMAL;
    ShellExecuteEx(&execute);
}

// Takes over what the dialog shows into the stored profile, always saves it and ends with 1 when
// a field changed.
void onOk(HWND dialog) {
    loadPhoneProfile(editedProfileIndex);
    bool changed = false;

    std::int32_t systemVolume = trackbarPosition(dialog, IDC_SYSTEM_VOLUME);
    if (systemVolume != profileRecord.systemVolume) {
        profileRecord.systemVolume = systemVolume;
        changed = true;
    }
    std::int32_t ringerVolume = trackbarPosition(dialog, IDC_RINGER_VOLUME);
    if (ringerVolume != profileRecord.ringerVolume) {
        profileRecord.ringerVolume = ringerVolume;
        changed = true;
    }
    std::int32_t vibrate =
        SendDlgItemMessage(dialog, IDC_VIBRATE_ONLY, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    if (vibrate != profileRecord.vibrate) {
        profileRecord.vibrate = vibrate;
        changed = true;
    }
    std::int32_t ringType = comboSelection(dialog, IDC_RING_TYPE);
    if (ringType != profileRecord.ringType) {
        profileRecord.ringType = ringType;
        changed = true;
    }
    int ringTone = comboSelection(dialog, IDC_RING_TONE);
    WCHAR sound[MAX_PATH] = {};
    if (ringTone >= 0 && ringToneFile(dialog, ringTone, sound, MAX_PATH) &&
        lstrcmpi(sound, profileRecord.sound) != 0) {
        lstrcpyn(profileRecord.sound, sound, PROFILE_SOUND_UNITS);
        changed = true;
    }

    savePhoneProfile(editedProfileIndex);
    loadPhoneProfile(appSettings.phoneProfile);
    EndDialog(dialog, changed ? 1 : 0);
}

} // namespace

INT_PTR phoneProfileEditorDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInitDialog(dialog);
    case WM_COMMAND:
        // The title bar's ok button, in whatever form command 1 comes.
        if (LOWORD(wParam) == IDOK) {
            onOk(dialog);
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_RING_TONE_PLAY && HIWORD(wParam) == BN_CLICKED) {
            onPlayRingTone(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLORSTATIC:
        return onCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_PAINT:
        onPaintDialog(dialog);
        return TRUE;
    case WM_SETTINGCHANGE:
        resizeDialogToScreen(dialog);
        return TRUE;
    case WM_DESTROY:
        releaseDialogLook(dialog);
        return FALSE;
    }
    return FALSE;
}
