// The line calls of the telephony interface, over the machine's telephony service and its
// cellular network.
#include <algorithm>
#include <cstring>

#include "kernel/kernel.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "platform/telephony.h"
#include "platform/user.h"
#include "telephony/telephony_service.h"

using namespace platform::telephony;

namespace {

// The oldest API version this service still speaks.
constexpr DWORD kLowestApiVersion = 0x00010004;
// The size lineInitializeEx demands of the caller's record and reports back in it.
constexpr DWORD kInitParamsSize = sizeof(LINEINITIALIZEEXPARAMS);

// The application handle travels in wParam. A window's messages are handled on the thread that
// created it, so the delivery runs on the thread that called lineInitializeEx, and only while that
// thread dispatches messages.
LRESULT hiddenWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kDeliverMessage) {
        service().deliverNext(static_cast<HLINEAPP>(wParam));
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The window has no size and is not given the visible style; it exists only to receive messages.
// Null means it could not be created.
HWND createHiddenWindow(HINSTANCE instance) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = hiddenWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kHiddenWindowClass;
    // Every application of a process shares the class; a second registration finds it there.
    RegisterClass(&windowClass);
    return CreateWindowEx(0, kHiddenWindowClass, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                          nullptr);
}

// A device id is an index into the application's own list, taken at initialization. The pointer
// refers into that list, so it must not be kept once the application is removed.
const LineDevice* deviceOf(const LineApp& app, DWORD deviceId) {
    return deviceId < app.devices.size() ? &app.devices[deviceId] : nullptr;
}

bool apiVersionSupported(DWORD version) {
    return version >= kLowestApiVersion && version <= kApiVersion;
}

// What the calls on one device of an application check first, in this order: the application,
// the device id, the caller's record or handle, the API version and the extension version (only
// the cellular line has one). 0 with the device found, or the error.
LONG checkDevice(HLINEAPP lineApp, DWORD deviceId, const void* pointer, DWORD apiVersion, DWORD extVersion,
                 const LineDevice*& device) {
    LineApp* app = service().app(lineApp);
    if (!app) {
        return LINEERR_INVALAPPHANDLE;
    }
    device = deviceOf(*app, deviceId);
    if (!device) {
        return LINEERR_BADDEVICEID;
    }
    if (!pointer) {
        return LINEERR_INVALPOINTER;
    }
    if (!apiVersionSupported(apiVersion)) {
        return LINEERR_INCOMPATIBLEAPIVERSION;
    }
    // An extension version of 0 means none is asked for and passes on every device. The device has
    // been set by now even if this check fails, so callers may use it only after a result of 0.
    if (extVersion != 0 && (!device->cellular || extVersion != kExtVersion)) {
        return LINEERR_INCOMPATIBLEEXTVERSION;
    }
    return 0;
}

// The caller must have made sure that unitsSize(text) bytes are free at the offset. The terminator
// is written separately because a view need not have one behind it, and copying bytes makes no
// demand on the offset's alignment.
void writeUnits(BYTE* record, DWORD offset, std::u16string_view text) {
    std::memcpy(record + offset, text.data(), text.size() * sizeof(WCHAR));
    std::memset(record + offset + text.size() * sizeof(WCHAR), 0, sizeof(WCHAR));
}

// Size in bytes with the terminator: a name of five units takes (5 + 1) * 2 = 12.
DWORD unitsSize(std::u16string_view text) {
    return static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
}

// The text of a forwarding entry's destination: the units inside the list up to the terminator.
// False when the address lies outside the list or is not a whole number of units.
bool readDestination(const LINEFORWARDLIST& list, const LINEFORWARD& entry, std::u16string& destination) {
    // A size of 0 means the entry has no destination; its offset is then not looked at.
    if (entry.dwDestAddressSize == 0) {
        destination.clear();
        return true;
    }
    // The size is compared with what is left after the offset, since adding the two could wrap
    // round. With a total of 100 and an offset of 90, a size of 12 fails against the 10 left. The
    // offset must be checked first, or the subtraction itself could wrap.
    if (entry.dwDestAddressSize % sizeof(WCHAR) != 0 || entry.dwDestAddressOffset > list.dwTotalSize ||
        entry.dwDestAddressSize > list.dwTotalSize - entry.dwDestAddressOffset) {
        return false;
    }
    const BYTE* base = reinterpret_cast<const BYTE*>(&list) + entry.dwDestAddressOffset;
    destination.clear();
    for (DWORD unit = 0; unit < entry.dwDestAddressSize / sizeof(WCHAR); ++unit) {
        WCHAR character = 0;
        // The offset comes from the caller and may be odd, so each unit is copied out instead of
        // read through a WCHAR pointer.
        std::memcpy(&character, base + unit * sizeof(WCHAR), sizeof(WCHAR));
        if (character == 0) {
            break;
        }
        destination.push_back(character);
    }
    return true;
}

bool knownForwardMode(DWORD mode) {
    // One condition per entry, as the cellular network knows them.
    return mode == LINEFORWARDMODE_UNCOND || mode == LINEFORWARDMODE_BUSY || mode == LINEFORWARDMODE_NOANSW ||
           mode == LINEFORWARDMODE_BUSYNA;
}

// Carries an accepted request out after the network's delay and answers the application with
// LINE_REPLY. The network does not wait on the program that asked: the request runs on a thread of
// the telephony service itself, so a program that ends meanwhile loses only the reply.
void completeLater(HLINEAPP appHandle, DWORD requestId, platform::ForwardRequest request,
                   std::uint64_t delayMs) {
    // Everything is captured by value, as the thread runs on after lineForward has returned. The
    // application is held by its handle and not by a pointer, which could be stale by then.
    auto body = [appHandle, requestId, request = std::move(request), delayMs]() -> DWORD {
        Sleep(static_cast<DWORD>(delayMs));
        // The network is looked up after the delay, so one that has gone meanwhile turns into a
        // failed reply.
        platform::CellularNetwork* network = service().network();
        LONG result = network ? network->completeForward(request) : LINEERR_OPERATIONFAILED;
        // The reply carries the request id that lineForward returned, which is how the program
        // matches the two, followed by the result.
        service().post(appHandle,
                       CallbackMessage{0, LINE_REPLY, 0, requestId, static_cast<DWORD_PTR>(result), 0});
        return 0;
    };
    platform::kernel::runningKernel().createThread(service().serviceProcess(), std::move(body));
}

} // namespace

// Checks the arguments, takes the list of devices, creates the window that callbacks arrive
// through and registers the application with the service. The handle, device count and version are
// written only on success.
LONG lineInitializeEx(LPHLINEAPP lineApp, HINSTANCE instance, LINECALLBACK callback, LPCWSTR,
                      LPDWORD deviceCount, LPDWORD apiVersion, LPLINEINITIALIZEEXPARAMS params) {
    if (!lineApp || !deviceCount || !apiVersion) {
        return LINEERR_INVALPOINTER;
    }
    if (params) {
        if (params->dwTotalSize < kInitParamsSize) {
            return LINEERR_STRUCTURETOOSMALL;
        }
        // The sizes are filled in before the options are checked, so the caller gets them even
        // when the options are refused.
        params->dwNeededSize = kInitParamsSize;
        params->dwUsedSize = kInitParamsSize;
        if (params->dwOptions != LINEINITIALIZEEXOPTION_USEHIDDENWINDOW) {
            return LINEERR_INVALPARAM;
        }
    }
    if (!callback) {
        return LINEERR_INVALPOINTER;
    }
    // Only a version that is too low is refused. A higher one is accepted and cut down to
    // kApiVersion when it is written back.
    if (*apiVersion < kLowestApiVersion) {
        return LINEERR_INCOMPATIBLEAPIVERSION;
    }
    auto devices = imageLineDevices();
    if (!devices) {
        return LINEERR_NODRIVER;
    }
    // This is the last step that can fail, so no error return has to destroy the window again. A
    // new step that can fail belongs before it, or must clean up.
    HWND hidden = createHiddenWindow(instance);
    if (!hidden) {
        return LINEERR_NOMEM;
    }
    LineApp app;
    app.pid = platform::kernel::currentProcessId();
    app.callback = callback;
    app.hiddenWindow = hidden;
    app.devices = std::move(*devices);
    // The handle and the device count are read from the service's entry, because the local record
    // has been moved from.
    LineApp& added = service().addApp(std::move(app));
    *lineApp = added.handle;
    *deviceCount = static_cast<DWORD>(added.devices.size());
    *apiVersion = std::min(*apiVersion, kApiVersion);
    return 0;
}

LONG lineShutdown(HLINEAPP lineApp) {
    LineApp* app = service().app(lineApp);
    if (!app) {
        return LINEERR_INVALAPPHANDLE;
    }
    // Read before the removal, after which the app pointer must not be used.
    HWND hidden = app->hiddenWindow;
    service().removeApp(lineApp);
    // The window may already be gone, for instance destroyed along with its thread.
    if (IsWindow(hidden)) {
        DestroyWindow(hidden);
    }
    return 0;
}

LONG lineNegotiateAPIVersion(HLINEAPP lineApp, DWORD deviceId, DWORD apiLow, DWORD apiHigh,
                             LPDWORD apiVersion, LPLINEEXTENSIONID extensionId) {
    LineApp* app = service().app(lineApp);
    if (!app) {
        return LINEERR_INVALAPPHANDLE;
    }
    if (!deviceOf(*app, deviceId)) {
        return LINEERR_BADDEVICEID;
    }
    if (!apiVersion || !extensionId) {
        return LINEERR_INVALPOINTER;
    }
    // The highest version both sides could use. If it falls below apiLow the ranges do not meet,
    // which also catches a low bound above the high one. The second test refuses an agreed version
    // older than the service speaks, such as 0x00010003.
    DWORD agreed = std::min(apiHigh, kApiVersion);
    if (agreed < apiLow || !apiVersionSupported(agreed)) {
        return LINEERR_INCOMPATIBLEAPIVERSION;
    }
    *apiVersion = agreed;
    *extensionId = LINEEXTENSIONID{};
    return 0;
}

LONG lineNegotiateExtVersion(HLINEAPP lineApp, DWORD deviceId, DWORD apiVersion, DWORD extLow, DWORD extHigh,
                             LPDWORD extVersion) {
    LineApp* app = service().app(lineApp);
    if (!app) {
        return LINEERR_INVALAPPHANDLE;
    }
    const LineDevice* device = deviceOf(*app, deviceId);
    if (!device) {
        return LINEERR_BADDEVICEID;
    }
    if (!extVersion) {
        return LINEERR_INVALPOINTER;
    }
    if (!apiVersionSupported(apiVersion)) {
        return LINEERR_INCOMPATIBLEAPIVERSION;
    }
    // Checked after the API version, so a bad version is reported first even on a line that has no
    // extension.
    if (!device->cellular) {
        return LINEERR_OPERATIONUNAVAIL;
    }
    // There is a single extension version, so the caller's range only has to contain it.
    if (extLow > kExtVersion || extHigh < kExtVersion) {
        return LINEERR_INCOMPATIBLEEXTVERSION;
    }
    *extVersion = kExtVersion;
    return 0;
}

LONG lineGetDevCaps(HLINEAPP lineApp, DWORD deviceId, DWORD apiVersion, DWORD extVersion,
                    LPLINEDEVCAPS devCaps) {
    const LineDevice* device = nullptr;
    if (LONG result = checkDevice(lineApp, deviceId, devCaps, apiVersion, extVersion, device); result != 0) {
        return result;
    }
    DWORD totalSize = devCaps->dwTotalSize;
    if (totalSize < sizeof(LINEDEVCAPS)) {
        return LINEERR_STRUCTURETOOSMALL;
    }
    auto* record = reinterpret_cast<BYTE*>(devCaps);
    // Clears the fixed part except its first DWORD, dwTotalSize, which belongs to the caller and
    // tells how much room there is.
    std::memset(record + sizeof(DWORD), 0, sizeof(LINEDEVCAPS) - sizeof(DWORD));
    devCaps->dwPermanentLineID = deviceId;
    devCaps->dwStringFormat = STRINGFORMAT_UNICODE;
    devCaps->dwNumAddresses = 1;
    devCaps->dwMaxNumActiveCalls = 1;
    devCaps->dwMediaModes =
        device->cellular ? LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM : LINEMEDIAMODE_DATAMODEM;
    DWORD nameSize = unitsSize(device->name);
    // The needed size is reported whether or not the name fits. When it does not, the call still
    // returns 0 with the fixed part filled and the name fields left at zero; the caller sees that
    // dwNeededSize exceeds its total and can call again with a larger record.
    devCaps->dwNeededSize = static_cast<DWORD>(sizeof(LINEDEVCAPS)) + nameSize;
    devCaps->dwUsedSize = sizeof(LINEDEVCAPS);
    if (totalSize >= devCaps->dwNeededSize) {
        devCaps->dwLineNameSize = nameSize;
        // The name follows directly after the fixed part, and offsets count from the start of the
        // record.
        devCaps->dwLineNameOffset = sizeof(LINEDEVCAPS);
        writeUnits(record, devCaps->dwLineNameOffset, device->name);
        devCaps->dwUsedSize = devCaps->dwNeededSize;
    }
    return 0;
}

LONG lineOpen(HLINEAPP lineApp, DWORD deviceId, LPHLINE line, DWORD apiVersion, DWORD extVersion,
              DWORD_PTR callbackInstance, DWORD privileges, DWORD mediaModes, LPLINECALLPARAMS callParams) {
    const LineDevice* device = nullptr;
    if (LONG result = checkDevice(lineApp, deviceId, line, apiVersion, extVersion, device); result != 0) {
        return result;
    }
    // Compares whole values, so a combination of privileges is refused.
    if (privileges != LINECALLPRIVILEGE_NONE && privileges != LINECALLPRIVILEGE_MONITOR &&
        privileges != LINECALLPRIVILEGE_OWNER) {
        return LINEERR_INVALCALLPRIVILEGE;
    }
    DWORD supportedModes =
        device->cellular ? LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM : LINEMEDIAMODE_DATAMODEM;
    // Media modes matter only to an owner, who must name at least one and none the device lacks.
    // On a line that is not cellular, interactive voice leaves a bit standing after the mask and
    // is refused.
    if (privileges == LINECALLPRIVILEGE_OWNER && (mediaModes == 0 || (mediaModes & ~supportedModes) != 0)) {
        return LINEERR_INVALMEDIAMODE;
    }
    if (callParams) {
        return LINEERR_INVALPARAM;
    }
    // The open line keeps what later calls need, so those taking only a line handle do not have to
    // find the device again.
    OpenLine opened;
    opened.app = lineApp;
    opened.deviceId = deviceId;
    opened.cellular = device->cellular;
    opened.callbackInstance = callbackInstance;
    *line = service().addLine(opened).handle;
    platform::kernel::runningKernel().events().add("line open " + std::to_string(deviceId) + " " +
                                                   platform::quoted(platform::toUtf8(device->name)));
    return 0;
}

LONG lineClose(HLINE line) {
    if (!service().line(line)) {
        return LINEERR_INVALLINEHANDLE;
    }
    service().removeLine(line);
    return 0;
}

LONG lineGetAddressStatus(HLINE line, DWORD addressId, LPLINEADDRESSSTATUS addressStatus) {
    OpenLine* opened = service().line(line);
    if (!opened) {
        return LINEERR_INVALLINEHANDLE;
    }
    // Each line has a single address, number 0, which agrees with the count lineGetDevCaps
    // reports.
    if (addressId != 0) {
        return LINEERR_INVALADDRESSID;
    }
    if (!addressStatus) {
        return LINEERR_INVALPOINTER;
    }
    DWORD totalSize = addressStatus->dwTotalSize;
    if (totalSize < sizeof(LINEADDRESSSTATUS)) {
        return LINEERR_STRUCTURETOOSMALL;
    }
    // Stays empty for a line that is not cellular or when there is no network; the call then
    // succeeds with no forwarding entries.
    std::vector<platform::ForwardingEntry> entries;
    platform::CellularNetwork* network = service().network();
    if (opened->cellular && network) {
        entries = network->forwarding();
    }
    auto* record = reinterpret_cast<BYTE*>(addressStatus);
    std::memset(record + sizeof(DWORD), 0, sizeof(LINEADDRESSSTATUS) - sizeof(DWORD));
    addressStatus->dwNumRingsNoAnswer = 30;
    // The record is laid out as the fixed part, then the array of entries, then the destination
    // texts one after another. The needed size must be summed under the same rule the writing loop
    // follows, with nothing for an empty destination, or the texts would overrun it.
    DWORD listSize = static_cast<DWORD>(entries.size() * sizeof(LINEFORWARD));
    DWORD needed = sizeof(LINEADDRESSSTATUS) + listSize;
    for (const auto& entry : entries) {
        needed += entry.destination.empty() ? 0 : unitsSize(entry.destination);
    }
    addressStatus->dwNeededSize = needed;
    addressStatus->dwUsedSize = sizeof(LINEADDRESSSTATUS);
    // When the room is short, no entries are written and their count stays 0, but the needed size
    // is already set, so the caller can try again.
    if (totalSize < needed || entries.empty()) {
        return 0;
    }
    addressStatus->dwForwardNumEntries = static_cast<DWORD>(entries.size());
    addressStatus->dwForwardSize = listSize;
    addressStatus->dwForwardOffset = sizeof(LINEADDRESSSTATUS);
    DWORD textOffset = sizeof(LINEADDRESSSTATUS) + listSize;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        LINEFORWARD forward{};
        forward.dwForwardMode = entries[index].mode;
        // A condition the network holds without a destination has no address at all.
        if (!entries[index].destination.empty()) {
            forward.dwDestAddressSize = unitsSize(entries[index].destination);
            forward.dwDestAddressOffset = textOffset;
            writeUnits(record, textOffset, entries[index].destination);
            // Moves past this text and its terminator to where the next one goes; after the last
            // entry the offset equals the needed size.
            textOffset += forward.dwDestAddressSize;
        }
        std::memcpy(record + sizeof(LINEADDRESSSTATUS) + index * sizeof(LINEFORWARD), &forward,
                    sizeof(forward));
    }
    addressStatus->dwUsedSize = needed;
    return 0;
}

// Works in two stages. The request is checked here and put to the network, and a refusal is
// returned at once as a negative value. An accepted request returns a request id, and its outcome
// follows later through completeLater as LINE_REPLY.
LONG lineForward(HLINE line, DWORD allAddresses, DWORD addressId, const LINEFORWARDLIST* forwardList, DWORD,
                 LPHCALL consultCall, const LINECALLPARAMS* callParams) {
    OpenLine* opened = service().line(line);
    if (!opened) {
        return LINEERR_INVALLINEHANDLE;
    }
    // The address id counts only when the request is not for all addresses.
    if (allAddresses == 0 && addressId != 0) {
        return LINEERR_INVALADDRESSID;
    }
    if (callParams) {
        return LINEERR_INVALPARAM;
    }
    platform::ForwardRequest request;
    // A null list cancels all forwarding. A list with no entries is a different request: it goes
    // to the network with cancelAll false and nothing in it.
    request.cancelAll = forwardList == nullptr;
    if (forwardList) {
        // The list begins with two DWORDs, its total size and its number of entries, and the
        // entries follow at byte 8.
        const DWORD headerSize = 2 * sizeof(DWORD);
        // The limit of 64 entries is tested before the multiplication, which keeps the product
        // small. Together the tests ensure that the loop reads only entries inside the size the
        // caller stated.
        if (forwardList->dwTotalSize < headerSize || forwardList->dwNumEntries > 64 ||
            forwardList->dwTotalSize < headerSize + forwardList->dwNumEntries * sizeof(LINEFORWARD)) {
            return LINEERR_INVALPARAM;
        }
        for (DWORD index = 0; index < forwardList->dwNumEntries; ++index) {
            LINEFORWARD entry{};
            std::memcpy(&entry,
                        reinterpret_cast<const BYTE*>(forwardList) + headerSize + index * sizeof(LINEFORWARD),
                        sizeof(entry));
            platform::ForwardingEntry forwarding;
            forwarding.mode = entry.dwForwardMode;
            // One bad entry refuses the whole list; nothing has gone to the network yet, so no
            // part of it takes effect.
            if (!knownForwardMode(entry.dwForwardMode) ||
                !readDestination(*forwardList, entry, forwarding.destination)) {
                return LINEERR_INVALPARAM;
            }
            request.entries.push_back(std::move(forwarding));
        }
    }
    if (consultCall) {
        // The network sets forwarding without a consultation call.
        *consultCall = 0;
    }
    // Comes after the list is checked, so a malformed list is reported as such even on a line that
    // cannot forward.
    platform::CellularNetwork* network = service().network();
    if (!opened->cellular || !network) {
        return LINEERR_OPERATIONUNAVAIL;
    }
    platform::ForwardAcceptance accepted = network->acceptForward(request);
    if (accepted.result < 0) {
        return accepted.result;
    }
    DWORD requestId = service().nextRequestId();
    // The request is moved away here, so it must not be used after this call.
    completeLater(opened->app, requestId, std::move(request), accepted.delayMs);
    return static_cast<LONG>(requestId);
}

LONG lineGetCurrentOperator(HLINE line, LPLINEOPERATOR lineOperator) {
    OpenLine* opened = service().line(line);
    if (!opened) {
        return LINEERR_INVALLINEHANDLE;
    }
    if (!lineOperator) {
        return LINEERR_INVALPOINTER;
    }
    platform::CellularNetwork* network = service().network();
    if (!opened->cellular || !network) {
        return LINEERR_OPERATIONUNAVAIL;
    }
    // Flight mode and an unavailable radio are errors, while a radio that finds no network is a
    // successful answer with no valid name fields. Only with service on does the code go on to ask
    // for the names.
    switch (network->service()) {
    case platform::RadioService::Unavailable:
        return LINEERR_RESOURCEUNAVAIL;
    case platform::RadioService::Flight:
        return LINEERR_OPERATIONFAILED;
    case platform::RadioService::NoNetwork:
        *lineOperator = LINEOPERATOR{};
        // All bits set, as the operator is not given as a position in a list.
        lineOperator->dwIndex = static_cast<DWORD>(-1);
        lineOperator->dwValidFields = LINEOPFORMAT_NONE;
        lineOperator->dwStatus = LINEOPSTATUS_UNKNOWN;
        return 0;
    case platform::RadioService::On:
        break;
    }
    platform::OperatorNames names = network->operatorNames();
    *lineOperator = LINEOPERATOR{};
    lineOperator->dwIndex = static_cast<DWORD>(-1);
    lineOperator->dwValidFields = LINEOPFORMAT_ALPHALONG | LINEOPFORMAT_ALPHASHORT | LINEOPFORMAT_NUMERIC;
    lineOperator->dwStatus = LINEOPSTATUS_CURRENT;
    // Cuts a name to the field's size less one, so there is always room for the terminator. The
    // sizes passed are in units, not bytes.
    auto copyName = [](WCHAR* field, std::size_t units, const std::u16string& name) {
        std::size_t length = std::min(name.size(), units - 1);
        std::copy_n(name.data(), length, field);
        field[length] = 0;
    };
    copyName(lineOperator->lpszLongName, MAX_LENGTH_OPERATOR_LONG_NAME, names.longName);
    copyName(lineOperator->lpszShortName, MAX_LENGTH_OPERATOR_SHORT_NAME, names.shortName);
    copyName(lineOperator->lpszNumName, MAX_LENGTH_OPERATOR_NUMERIC_NAME, names.numericName);
    return 0;
}
