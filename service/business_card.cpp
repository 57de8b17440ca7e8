/*
 * Sends the owner's details as a vCard file through the Beam program. showCardMenu offers a menu
 * when the Bluetooth sender is installed, with mainWindow receiving the choice, and otherwise goes
 * straight to sendCardByInfrared. That function calls readOwnerInfo before it uses ownerInfo for
 * both the file name and the card.
 */
#include "business_card.h"

#include <string>

#include "main_window.h"
#include "program.h"
#include "resource.h"

namespace {

const WCHAR BLUETOOTH_SENDER[] = u"\\Windows\\BTBusinessCard.exe";
const int MENU_BAR_HEIGHT = 26;
const int MENU_LIFT = 10;
const DWORD OWNER_PAGE_WAIT_MS = 500;

// Whether a name can only name a file directly in \Windows: no folder separator, no drive and
// no step up.
bool isPlainFileName(const WCHAR* name) {
    // "Ann Lee" passes, while "A/B" and "J..Lee" are refused.
    return wcschr(name, u'\\') == nullptr && wcschr(name, u'/') == nullptr && wcschr(name, u':') == nullptr &&
           wcsstr(name, u"..") == nullptr;
}

} // namespace

void showCardMenu(int x, int y) {
    if (GetFileAttributes(BLUETOOTH_SENDER) == INVALID_FILE_ATTRIBUTES) {
        sendCardByInfrared();
        return;
    }
    // On a 240 by 320 screen the default is (240, 294), and the lift puts the menu's bottom at
    // 284.
    if (x == 0 && y == 0) {
        x = GetSystemMetrics(SM_CXSCREEN);
        y = GetSystemMetrics(SM_CYSCREEN) - MENU_BAR_HEIGHT;
    }
    HMENU menu = LoadMenu(programInstance, MAKEINTRESOURCE(IDR_POPUP_MENUS));
    if (menu == nullptr)
        return;
    TrackPopupMenu(GetSubMenu(menu, CARD_POPUP_INDEX), TPM_BOTTOMALIGN | TPM_CENTERALIGN, x, y - MENU_LIFT, 0,
                   mainWindow, nullptr);
    DestroyMenu(menu);
}

void sendCardByInfrared() {
    readOwnerInfo();
    if (ownerInfo.name[0] == 0) {
        startProgram(u"\\Windows\\ctlpnl.exe", u"cplmain.cpl,2");
        // Gives the owner page time to open before the message box comes up on top.
        Sleep(OWNER_PAGE_WAIT_MS);
        MessageBox(nullptr, u"Please enter owner information first.", programCaption,
                   MB_TOPMOST | MB_ICONINFORMATION | MB_OK);
        return;
    }
    // The name becomes the file's name: one that would reach outside \Windows sends nothing.
    if (!isPlainFileName(ownerInfo.name))
        return;
    WCHAR path[MAX_PATH] = {};
    _snwprintf(path, MAX_PATH, u"\\Windows\\%s.vcf", ownerInfo.name);
    HANDLE file = CreateFile(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::string card = vCardOf(ownerInfo);
    DWORD written = 0;
    WriteFile(file, card.data(), static_cast<DWORD>(card.size()), &written, nullptr);
    // Closed before Beam starts, so that the card is complete and no write handle stands in the
    // reader's way.
    CloseHandle(file);
    startProgram(u"Beam", path);
}
