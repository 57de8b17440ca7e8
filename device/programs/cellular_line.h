// The cellular line as the device's own programs use it through the telephony interface: opened
// for as long as the object lives, with the forwarding read as a list and set from one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/telephony.h"

namespace device::programs {

struct LineForwarding {
    DWORD mode = 0; // a LINEFORWARDMODE_* bit
    std::u16string destination;
};

class CellularLine {
  public:
    /// Opens the last line device named "Cellular Line" with the privilege; the callback (with
    /// its instance) hears the line's events on the calling thread. open() tells whether it worked.
    CellularLine(DWORD privileges, LINECALLBACK callback, DWORD_PTR callbackInstance);
    ~CellularLine();
    CellularLine(const CellularLine&) = delete;
    CellularLine& operator=(const CellularLine&) = delete;

    bool open() const { return m_line != 0; }
    HLINE line() const { return m_line; }
    /// The forwarding the network holds; nothing when it cannot be read.
    std::optional<std::vector<LineForwarding>> forwarding() const;
    /// Asks the network for this forwarding (none at all cancels every forward); the request id,
    /// or the negative error.
    LONG forward(const std::vector<LineForwarding>& entries) const;

  private:
    HLINEAPP m_lineApp = 0;
    HLINE m_line = 0;
};

} // namespace device::programs
