/*
 * Finds the telephony line named "Cellular Line", keeps it open for an object's lifetime, and
 * converts its call forwarding between the telephony interface's variable-size blocks and a plain
 * list. The constructor starts the telephony session, tests the devices by name and opens the
 * match; the destructor undoes both steps. Reading and setting the forwarding both go through the
 * line handle, and a handle of 0 makes them fail without calling the interface. Blocks that are
 * read have their offsets and sizes checked before text is copied out.
 */
#include "device/programs/cellular_line.h"

#include <cstring>

namespace device::programs {

namespace {

constexpr DWORD kApiVersion = 0x00020000;
constexpr DWORD kExtVersion = 0x00010000;
constexpr std::u16string_view kCellularLineName = u"Cellular Line";

// Gives lineInitializeEx a callback to call when the caller passes none.
void ignoreLineEvent(DWORD, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

bool isCellularLine(HLINEAPP lineApp, DWORD device) {
    LINEDEVCAPS probe{};
    // The first call offers only the fixed structure, to learn in dwNeededSize how much room the
    // name and other variable parts take; the second call fetches them.
    probe.dwTotalSize = sizeof(probe);
    if (lineGetDevCaps(lineApp, device, kApiVersion, 0, &probe) != 0) {
        return false;
    }
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(probe.dwNeededSize, sizeof(LINEDEVCAPS)));
    auto* caps = reinterpret_cast<LINEDEVCAPS*>(buffer.data());
    caps->dwTotalSize = static_cast<DWORD>(buffer.size());
    // The offset is checked before it is subtracted, as the unsigned difference would otherwise
    // wrap. Requiring at least one WCHAR keeps the length below from going under zero.
    if (lineGetDevCaps(lineApp, device, kApiVersion, 0, caps) != 0 || caps->dwLineNameSize < sizeof(WCHAR) ||
        caps->dwLineNameOffset > buffer.size() ||
        caps->dwLineNameSize > buffer.size() - caps->dwLineNameOffset) {
        return false;
    }
    // The size is in bytes and counts the terminator: the 13 characters of "Cellular Line" take 28
    // bytes, and 28 / 2 - 1 = 13.
    std::u16string name(caps->dwLineNameSize / sizeof(WCHAR) - 1, u'\0');
    std::memcpy(name.data(), buffer.data() + caps->dwLineNameOffset, name.size() * sizeof(WCHAR));
    return name == kCellularLineName;
}

} // namespace

CellularLine::CellularLine(DWORD privileges, LINECALLBACK callback, DWORD_PTR callbackInstance) {
    LINEINITIALIZEEXPARAMS params{};
    params.dwTotalSize = sizeof(params);
    params.dwOptions = LINEINITIALIZEEXOPTION_USEHIDDENWINDOW;
    DWORD deviceCount = 0;
    DWORD apiVersion = kApiVersion;
    if (lineInitializeEx(&m_lineApp, nullptr, callback ? callback : ignoreLineEvent, u"Device", &deviceCount,
                         &apiVersion, &params) != 0) {
        m_lineApp = 0;
        return;
    }
    std::optional<DWORD> cellular;
    for (DWORD device = 0; device < deviceCount; ++device) {
        DWORD version = 0;
        LINEEXTENSIONID extension{};
        // The same version is given as lowest and highest, so a device that cannot speak exactly
        // that one is passed over. The loop runs on after a match, which makes the last one win.
        if (lineNegotiateAPIVersion(m_lineApp, device, kApiVersion, kApiVersion, &version, &extension) == 0 &&
            isCellularLine(m_lineApp, device)) {
            cellular = device;
        }
    }
    // Media modes matter to lineOpen only when the line is opened as owner.
    DWORD mediaModes = privileges == LINECALLPRIVILEGE_OWNER ? LINEMEDIAMODE_INTERACTIVEVOICE : 0;
    if (!cellular || lineOpen(m_lineApp, *cellular, &m_line, kApiVersion, kExtVersion, callbackInstance,
                              privileges, mediaModes, nullptr) != 0) {
        // The session stays up even when no line opened; the destructor still shuts it down.
        m_line = 0;
    }
}

// The line is closed first because it belongs to the session that lineShutdown ends.
CellularLine::~CellularLine() {
    if (m_line != 0) {
        lineClose(m_line);
    }
    if (m_lineApp != 0) {
        lineShutdown(m_lineApp);
    }
}

// An empty list means that no forwarding is set, while nothing means that the status could not be
// read.
std::optional<std::vector<LineForwarding>> CellularLine::forwarding() const {
    LINEADDRESSSTATUS probe{};
    probe.dwTotalSize = sizeof(probe);
    if (m_line == 0 || lineGetAddressStatus(m_line, 0, &probe) != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(probe.dwNeededSize, sizeof(LINEADDRESSSTATUS)));
    auto* status = reinterpret_cast<LINEADDRESSSTATUS*>(buffer.data());
    status->dwTotalSize = static_cast<DWORD>(buffer.size());
    if (lineGetAddressStatus(m_line, 0, status) != 0) {
        return std::nullopt;
    }
    std::vector<LineForwarding> entries;
    for (DWORD index = 0; index < status->dwForwardNumEntries; ++index) {
        std::size_t at = status->dwForwardOffset + index * sizeof(LINEFORWARD);
        // An entry that would reach past the buffer ends the list, whereas an entry whose own text
        // is out of range is skipped and the rest are still read.
        if (at + sizeof(LINEFORWARD) > buffer.size()) {
            break;
        }
        LINEFORWARD entry{};
        std::memcpy(&entry, buffer.data() + at, sizeof(entry));
        if (entry.dwDestAddressSize < sizeof(WCHAR) || entry.dwDestAddressOffset > buffer.size() ||
            entry.dwDestAddressSize > buffer.size() - entry.dwDestAddressOffset) {
            continue;
        }
        std::u16string destination(entry.dwDestAddressSize / sizeof(WCHAR) - 1, u'\0');
        std::memcpy(destination.data(), buffer.data() + entry.dwDestAddressOffset,
                    destination.size() * sizeof(WCHAR));
        entries.push_back({entry.dwForwardMode, std::move(destination)});
    }
    return entries;
}

// Builds one block: total size and count, then the fixed entries, then the texts, with offsets
// counted from the block's start. For "123" and "45" the texts take 8 and 6 bytes, so the second
// starts 8 bytes after the first.
LONG CellularLine::forward(const std::vector<LineForwarding>& entries) const {
    if (m_line == 0) {
        return LINEERR_INVALLINEHANDLE;
    }
    if (entries.empty()) {
        return lineForward(m_line, 0, 0, nullptr, 0, nullptr, nullptr);
    }
    const std::size_t headerSize = 2 * sizeof(DWORD);
    std::size_t size = headerSize + entries.size() * sizeof(LINEFORWARD);
    for (const auto& entry : entries) {
        size += (entry.destination.size() + 1) * sizeof(WCHAR);
    }
    // The block starts zeroed and each text is copied without its terminator, so the two bytes
    // left after it terminate it.
    std::vector<std::uint8_t> block(size);
    DWORD count = static_cast<DWORD>(entries.size());
    DWORD total = static_cast<DWORD>(size);
    std::memcpy(block.data(), &total, sizeof(DWORD));
    std::memcpy(block.data() + sizeof(DWORD), &count, sizeof(DWORD));
    std::size_t textAt = headerSize + entries.size() * sizeof(LINEFORWARD);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        LINEFORWARD entry{};
        entry.dwForwardMode = entries[index].mode;
        entry.dwDestAddressSize = static_cast<DWORD>((entries[index].destination.size() + 1) * sizeof(WCHAR));
        entry.dwDestAddressOffset = static_cast<DWORD>(textAt);
        std::memcpy(block.data() + headerSize + index * sizeof(LINEFORWARD), &entry, sizeof(entry));
        std::memcpy(block.data() + textAt, entries[index].destination.data(),
                    entries[index].destination.size() * sizeof(WCHAR));
        textAt += entry.dwDestAddressSize;
    }
    // A positive result only says that the request was accepted; its outcome arrives later as a
    // LINE_REPLY event at the callback.
    return lineForward(m_line, 0, 0, reinterpret_cast<const LINEFORWARDLIST*>(block.data()), 30, nullptr,
                       nullptr);
}

} // namespace device::programs
