// The sockets library, as far as programs ask it for the device's own host name and address.
//
// The names are the platform's, so this header and the host's own network headers (netdb.h,
// netinet/in.h) must never meet in one source file.
#pragma once

#include "platform/types.h"

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
#define SOCKET_ERROR (-1)
#define WSAEFAULT 10014
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

struct in_addr {
    std::uint32_t s_addr; // network byte order
};

struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};
using HOSTENT = hostent;
#define h_addr h_addr_list[0]

/// Starts the library for the calling process (counted: each start needs its clean-up). Returns 0
/// or the error code (WSAVERNOTSUPPORTED for a version below 1.1, WSAEFAULT without data).
PLATFORM_API int WSAStartup(WORD versionRequested, LPWSADATA data);
/// Takes back one start of the calling process; SOCKET_ERROR with WSANOTINITIALISED when none.
PLATFORM_API int WSACleanup();
/// The calling thread's last error of the library (the thread's last error).
PLATFORM_API int WSAGetLastError();
/// The device's host name.
PLATFORM_API int gethostname(char* name, int length);
/// Resolves a name; the device's own name resolves to its current address (the loop-back address
/// while no network is up). The result stays valid until the thread's next call.
PLATFORM_API hostent* gethostbyname(const char* name);
/// Dotted text of an address; the text stays valid until the thread's next call.
PLATFORM_API char* inet_ntoa(in_addr address);
