// Remote-access connections: the cellular data connection and the desktop pass-through.
#pragma once

#include "platform/types.h"

// A connection handle is a 32-bit value, so the records keep the sizes programs pass for them
// (52 bytes for a connection entry, 304 for a status record).
enum class HRASCONN : std::uint32_t {};

#define RAS_MaxEntryName 20
#define RAS_MaxDeviceType 16
#define RAS_MaxDeviceName 128

#define RASCS_OpenPort 0
#define RASCS_PortOpened 1
#define RASCS_ConnectDevice 2
#define RASCS_DeviceConnected 3
#define RASCS_Authenticate 6
#define RASCS_Connected 0x2000
#define RASCS_Disconnected 0x2001

#define ERROR_BUFFER_TOO_SMALL 603L
#define ERROR_INVALID_SIZE 632L
#define ERROR_NO_CONNECTION 668L

using RASCONNSTATE = DWORD;

struct RASCONN {
    DWORD dwSize;
    HRASCONN hrasconn;
    WCHAR szEntryName[RAS_MaxEntryName + 1];
};
using LPRASCONN = RASCONN*;

struct RASCONNSTATUS {
    DWORD dwSize;
    RASCONNSTATE rasconnstate;
    DWORD dwError;
    WCHAR szDeviceType[RAS_MaxDeviceType + 1];
    WCHAR szDeviceName[RAS_MaxDeviceName + 1];
};
using LPRASCONNSTATUS = RASCONNSTATUS*;

static_assert(sizeof(RASCONN) == 52);
static_assert(sizeof(RASCONNSTATUS) == 304);

/// Lists the connections into an array whose first entry's dwSize is set; bufferSize is in bytes.
/// Returns 0 or ERROR_BUFFER_TOO_SMALL (with the size needed).
PLATFORM_API DWORD RasEnumConnections(LPRASCONN connections, LPDWORD bufferSize, LPDWORD count);
PLATFORM_API DWORD RasGetConnectStatus(HRASCONN connection, LPRASCONNSTATUS status);
PLATFORM_API DWORD RasHangUp(HRASCONN connection);
