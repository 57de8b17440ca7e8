// The handset's simulated hardware as the status calls see it and the host sets it: the battery
// and external power, program memory, and the remote-access connections with the address they
// give the device.
//
// What it models
// - Power. A battery level of 0 to 100, or 255 for no reading; the battery flag as the driver
//   reports it, any byte (1 high, 2 low, 4 critical, 8 charging, combinations such as 9 = high and
//   charging, 255 unknown); the AC line, on or off. The three are independent settings: the level
//   does not move the flag, and plugging in does not set the charging bit, so a test can give the
//   device any reading a real driver has been seen to give. Defaults: 100 %, high, on battery.
//   Lifetimes are always unknown and there is no backup battery.
// - Program memory. Total and free physical bytes, 32-bit figures. Defaults: 32 MB total, 16 MB
//   free, the program-memory share of a 64 MB handset in ordinary use. Nothing allocates from
//   these figures; they are a setting of the simulation. (Storage lives with the file system.)
// - Connections. At most one desktop pass-through and one cellular (GPRS) data connection. The
//   list is in a fixed order, the pass-through first, as the platform lists the cable before the
//   radio. A connection is dialling (not yet connected, no address), connected, or connected
//   without an address yet (listed as connected; the device keeps the loop-back address). Each one
//   listed gets a fresh handle, never reused, so a handle of a connection that has gone fails.
//   Addresses: the cellular connection 10.64.12.7, the pass-through 169.254.2.2. The device's
//   host address is that of the connection that was connected last and is still up, or the
//   loop-back address 127.0.0.1 while none is connected.
// - The sockets library's start-up count, per process, as the platform keeps it.
//
// What it faults: nothing on its own. Failures come from the calls' own checks (sizes, handles,
// a library not started) and from the states the console sets (no battery reading, an unknown
// flag, a connection still dialling).
//
// What it leaves out: battery discharge over time, memory pressure, real dialling (a connection
// dials only as long as the console leaves it dialling), name resolution of any name but the
// device's own, and sockets themselves.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ras.h"
#include "platform/types.h"

namespace platform::hardware {

struct PowerReading {
    BYTE acLine = 0;           // 0 offline, 1 online
    BYTE batteryFlag = 1;      // as the driver reports it
    BYTE batteryPercent = 100; // 0 to 100, or 255 when there is no reading
};

struct MemoryFigures {
    std::uint32_t totalBytes = 33554432;
    std::uint32_t freeBytes = 16777216;
};

enum class ConnectionKind { Desktop, Cellular };
/// Dialling; connected with its address; or connected while the network has not given it an
/// address yet (the device then still answers to the loop-back address).
enum class ConnectionPhase { Dialling, Connected, ConnectedWithoutAddress };

struct Connection {
    HRASCONN handle{};
    ConnectionKind kind = ConnectionKind::Cellular;
    ConnectionPhase phase = ConnectionPhase::Dialling;
    std::uint64_t connectedOrder = 0; // when it became connected, for the host address
};

/// The fixed facts of a kind of connection.
struct ConnectionProfile {
    const char16_t* entryName;
    const char16_t* deviceType;
    const char16_t* deviceName;
    std::uint32_t address; // host byte order: 0x0A400C07 is 10.64.12.7
};
/// The fixed facts of a kind of connection; the reference stays valid for the life of the process.
PLATFORM_API const ConnectionProfile& profileOf(ConnectionKind kind);

/// 127.0.0.1 in host byte order.
inline constexpr std::uint32_t kLoopbackAddress = 0x7F000001;

class PLATFORM_API HardwareModel {
  public:
    /// The power reading as the status calls report it.
    const PowerReading& power() const { return m_power; }
    /// Any level is kept as given (255 for no reading); the flag does not follow it.
    void setBatteryPercent(BYTE percent) { m_power.batteryPercent = percent; }
    /// Any flag byte is kept as given; the level does not follow it.
    void setBatteryFlag(BYTE flag) { m_power.batteryFlag = flag; }
    /// Plugs the device in or out; the battery flag keeps its charging bit as it was.
    void setAcLine(bool online) { m_power.acLine = online ? 1 : 0; }

    /// The program memory figures as the status calls report them.
    const MemoryFigures& memory() const { return m_memory; }
    /// Free is clamped to the total.
    void setMemory(std::uint32_t totalBytes, std::uint32_t freeBytes);

    /// Lists the connection of that kind in that phase, keeping its handle when it is already
    /// listed; a connection that becomes connected makes its address the host address.
    void setConnection(ConnectionKind kind, ConnectionPhase phase);
    /// Removes the connection of that kind; false when none was listed.
    bool removeConnection(ConnectionKind kind);
    /// Removes the connection with that handle; false when the handle names none.
    bool hangUp(HRASCONN handle);
    /// The connections in the platform's listing order.
    std::vector<Connection> connections() const;
    /// The connection with that handle; nothing when the handle names none (or one that went).
    std::optional<Connection> find(HRASCONN handle) const;
    /// The connection of that kind; nothing when none is listed.
    std::optional<Connection> find(ConnectionKind kind) const;
    /// The device's network address, host byte order.
    std::uint32_t hostAddress() const;

    /// The sockets library's start-up count of a process.
    int socketStartups(DWORD pid) const;
    /// Counts one more start-up of the sockets library by a process.
    void addSocketStartup(DWORD pid) { ++m_socketStartups[pid]; }
    /// Takes one start-up back; false when the process has none.
    bool removeSocketStartup(DWORD pid);

  private:
    PowerReading m_power;
    MemoryFigures m_memory;
    std::vector<Connection> m_connections; // kept in listing order
    std::uint32_t m_nextHandle = 0x00010001;
    std::uint64_t m_connectCounter = 0;
    std::map<DWORD, int> m_socketStartups;
};

/// The hardware of the running machine, for the calls that read it and for the host (the console,
/// the tests) to set it. Call it on the device's side, inside Machine::execute or a device thread.
PLATFORM_API HardwareModel& hardware();

/// Text of an address in host byte order, as dotted decimal.
PLATFORM_API std::string dottedAddress(std::uint32_t address);

} // namespace platform::hardware
