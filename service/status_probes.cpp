#include "status_probes.h"

#include <cstring>

namespace {

const WCHAR* const ALARM_KEYS[] = {
    u"Software\\Microsoft\\Clock\\0",
    u"Software\\Microsoft\\Clock\\1",
    u"Software\\Microsoft\\Clock\\2",
};
const DWORD ALARM_VALUE_BYTES = 20;

// Twenty connection entries.
const DWORD CONNECTION_BUFFER_BYTES = 1040;
const char* const LOOPBACK_ADDRESS = "127.0.0.1";
const int HOST_NAME_BYTES = 512;
const WCHAR* const CELLULAR_DEVICE_MARKER = u"Cellular";

const WCHAR* const MESSENGER_KEY_PATH = u"Software\\Microsoft\\MessengerService";
const WCHAR* const MESSENGER_CREDENTIAL_VALUE = u"PasswordMSN Messenger Service";
const DWORD MESSENGER_CREDENTIAL_BYTES = 1024;

bool sameAnsiText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The device has a network address other than the loop-back one, which it only has while some
// connection is up.
bool hasNetworkAddress() {
    WSADATA data = {};
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0)
        return false;

    bool addressed = false;
    char hostName[HOST_NAME_BYTES] = {};
    if (gethostname(hostName, HOST_NAME_BYTES) == 0) {
        hostent* host = gethostbyname(hostName);
        if (host != nullptr && host->h_addr_list != nullptr && host->h_addr_list[0] != nullptr) {
            in_addr address = {};
            std::memcpy(&address.s_addr, host->h_addr_list[0], sizeof(address.s_addr));
            const char* dotted = inet_ntoa(address);
            addressed = dotted != nullptr && !sameAnsiText(dotted, LOOPBACK_ADDRESS);
        }
    }
    WSACleanup();
    return addressed;
}

// Lists the remote-access connections into a zeroed buffer of twenty entries; null when the
// buffer cannot be had or the listing fails. The caller frees the buffer with LocalFree.
RASCONN* enumerateConnections(DWORD* count) {
    *count = 0;
    RASCONN* connections = static_cast<RASCONN*>(LocalAlloc(LPTR, CONNECTION_BUFFER_BYTES));
    if (connections == nullptr)
        return nullptr;
    connections[0].dwSize = sizeof(RASCONN);
    DWORD bufferSize = CONNECTION_BUFFER_BYTES;
    if (RasEnumConnections(connections, &bufferSize, count) != ERROR_SUCCESS) {
        LocalFree(connections);
        *count = 0;
        return nullptr;
    }
    const DWORD capacity = CONNECTION_BUFFER_BYTES / sizeof(RASCONN);
    if (*count > capacity)
        *count = capacity;
    return connections;
}

bool readConnectionStatus(HRASCONN connection, RASCONNSTATUS* status) {
    *status = RASCONNSTATUS{};
    status->dwSize = sizeof(RASCONNSTATUS);
    return RasGetConnectStatus(connection, status) == ERROR_SUCCESS;
}

bool isCellular(const RASCONNSTATUS& status) {
    return wcsstr(status.szDeviceName, CELLULAR_DEVICE_MARKER) != nullptr;
}

} // namespace

bool probeAlarm() {
    for (const WCHAR* keyPath : ALARM_KEYS) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        BYTE flags[ALARM_VALUE_BYTES];
        flags[0] = 0;
        DWORD size = ALARM_VALUE_BYTES;
        bool on = RegQueryValueEx(key, u"AlarmFlags", nullptr, nullptr, flags, &size) == ERROR_SUCCESS &&
                  flags[0] != 0;
        RegCloseKey(key);
        if (on)
            return true;
    }
    return false;
}

bool probeGprs() {
    if (!hasNetworkAddress())
        return false;

    DWORD count = 0;
    RASCONN* connections = enumerateConnections(&count);
    if (connections == nullptr)
        return false;

    bool cellular = false;
    for (DWORD i = 0; i < count; ++i) {
        RASCONNSTATUS status;
        if (!readConnectionStatus(connections[i].hrasconn, &status))
            continue;
        // Only the first connection that is up counts: the data connection is the one in use.
        if (status.rasconnstate == RASCS_Connected) {
            cellular = isCellular(status);
            break;
        }
    }
    LocalFree(connections);
    return cellular;
}

bool messengerHasCredentials() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, MESSENGER_KEY_PATH, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // Only whether the value is there matters; the buffer is wiped before it goes out of scope so
    // the saved password does not linger on the stack.
    BYTE data[MESSENGER_CREDENTIAL_BYTES];
    DWORD size = MESSENGER_CREDENTIAL_BYTES;
    bool present =
        RegQueryValueEx(key, MESSENGER_CREDENTIAL_VALUE, nullptr, nullptr, data, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    volatile BYTE* wipe = data;
    for (DWORD i = 0; i < MESSENGER_CREDENTIAL_BYTES; ++i)
        wipe[i] = 0;
    return present;
}

void hangUpDataConnection() {
    DWORD count = 0;
    RASCONN* connections = enumerateConnections(&count);
    if (connections == nullptr)
        return;

    for (DWORD i = 0; i < count; ++i) {
        RASCONNSTATUS status;
        if (!readConnectionStatus(connections[i].hrasconn, &status))
            continue;
        if (status.rasconnstate == RASCS_Connected) {
            // The connection in use decides: a cable connection to the desktop is left alone.
            if (isCellular(status))
                RasHangUp(connections[i].hrasconn);
            break;
        }
        // A connection still on its way up (dialling, authenticating) is stopped.
        if (status.rasconnstate != RASCS_Disconnected)
            RasHangUp(connections[i].hrasconn);
    }
    LocalFree(connections);
}
