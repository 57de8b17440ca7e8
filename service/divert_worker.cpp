/*
 * A worker thread turns the profile in divertRecord into a telephony forwarding list and requests
 * it on the cellular line, or cancels forwarding when there is no number to set. The job waits for
 * other forwarding work to finish, raises its flags, opens the line, sends the request, reports
 * the outcome and lowers the flags again. divertRecord must therefore hold the current profile
 * before the worker is started. The page hook works the other way round: it reads the numbers
 * confirmed on the platform's page and makes the matching profile current.
 */
#include "divert_worker.h"

#include <cstring>

#include "divert_profiles.h"
#include "line_monitor.h"
#include "main_window.h"
#include "program_start.h"
#include "settings_store.h"

WNDPROC forwardingPagePreviousProcedure = nullptr;

namespace {

const DWORD DIVERT_POLL_MS = 500;
const DWORD RINGS_BEFORE_NO_ANSWER = 30;
const int FORWARDING_PAGE_ALL_CHECK = 4551;
const int FORWARDING_PAGE_ALL_EDIT = 4553;
const int FORWARDING_PAGE_UNAVAILABLE_CHECK = 4555;
const int FORWARDING_PAGE_UNAVAILABLE_EDIT = 4556;
const int FORWARDING_PAGE_BUSY_CHECK = 4560;
const int FORWARDING_PAGE_BUSY_EDIT = 4561;
const int FORWARDING_PAGE_NO_ANSWER_CHECK = 4562;
const int FORWARDING_PAGE_NO_ANSWER_EDIT = 4563;

// The number points into divertRecord and is not a copy, so the record must stay unchanged until
// the list is built.
struct ForwardEntrySource {
    DWORD mode;
    const WCHAR* number;
};

// The forwarding list for divertRecord in one zero-filled block: the entries, then their numbers.
// Nothing when the profile cancels all forwarding; *failed is set when the block cannot be had.
LINEFORWARDLIST* buildForwardList(int target, bool* failed) {
    *failed = false;
    // Three entries are enough: an all-calls number stands alone, since it leaves the conditional
    // kinds nothing to do, and otherwise there are at most three conditional numbers.
    ForwardEntrySource sources[3] = {};
    int count = 0;
    if (target == -1)
        return nullptr;
    if (divertRecord.allCalls[0] != 0) {
        sources[count++] = {LINEFORWARDMODE_UNCOND, divertRecord.allCalls};
    } else {
        if (divertRecord.busy[0] != 0)
            sources[count++] = {LINEFORWARDMODE_BUSY, divertRecord.busy};
        if (divertRecord.noAnswer[0] != 0)
            sources[count++] = {LINEFORWARDMODE_NOANSW, divertRecord.noAnswer};
        if (divertRecord.unavailable[0] != 0)
            sources[count++] = {LINEFORWARDMODE_BUSYNA, divertRecord.unavailable};
    }
    // A profile without numbers gives no list either, and lineForward takes a null list as a
    // request to cancel all forwarding.
    if (count == 0)
        return nullptr;

    // The entries follow directly after the two leading DWORDs. One entry of 24 bytes for the
    // number 12345 puts the text at 8 + 24 = 32; its six units take 12 bytes, so the block has 44.
    DWORD headerSize = 2 * sizeof(DWORD);
    DWORD totalSize = headerSize + count * static_cast<DWORD>(sizeof(LINEFORWARD));
    for (int index = 0; index < count; ++index)
        totalSize += (lstrlen(sources[index].number) + 1) * sizeof(WCHAR);
    BYTE* block = static_cast<BYTE*>(LocalAlloc(LPTR, totalSize));
    if (block == nullptr) {
        *failed = true;
        return nullptr;
    }
    LINEFORWARDLIST* list = reinterpret_cast<LINEFORWARDLIST*>(block);
    list->dwTotalSize = totalSize;
    list->dwNumEntries = count;
    DWORD textOffset = headerSize + count * static_cast<DWORD>(sizeof(LINEFORWARD));
    for (int index = 0; index < count; ++index) {
        DWORD size = (lstrlen(sources[index].number) + 1) * sizeof(WCHAR);
        LINEFORWARD entry = {};
        entry.dwForwardMode = sources[index].mode;
        entry.dwDestAddressSize = size;
        // Offsets count from the start of the block, not from the entry.
        entry.dwDestAddressOffset = textOffset;
        memcpy(block + headerSize + index * sizeof(LINEFORWARD), &entry, sizeof(entry));
        memcpy(block + textOffset, sources[index].number, size);
        textOffset += size;
    }
    return list;
}

DWORD divertWorker(LPVOID) {
    // An earlier divert job and readForwardState both hold this flag while they work, so the new
    // job starts only after they are done.
    while (appSettings.divertInProgress)
        Sleep(DIVERT_POLL_MS);
    applyDivertProfile();
    return 0;
}

void readPageNumber(HWND page, int checkId, int editId, WCHAR* number) {
    // An unchecked kind leaves its number as it was, so the caller passes zeroed fields and reads
    // empty as off.
    if (SendMessage(GetDlgItem(page, checkId), BM_GETCHECK, 0, 0) == BST_CHECKED)
        GetWindowText(GetDlgItem(page, editId), number, FORWARD_NUMBER_UNITS);
}

} // namespace

void startDivertWorker() {
    // Closing the handle does not end the thread; it only gives up the reference nobody needs.
    HANDLE thread = CreateThread(nullptr, 0, divertWorker, nullptr, 0, nullptr);
    if (thread != nullptr)
        CloseHandle(thread);
}

void applyDivertProfile() {
    // The index is taken once at the start, because the setting can change while the job waits for
    // the line.
    int target = appSettings.divertProfile;
    appSettings.divertInProgress = true;
    saveSettings();
    // lineRefreshWorker waits while this is set, which keeps it from using the shared line handles
    // during the job.
    divertWorkerRunning = true;

    openCellularLine();
    // A failed attempt leaves cellularLine at 0, so the job tries again every 500 ms and goes on
    // only with an open line.
    while (cellularLine == 0) {
        Sleep(DIVERT_POLL_MS);
        openCellularLine();
    }

    bool listFailed = false;
    LINEFORWARDLIST* list = buildForwardList(target, &listFailed);
    bool succeeded = true;
    if (!forwardingDialogOpened) {
        if (listFailed) {
            // Without the list the wanted forwarding cannot be asked for; cancelling everything
            // instead would be worse, so this counts as a failed request.
            succeeded = false;
        } else {
            HCALL consultCall = 0;
            // A positive result is the number of a request still under way and a negative one is
            // an error. Success thus means accepted, not completed, since lineCallback ignores the
            // later reply.
            LONG result =
                lineForward(cellularLine, 0, 0, list, RINGS_BEFORE_NO_ANSWER, &consultCall, nullptr);
            succeeded = result >= 0;
        }
    }
    if (list != nullptr)
        LocalFree(list);

    if (!forwardingDialogOpened && succeeded)
        appSettings.divertProfile = target;
    closeCellularLine();

    if (!forwardingDialogOpened) {
        if (!succeeded) {
            if (IsWindow(mainWindow))
                PostMessage(mainWindow, MSG_DIVERT_FAILED, 0, 0);
        } else {
            // The phone window gets 1 only when an all-calls number was requested. A profile with
            // just a busy number sends 2, as does cancelling.
            sendForwardState(target == -1 || divertRecord.allCalls[0] == 0 ? 2 : 1);
        }
    }

    // The flags fall only after the line is closed, since other workers start using it once they
    // are clear. Saving comes after that, so the stored settings do not show a job in progress.
    forwardingDialogOpened = false;
    divertWorkerRunning = false;
    appSettings.divertInProgress = false;
    saveSettings();
    publishStatus();
}

LRESULT forwardingPageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = forwardingPagePreviousProcedure;
    // The numbers are read before the page's own procedure sees OK, while its controls still hold
    // what the user confirmed.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        ForwardNumbers numbers = {};
        readPageNumber(window, FORWARDING_PAGE_ALL_CHECK, FORWARDING_PAGE_ALL_EDIT, numbers.allCalls);
        readPageNumber(window, FORWARDING_PAGE_UNAVAILABLE_CHECK, FORWARDING_PAGE_UNAVAILABLE_EDIT,
                       numbers.unavailable);
        readPageNumber(window, FORWARDING_PAGE_BUSY_CHECK, FORWARDING_PAGE_BUSY_EDIT, numbers.busy);
        readPageNumber(window, FORWARDING_PAGE_NO_ANSWER_CHECK, FORWARDING_PAGE_NO_ANSWER_EDIT,
                       numbers.noAnswer);
        // No match, or four empty numbers, makes this -1. A match also leaves that profile in
        // divertRecord.
        appSettings.divertProfile = matchDivertProfile(numbers);
        saveSettings();
    }
    return CallWindowProc(previous, window, message, wParam, lParam);
}
