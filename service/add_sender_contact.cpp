/*
 * Offers a menu command in the hooked message window that stores the sender as a contact.
 * inboxMessageHook adds or greys the command when the menu opens; when it is chosen, it copies the
 * sender into senderText and runs addSenderDialog. OK there calls writeContact, which joins the
 * typed names with senderText into one database record. contactsDatabaseName must have been read
 * and inboxPreviousProcedure set before the hook is used.
 */
#include "add_sender_contact.h"

#include "program.h"
#include "resource.h"

WNDPROC inboxPreviousProcedure = nullptr;
HWND inboxHookedWindow = nullptr;
WCHAR contactsDatabaseName[128] = {};
WCHAR senderText[256] = {};

namespace {

const int SENDER_CONTROL_ID = 33085;
const int MESSAGE_MENU_ID = 32722;
const int NAME_UNITS = 256;
const int MAX_CONTACT_PROPERTIES = 4;
const CEPROPID GIVEN_NAME_PROPERTY = 0x3A06001F;
const CEPROPID SURNAME_PROPERTY = 0x3A11001F;
const CEPROPID FILE_AS_PROPERTY = 0x4013001F;
const CEPROPID MOBILE_PROPERTY = 0x3A1C001F;

// A copy of a text that the property list owns until it is freed.
WCHAR* copyText(const WCHAR* text) {
    auto* copy = static_cast<WCHAR*>(LocalAlloc(LPTR, (lstrlen(text) + 1) * sizeof(WCHAR)));
    if (copy != nullptr)
        lstrcpy(copy, text);
    return copy;
}

// Advances count only when the copy succeeded, so the entries below count have no gaps. The array
// must have room left; writeContact adds at most four.
void addProperty(CEPROPVAL* properties, int& count, CEPROPID id, const WCHAR* text) {
    WCHAR* copy = copyText(text);
    if (copy == nullptr)
        return;
    properties[count] = CEPROPVAL{};
    properties[count].propid = id;
    properties[count].val.lpwstr = copy;
    ++count;
}

// Whether the popup holds the add sender command.
bool hasAddSenderItem(HMENU popup) {
    return GetMenuState(popup, CMD_ADD_SENDER, MF_BYCOMMAND) != static_cast<UINT>(-1);
}

void writeContact(HWND dialog) {
    CEPROPVAL properties[MAX_CONTACT_PROPERTIES] = {};
    int count = 0;
    WCHAR firstName[NAME_UNITS] = {};
    WCHAR lastName[NAME_UNITS] = {};
    // Room for both names and the separator: 255 + 2 + 255 characters and the ending zero take 513
    // of the 514 units.
    WCHAR fileAs[NAME_UNITS * 2 + 2] = {};
    GetDlgItemText(dialog, IDC_SENDER_FIRST_NAME, firstName, NAME_UNITS);
    if (firstName[0] != 0) {
        addProperty(properties, count, GIVEN_NAME_PROPERTY, firstName);
        lstrcpy(fileAs, firstName);
    }
    GetDlgItemText(dialog, IDC_SENDER_LAST_NAME, lastName, NAME_UNITS);
    if (lastName[0] != 0) {
        addProperty(properties, count, SURNAME_PROPERTY, lastName);
        // With "Ann" and "Lee" typed this ends as "Lee, Ann"; a lone name stands by itself.
        lstrcpy(fileAs, lastName);
        if (firstName[0] != 0) {
            lstrcat(fileAs, u", ");
            lstrcat(fileAs, firstName);
        }
    }
    if (fileAs[0] != 0)
        addProperty(properties, count, FILE_AS_PROPERTY, fileAs);
    if (senderText[0] != 0) {
        WCHAR number[256] = {};
        lstrcpyn(number, senderText, 256);
        // Keeps the text up to the first space, then drops one closing semicolon: "+15550100; "
        // becomes "+15550100;" and then "+15550100".
        for (WCHAR* at = number; *at != 0; ++at) {
            if (*at == u' ') {
                *at = 0;
                break;
            }
        }
        int length = lstrlen(number);
        if (length > 0 && number[length - 1] == u';')
            number[length - 1] = 0;
        addProperty(properties, count, MOBILE_PROPERTY, number);
    }
    // One name already gives two properties, itself and the file-as text; a number without a name
    // gives only one and is not saved.
    if (count >= 2) {
        CEOID oid = 0;
        HANDLE database = CeOpenDatabase(&oid, contactsDatabaseName, FILE_AS_PROPERTY, 0, nullptr);
        if (database != INVALID_HANDLE_VALUE) {
            // Record id 0 asks for a new record, so saving the same sender twice adds two.
            CeWriteRecordProps(database, 0, static_cast<WORD>(count), properties);
            CloseHandle(database);
        }
    }
    // The copies are freed whether or not the record was written.
    for (int i = 0; i < count; ++i)
        LocalFree(properties[i].val.lpwstr);
}

} // namespace

void readContactsDatabaseName() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Explorer\\Database", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    BYTE buffer[512] = {};
    // One unit of the zeroed buffer is held back, so a stored text without an ending zero still
    // ends inside it.
    DWORD size = sizeof(buffer) - sizeof(WCHAR);
    DWORD type = 0;
    if (RegQueryValueEx(key, u"ContactsDatabase", nullptr, &type, buffer, &size) == ERROR_SUCCESS)
        lstrcpyn(contactsDatabaseName, reinterpret_cast<const WCHAR*>(buffer), 128);
    RegCloseKey(key);
}

int isPhoneNumberText(const WCHAR* text) {
    for (const WCHAR* at = text; *at != 0; ++at) {
        bool allowed = (*at >= u'0' && *at <= u'9') || *at == u'+' || *at == u';' || *at == u' ';
        if (!allowed)
            return 0;
    }
    return 1;
}

LRESULT inboxMessageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITMENUPOPUP && LOWORD(lParam) == MESSAGE_MENU_ID) {
        HMENU popup = reinterpret_cast<HMENU>(wParam);
        WCHAR sender[256] = {};
        GetDlgItemText(window, SENDER_CONTROL_ID, sender, 256);
        // For a sender such as "Bob" an existing item is greyed and no new one is added.
        if (!isPhoneNumberText(sender)) {
            if (hasAddSenderItem(popup))
                EnableMenuItem(popup, CMD_ADD_SENDER, MF_BYCOMMAND | MF_GRAYED);
        } else if (hasAddSenderItem(popup)) {
            EnableMenuItem(popup, CMD_ADD_SENDER, MF_BYCOMMAND | MF_ENABLED);
        } else {
            AppendMenu(popup, MF_STRING, CMD_ADD_SENDER, u"Add Sender to Contact");
        }
    } else if (message == WM_COMMAND && wParam == CMD_ADD_SENDER) {
        // Taken before the dialog opens, because writeContact reads senderText when OK is pressed.
        GetDlgItemText(window, SENDER_CONTROL_ID, senderText, 256);
        DialogBoxParam(programInstance, MAKEINTRESOURCE(IDD_ADD_SENDER), window, addSenderDialog, 0);
        return 0;
    }
    return CallWindowProc(inboxPreviousProcedure, window, message, wParam, lParam);
}

INT_PTR addSenderDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetForegroundWindow(dialog);
        SetFocus(GetDlgItem(dialog, IDC_SENDER_FIRST_NAME));
        // FALSE keeps the focus set here; TRUE would let the dialog manager choose the control.
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            writeContact(dialog);
            EndDialog(dialog, 1);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}
