/*
 * A background worker opens the cellular line through the telephony API, reads the forwarding and
 * the operator into the shared status and settings, and closes the line again. The line is found
 * by its name among the devices, and the forwarding entries reported for it are matched to a
 * stored divert profile. The two line handles are shared with the divert job, so the worker waits
 * while that job runs. A cellularLine other than 0 is the sign that opening succeeded, and
 * everything that queries the line depends on it.
 */
#include "line_monitor.h"

#include <cstring>

#include "divert_profiles.h"
#include "program_start.h"
#include "settings_store.h"

// These are atomic because different threads set and poll them without a lock.
std::atomic<HANDLE> lineRefreshThread{nullptr};
std::atomic<bool> networkAvailable{false};
std::atomic<bool> forwardingDialogOpened{false};
std::atomic<bool> divertWorkerRunning{false};
// Both handles are 0 while the line is closed; openCellularLine sets them together and
// closeCellularLine clears them.
HLINEAPP lineApp = 0;
HLINE cellularLine = 0;

namespace {

const WCHAR LINE_APP_NAME[] = u"PALKPlug";
const WCHAR CELLULAR_LINE_NAME[] = u"Cellular Line";
const DWORD LINE_API_VERSION = 0x00020000;
const DWORD LINE_EXT_VERSION = 0x00010000;
const DWORD LINE_OPEN_MEDIA_MODES = LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM;
// This is the size of the first request only; a device that needs more is asked again with a
// larger buffer.
const DWORD DEV_CAPS_SIZE = 292;
const DWORD ADDRESS_STATUS_SIZE = 64;
const DWORD LINE_POLL_MS = 500;
const DWORD FORWARD_READ_DELAY_MS = 5000;
const UINT PHONE_MSG_FORWARD_STATE = 0x8006;

// The line name of a device's capabilities, compared unit by unit up to the terminator, with
// every unit read from inside the buffer.
bool lineNameEquals(const BYTE* caps, DWORD capsSize, const WCHAR* name) {
    const LINEDEVCAPS* header = reinterpret_cast<const LINEDEVCAPS*>(caps);
    DWORD offset = header->dwLineNameOffset;
    DWORD size = header->dwLineNameSize;
    // The offset is tested first, so the subtraction cannot wrap. In 300 bytes, a name of 26 bytes
    // at offset 280 is refused because only 20 remain.
    if (size == 0 || offset > capsSize || size > capsSize - offset)
        return false;
    const BYTE* text = caps + offset;
    DWORD units = size / sizeof(WCHAR);
    for (DWORD unit = 0; unit < units; ++unit) {
        WCHAR character = 0;
        // The name may start at an odd address, so each unit is copied out instead of being read
        // through a WCHAR pointer.
        memcpy(&character, text + unit * sizeof(WCHAR), sizeof(WCHAR));
        if (character != name[unit])
            return false;
        if (character == 0)
            return true;
    }
    // A name stored without a terminator matches only if the wanted one ends at the same place.
    // "Cellular Line" has 13 characters, so it matches with a size of 28 bytes including the
    // terminator and also with 26.
    return name[units] == 0;
}

// Copies an entry's destination (terminator included) into a number of the local set, cut at the
// field's size; a destination outside the buffer counts as empty.
void copyDestination(WCHAR* field, const BYTE* status, DWORD statusSize, const LINEFORWARD& entry) {
    DWORD offset = entry.dwDestAddressOffset;
    DWORD size = entry.dwDestAddressSize;
    // Returning early leaves the field as it was, which is empty because the caller zeroes the
    // whole set.
    if (offset > statusSize || size > statusSize - offset)
        return;
    DWORD units = size / sizeof(WCHAR);
    // The size is in bytes and one unit is kept for the terminator added below. The number 12345
    // with its own terminator has 12 bytes, which gives 6 units; longer texts are cut at 255.
    if (units > FORWARD_NUMBER_UNITS - 1)
        units = FORWARD_NUMBER_UNITS - 1;
    memcpy(field, status + offset, units * sizeof(WCHAR));
    field[units] = 0;
}

} // namespace

void lineCallback(DWORD, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    // Line events and asynchronous replies need nothing of this program.
}

// Each device is asked twice: first with a fixed buffer to learn the size it needs, then with one
// of that size. A device that fails any step is skipped. The search does not stop at a match, so
// the last device with the name wins, and -1 means none.
int findLineDevice(HLINEAPP app, DWORD deviceCount, DWORD apiLow, DWORD apiHigh, const WCHAR* lineName) {
    int found = -1;
    for (DWORD device = 0; device < deviceCount; ++device) {
        DWORD apiVersion = 0;
        LINEEXTENSIONID extension = {};
        if (lineNegotiateAPIVersion(app, device, apiLow, apiHigh, &apiVersion, &extension) != 0)
            continue;
        BYTE probe[DEV_CAPS_SIZE] = {};
        reinterpret_cast<LINEDEVCAPS*>(probe)->dwTotalSize = DEV_CAPS_SIZE;
        if (lineGetDevCaps(app, device, apiVersion, 0, reinterpret_cast<LINEDEVCAPS*>(probe)) != 0)
            continue;
        DWORD needed = reinterpret_cast<LINEDEVCAPS*>(probe)->dwNeededSize;
        // The buffer never gets smaller than the first one: a need of 200 still allocates 292
        // bytes, while 400 allocates 400.
        if (needed < DEV_CAPS_SIZE)
            needed = DEV_CAPS_SIZE;
        BYTE* caps = static_cast<BYTE*>(LocalAlloc(LPTR, needed));
        if (caps == nullptr)
            continue;
        reinterpret_cast<LINEDEVCAPS*>(caps)->dwTotalSize = needed;
        if (lineGetDevCaps(app, device, apiVersion, 0, reinterpret_cast<LINEDEVCAPS*>(caps)) == 0 &&
            lineNameEquals(caps, needed, lineName))
            found = static_cast<int>(device);
        LocalFree(caps);
    }
    return found;
}

// On return either both handles are set or both are 0. It does not close what is already open, so
// call it only while the line is closed.
void openCellularLine() {
    LINEINITIALIZEEXPARAMS params = {};
    params.dwTotalSize = sizeof(params);
    params.dwOptions = LINEINITIALIZEEXOPTION_USEHIDDENWINDOW;
    DWORD deviceCount = 0;
    DWORD apiVersion = LINE_API_VERSION;
    HLINEAPP app = 0;
    if (lineInitializeEx(&app, programInstance, lineCallback, LINE_APP_NAME, &deviceCount, &apiVersion,
                         &params) == 0) {
        lineApp = app;
        int device =
            findLineDevice(lineApp, deviceCount, LINE_API_VERSION, LINE_API_VERSION, CELLULAR_LINE_NAME);
        HLINE line = 0;
        if (device != -1 && lineOpen(lineApp, static_cast<DWORD>(device), &line, apiVersion, 0, 0,
                                     LINECALLPRIVILEGE_OWNER, LINE_OPEN_MEDIA_MODES, nullptr) == 0) {
            // The handle is stored before the extension version is agreed, so that the cleanup
            // below also closes the line when that last step fails.
            cellularLine = line;
            DWORD extVersion = 0;
            if (lineNegotiateExtVersion(lineApp, static_cast<DWORD>(device), apiVersion, LINE_EXT_VERSION,
                                        LINE_EXT_VERSION, &extVersion) == 0)
                return;
        }
    }
    // Every failure ends here, whichever step it came from. The tests against 0 release just what
    // was obtained, the line before the application handle it belongs to.
    if (cellularLine != 0)
        lineClose(cellularLine);
    if (lineApp != 0)
        lineShutdown(lineApp);
    cellularLine = 0;
    lineApp = 0;
}

// Clearing the handles makes a second call do nothing.
void closeCellularLine() {
    if (cellularLine != 0)
        lineClose(cellularLine);
    cellularLine = 0;
    if (lineApp != 0)
        lineShutdown(lineApp);
    lineApp = 0;
}

void queryOperator() {
    // Without an open line the operator name and networkAvailable keep their last values.
    if (cellularLine == 0)
        return;
    LINEOPERATOR record = {};
    LONG result = lineGetCurrentOperator(cellularLine, &record);
    if (result == 0) {
        lstrcpyn(statusRecord.operatorName, record.lpszLongName, MAX_LENGTH_OPERATOR_LONG_NAME);
        // The flag is taken from the name before "No Service" is filled in; after that the name
        // would never be empty and the network would always count as available.
        networkAvailable = statusRecord.operatorName[0] != 0;
        if (statusRecord.operatorName[0] == 0)
            lstrcpy(statusRecord.operatorName, u"No Service");
    } else if (result == LINEERR_OPERATIONUNAVAIL || result == LINEERR_RESOURCEUNAVAIL) {
        networkAvailable = false;
        lstrcpy(statusRecord.operatorName, u"Unavailable");
    } else {
        // Any error other than the two above is shown as flight mode.
        networkAvailable = false;
        lstrcpy(statusRecord.operatorName, u"Flight mode");
    }
}

// The result is 1 only when an entry forwards all calls to a destination. Conditional forwarding
// alone gives 0 but still takes part in finding the profile. The line must be open.
int readForwardState() {
    BYTE probe[ADDRESS_STATUS_SIZE] = {};
    reinterpret_cast<LINEADDRESSSTATUS*>(probe)->dwTotalSize = ADDRESS_STATUS_SIZE;
    if (lineGetAddressStatus(cellularLine, 0, reinterpret_cast<LINEADDRESSSTATUS*>(probe)) != 0)
        return 0;

    // divertWorker waits on this flag, so no new divert job starts while the forwarding is being
    // read.
    appSettings.divertInProgress = true;
    saveSettings();

    ForwardNumbers numbers = {};
    int result = 0;
    DWORD needed = reinterpret_cast<LINEADDRESSSTATUS*>(probe)->dwNeededSize;
    if (needed < ADDRESS_STATUS_SIZE)
        needed = ADDRESS_STATUS_SIZE;
    BYTE* status = static_cast<BYTE*>(LocalAlloc(LPTR, needed));
    if (status != nullptr) {
        LINEADDRESSSTATUS* header = reinterpret_cast<LINEADDRESSSTATUS*>(status);
        header->dwTotalSize = needed;
        if (lineGetAddressStatus(cellularLine, 0, header) != 0) {
            // The early way out must lower the flag too, or a waiting divert job would never
            // start.
            appSettings.divertInProgress = false;
            saveSettings();
            LocalFree(status);
            return 0;
        }
        // The list is read in place, entry by entry, however many entries the network reports;
        // an entry that would lie outside the buffer ends the list.
        for (DWORD index = 0; index < header->dwForwardNumEntries; ++index) {
            // The buffer has at least 64 bytes, so taking off one entry of 24 cannot wrap. With
            // 112 bytes and a list at offset 64, entries at 64 and 88 are read and one at 112 ends
            // the loop.
            DWORD entryOffset = header->dwForwardOffset + index * static_cast<DWORD>(sizeof(LINEFORWARD));
            if (header->dwForwardOffset > needed || entryOffset > needed - sizeof(LINEFORWARD))
                break;
            LINEFORWARD entry = {};
            memcpy(&entry, status + entryOffset, sizeof(entry));
            // An entry without a destination forwards nowhere, so it neither sets a number nor
            // counts as active forwarding.
            if (entry.dwDestAddressSize == 0)
                continue;
            // The mode is tested bit by bit and the first kind that fits takes the entry. If two
            // entries have the same kind, the later one replaces the number.
            if (entry.dwForwardMode & LINEFORWARDMODE_UNCOND) {
                copyDestination(numbers.allCalls, status, needed, entry);
                result = 1;
            } else if (entry.dwForwardMode & LINEFORWARDMODE_BUSYNA) {
                copyDestination(numbers.unavailable, status, needed, entry);
            } else if (entry.dwForwardMode & LINEFORWARDMODE_BUSY) {
                copyDestination(numbers.busy, status, needed, entry);
            } else if (entry.dwForwardMode & LINEFORWARDMODE_NOANSW) {
                copyDestination(numbers.noAnswer, status, needed, entry);
            }
        }
        // While the platform's forwarding page is in use the current profile is left alone.
        // Otherwise it becomes the match or -1, and the search loads profiles into divertRecord as
        // it goes.
        if (!forwardingDialogOpened)
            appSettings.divertProfile = matchDivertProfile(numbers);
        LocalFree(status);
    }
    forwardingDialogOpened = false;
    // This is not saved here; lineRefreshWorker saves the settings after the operator query.
    appSettings.divertInProgress = false;
    return result;
}

// SendMessage returns only after the phone window has handled the message. If that window does not
// exist, the state is dropped.
void sendForwardState(WPARAM state) {
    HWND phone = FindWindow(u"MSCprog", nullptr);
    if (phone != nullptr)
        SendMessage(phone, PHONE_MSG_FORWARD_STATE, state, 1);
}

DWORD lineRefreshWorker(LPVOID parameter) {
    // The parameter serves only as a switch: any value other than null asks for the forwarding as
    // well as the operator.
    bool withForwarding = parameter != nullptr;
    if (withForwarding)
        Sleep(FORWARD_READ_DELAY_MS);
    while (divertWorkerRunning)
        Sleep(LINE_POLL_MS);

    openCellularLine();
    while (cellularLine == 0) {
        Sleep(LINE_POLL_MS);
        // The divert job uses the same two handles, so no attempt to open is made while it runs.
        if (!divertWorkerRunning)
            openCellularLine();
    }
    Sleep(LINE_POLL_MS);

    if (withForwarding) {
        // Only all-calls forwarding counts as active here, and the phone window is told only in
        // that case.
        statusRecord.divertActive = readForwardState() != 0;
        if (statusRecord.divertActive)
            sendForwardState(1);
    }
    queryOperator();
    saveSettings();
    closeCellularLine();

    // The main window starts a new worker only once this handle is gone, so it is emptied last.
    HANDLE ownThread = lineRefreshThread.exchange(nullptr);
    if (ownThread != nullptr)
        CloseHandle(ownThread);
    return 0;
}
