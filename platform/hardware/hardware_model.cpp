/*
 * Keeps the simulated hardware's memory figures, network connections and socket startup counts,
 * and finds the model that belongs to the current kernel context. The connection list holds at
 * most one entry of each kind, with the desktop kind first. Handles and connection order come from
 * counters that only go up, so the most recent connection can be told apart and supplies the host
 * address.
 */
#include "hardware/hardware_model.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "kernel/kernel.h"

namespace platform::hardware {

namespace {

const ConnectionProfile kDesktopProfile{u"Desktop", u"direct", u"Desktop Pass-through", 0xA9FE0202};
const ConnectionProfile kCellularProfile{u"GPRS", u"modem", u"Cellular Line", 0x0A400C07};

int listingRank(ConnectionKind kind) {
    return kind == ConnectionKind::Desktop ? 0 : 1;
}

} // namespace

// Returns a reference to a constant that lives as long as the program. Any kind other than Desktop
// gets the cellular profile.
const ConnectionProfile& profileOf(ConnectionKind kind) {
    return kind == ConnectionKind::Desktop ? kDesktopProfile : kCellularProfile;
}

void HardwareModel::setMemory(std::uint32_t totalBytes, std::uint32_t freeBytes) {
    m_memory.totalBytes = totalBytes;
    // Free memory is cut to the total, so total minus free, as the memory status call computes it,
    // cannot wrap below zero.
    m_memory.freeBytes = std::min(freeBytes, totalBytes);
}

// Adds the kind if it is missing, otherwise changes the phase of the entry it has, whose handle
// stays the same.
void HardwareModel::setConnection(ConnectionKind kind, ConnectionPhase phase) {
    auto found = std::find_if(m_connections.begin(), m_connections.end(),
                              [&](const Connection& connection) { return connection.kind == kind; });
    if (found == m_connections.end()) {
        Connection added;
        // A connection removed and added again gets a new number, so its old handle no longer
        // finds it.
        added.handle = HRASCONN{m_nextHandle++};
        added.kind = kind;
        // Looks for the first entry that ranks higher: a desktop connection goes in front of a
        // cellular one, and a cellular one goes to the end.
        auto place =
            std::find_if(m_connections.begin(), m_connections.end(), [&](const Connection& connection) {
                return listingRank(connection.kind) > listingRank(kind);
            });
        // The insertion may move the list's storage, so the iterator is taken from its result.
        found = m_connections.insert(place, added);
    }
    // Only a change to Connected takes a new order number, so repeating the phase does not make a
    // connection the latest. The old phase has to be read before it is overwritten below.
    if (phase == ConnectionPhase::Connected && found->phase != ConnectionPhase::Connected) {
        found->connectedOrder = ++m_connectCounter;
    }
    found->phase = phase;
}

bool HardwareModel::removeConnection(ConnectionKind kind) {
    return std::erase_if(m_connections,
                         [&](const Connection& connection) { return connection.kind == kind; }) > 0;
}

bool HardwareModel::hangUp(HRASCONN handle) {
    return std::erase_if(m_connections,
                         [&](const Connection& connection) { return connection.handle == handle; }) > 0;
}

// Hands out a copy, so a caller's list is not disturbed by later changes to the model.
std::vector<Connection> HardwareModel::connections() const {
    return m_connections;
}

std::optional<Connection> HardwareModel::find(HRASCONN handle) const {
    for (const Connection& connection : m_connections) {
        if (connection.handle == handle) {
            return connection;
        }
    }
    return std::nullopt;
}

std::optional<Connection> HardwareModel::find(ConnectionKind kind) const {
    for (const Connection& connection : m_connections) {
        if (connection.kind == kind) {
            return connection;
        }
    }
    return std::nullopt;
}

// The connection with the highest order number wins. If desktop connects first and cellular
// second, the cellular address is used until that link goes, then the desktop one again. With none
// connected, the loopback address is returned.
std::uint32_t HardwareModel::hostAddress() const {
    const Connection* latest = nullptr;
    for (const Connection& connection : m_connections) {
        if (connection.phase == ConnectionPhase::Connected &&
            (!latest || connection.connectedOrder > latest->connectedOrder)) {
            latest = &connection;
        }
    }
    return latest ? profileOf(latest->kind).address : kLoopbackAddress;
}

int HardwareModel::socketStartups(DWORD pid) const {
    auto found = m_socketStartups.find(pid);
    return found == m_socketStartups.end() ? 0 : found->second;
}

// Takes one startup off the process's count: 2 becomes 1, and 1 removes the entry. False means the
// process had no entry.
bool HardwareModel::removeSocketStartup(DWORD pid) {
    auto found = m_socketStartups.find(pid);
    if (found == m_socketStartups.end()) {
        return false;
    }
    if (--found->second == 0) {
        m_socketStartups.erase(found);
    }
    return true;
}

void setCurrentHardware(HardwareModel* model) {
    kernel::currentContext().setCurrent(model);
}

HardwareModel* currentHardware() {
    return kernel::currentContext().current<HardwareModel>();
}

HardwareModel& hardware() {
    // Every booted machine owns its hardware and sets it in its context for its whole life.
    return kernel::requireCurrent<HardwareModel>("the hardware");
}

// Writes the highest byte first: 0x01020304 gives the numbers 1, 2, 3 and 4 in that order. The top
// byte needs no mask because an unsigned shift brings in zeros.
std::string dottedAddress(std::uint32_t address) {
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
           std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

} // namespace platform::hardware
