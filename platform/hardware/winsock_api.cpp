// The sockets library as far as the device has one: start-up and clean-up, the device's host name
// and the address it resolves to. There is no network beyond the device's own connections, so any
// other name is not found.
//
// The host name is the REG_SZ value "Name" of HKLM\Ident when it is set, else "PocketPC". It
// resolves (without regard to case) to the hardware model's host address: the address of the
// connection made last and still up, or 127.0.0.1; "localhost" always resolves to 127.0.0.1.
// Results of gethostbyname and inet_ntoa live in the calling thread's storage until its next call.
#include "platform/winsock.h"

#include <array>
#include <cstring>
#include <string>

#include "hardware/hardware_model.h"
#include "kernel/process.h"
#include "kernel/scheduler.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "platform/registry.h"

namespace {

constexpr char kDefaultHostName[] = "PocketPC";
constexpr WORD kHighestVersion = 0x0202; // 2.2: minor version in the high byte

struct HostEntryStorage {
    std::string name;
    std::array<char, 4> address{};
    char* aliases[1] = {nullptr};
    char* addresses[2] = {nullptr, nullptr};
    hostent entry{};
};

// The results of one thread's look-ups, kept with the thread; host code outside any simulated
// thread (a test) has its own.
struct ThreadResults {
    HostEntryStorage hostEntry;
    std::array<char, 16> dottedText{};
};

ThreadResults& threadResults() {
    if (platform::kernel::SimThread* thread = platform::kernel::Scheduler::current()) {
        return thread->attachment<ThreadResults>([] { return new ThreadResults(); });
    }
    thread_local ThreadResults hostResults;
    return hostResults;
}

bool started() {
    return platform::hardware::hardware().socketStartups(platform::kernel::currentProcessId()) > 0;
}

int fail(int error) {
    SetLastError(static_cast<DWORD>(error));
    return SOCKET_ERROR;
}

std::string deviceHostName() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Ident", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return kDefaultHostName;
    }
    std::array<WCHAR, 64> text{};
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(sizeof(WCHAR) * (text.size() - 1));
    const LONG read =
        RegQueryValueEx(key, u"Name", nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_SZ) {
        return kDefaultHostName;
    }
    std::u16string_view name(text.data(), size / sizeof(WCHAR));
    name = name.substr(0, name.find(u'\0'));
    return name.empty() ? std::string(kDefaultHostName) : platform::toUtf8(name);
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

int WSAStartup(WORD versionRequested, LPWSADATA data) {
    if (data == nullptr) {
        return WSAEFAULT;
    }
    const BYTE major = LOBYTE(versionRequested);
    const BYTE minor = static_cast<BYTE>(versionRequested >> 8);
    *data = WSADATA{};
    data->wHighVersion = kHighestVersion;
    std::strcpy(data->szDescription, "Device sockets library");
    std::strcpy(data->szSystemStatus, "Running");
    data->iMaxSockets = 64;
    data->iMaxUdpDg = 1472;
    if (major == 0 || (major == 1 && minor == 0)) {
        data->wVersion = kHighestVersion;
        return WSAVERNOTSUPPORTED;
    }
    // The caller gets the version it asked for, up to the highest the library has.
    data->wVersion = major >= 3 || (major == 2 && minor > 2) ? kHighestVersion : versionRequested;
    platform::hardware::hardware().addSocketStartup(platform::kernel::currentProcessId());
    return 0;
}

int WSACleanup() {
    if (!platform::hardware::hardware().removeSocketStartup(platform::kernel::currentProcessId())) {
        return fail(WSANOTINITIALISED);
    }
    return 0;
}

int WSAGetLastError() {
    return static_cast<int>(GetLastError());
}

int gethostname(char* name, int length) {
    if (!started()) {
        return fail(WSANOTINITIALISED);
    }
    const std::string hostName = deviceHostName();
    if (name == nullptr || length < 0 || static_cast<std::size_t>(length) < hostName.size() + 1) {
        return fail(WSAEFAULT);
    }
    std::memcpy(name, hostName.c_str(), hostName.size() + 1);
    return 0;
}

hostent* gethostbyname(const char* name) {
    if (!started()) {
        fail(WSANOTINITIALISED);
        return nullptr;
    }
    if (name == nullptr) {
        fail(WSAEFAULT);
        return nullptr;
    }
    const std::string hostName = deviceHostName();
    std::uint32_t address = 0;
    if (sameName(name, hostName)) {
        address = platform::hardware::hardware().hostAddress();
    } else if (sameName(name, "localhost")) {
        address = platform::hardware::kLoopbackAddress;
    } else {
        fail(WSAHOST_NOT_FOUND);
        return nullptr;
    }
    HostEntryStorage& storage = threadResults().hostEntry;
    storage.name = sameName(name, hostName) ? hostName : std::string("localhost");
    // Addresses are in network byte order: the first byte is the first number of the text.
    storage.address = {static_cast<char>(address >> 24), static_cast<char>((address >> 16) & 0xFF),
                       static_cast<char>((address >> 8) & 0xFF), static_cast<char>(address & 0xFF)};
    storage.aliases[0] = nullptr;
    storage.addresses[0] = storage.address.data();
    storage.addresses[1] = nullptr;
    storage.entry.h_name = storage.name.data();
    storage.entry.h_aliases = storage.aliases;
    storage.entry.h_addrtype = 2; // the internet address family
    storage.entry.h_length = 4;
    storage.entry.h_addr_list = storage.addresses;
    return &storage.entry;
}

char* inet_ntoa(in_addr address) {
    unsigned char bytes[4];
    std::memcpy(bytes, &address.s_addr, sizeof(bytes));
    const std::uint32_t hostOrder = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                                    std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
    const std::string text = platform::hardware::dottedAddress(hostOrder);
    std::array<char, 16>& storage = threadResults().dottedText;
    std::memcpy(storage.data(), text.c_str(), text.size() + 1);
    return storage.data();
}
