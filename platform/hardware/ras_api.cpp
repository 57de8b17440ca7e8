// The remote-access calls over the hardware model's connection list.
#include "platform/ras.h"

#include <algorithm>
#include <string>

#include "hardware/hardware_model.h"
#include "kernel/kernel.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"

namespace {

using platform::hardware::Connection;
using platform::hardware::ConnectionPhase;

// The array's size is deduced from the argument, so longer text is cut to N - 1 units and the
// terminator always has room.
template <std::size_t N> void copyText(WCHAR (&target)[N], std::u16string_view text) {
    const std::size_t length = std::min(text.size(), N - 1);
    std::copy_n(text.data(), length, target);
    target[length] = u'\0';
}

// Dialling is the one phase told apart; every other phase reports as connected.
RASCONNSTATE stateOf(const Connection& connection) {
    return connection.phase == ConnectionPhase::Dialling ? RASCS_ConnectDevice : RASCS_Connected;
}

} // namespace

// Can be called twice: first to learn the size, then to fetch the entries. Count and needed size
// are written before the buffer is judged too small, so a failed call still tells the caller what
// to allocate.
DWORD RasEnumConnections(LPRASCONN connections, LPDWORD bufferSize, LPDWORD count) {
    if (bufferSize == nullptr || count == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // The entry size is read only from a buffer large enough to hold it.
    if (connections != nullptr && *bufferSize >= sizeof(DWORD) && connections[0].dwSize != sizeof(RASCONN)) {
        return ERROR_INVALID_SIZE;
    }
    // Works on a copy of the list, so the count, the size and the entries written below agree.
    const std::vector<Connection> listed = platform::hardware::hardware().connections();
    const DWORD needed = static_cast<DWORD>(listed.size() * sizeof(RASCONN));
    // A null buffer counts as 0 bytes whatever size was passed. With no connections 0 bytes are
    // enough, and the call succeeds without touching the pointer.
    const DWORD given = connections == nullptr ? 0 : *bufferSize;
    *count = static_cast<DWORD>(listed.size());
    *bufferSize = needed;
    if (given < needed) {
        return ERROR_BUFFER_TOO_SMALL;
    }
    for (std::size_t i = 0; i < listed.size(); ++i) {
        RASCONN& entry = connections[i];
        // Clearing the entry also wipes its size field, so that is set again for every entry,
        // including those the caller left unset.
        entry = RASCONN{};
        entry.dwSize = sizeof(RASCONN);
        entry.hrasconn = listed[i].handle;
        copyText(entry.szEntryName, platform::hardware::profileOf(listed[i].kind).entryName);
    }
    return ERROR_SUCCESS;
}

DWORD RasGetConnectStatus(HRASCONN connection, LPRASCONNSTATUS status) {
    if (status == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // The caller has to fill in the size before the call; it is checked before anything is
    // written.
    if (status->dwSize != sizeof(RASCONNSTATUS)) {
        return ERROR_INVALID_SIZE;
    }
    // The lookup returns a copy or nothing, so a handle that was hung up earlier ends as an
    // invalid handle and the status stays unchanged.
    auto found = platform::hardware::hardware().find(connection);
    if (!found) {
        return ERROR_INVALID_HANDLE;
    }
    const platform::hardware::ConnectionProfile& profile = platform::hardware::profileOf(found->kind);
    *status = RASCONNSTATUS{};
    status->dwSize = sizeof(RASCONNSTATUS);
    status->rasconnstate = stateOf(*found);
    status->dwError = 0;
    copyText(status->szDeviceType, profile.deviceType);
    copyText(status->szDeviceName, profile.deviceName);
    return ERROR_SUCCESS;
}

DWORD RasHangUp(HRASCONN connection) {
    platform::hardware::HardwareModel& model = platform::hardware::hardware();
    // The entry is copied out before the hang-up erases it, because the log line below still needs
    // its kind.
    auto found = model.find(connection);
    if (!found) {
        return ERROR_INVALID_HANDLE;
    }
    model.hangUp(connection);
    // Logging depends on a current kernel; without one the connection is still removed and the
    // call succeeds. A cellular link logs "gprs hangup" followed by its quoted entry name.
    if (platform::kernel::Kernel* kernel = platform::kernel::currentKernel()) {
        const char* prefix = found->kind == platform::hardware::ConnectionKind::Cellular ? "gprs" : "desktop";
        kernel->events().add(
            std::string(prefix) + " hangup " +
            platform::quoted(platform::toUtf8(platform::hardware::profileOf(found->kind).entryName)));
    }
    return ERROR_SUCCESS;
}
