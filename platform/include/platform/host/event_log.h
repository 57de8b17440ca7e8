// The device event log: one line for each thing a user or a test must be able to see happened on
// the handset (programs started and ended, message boxes shown, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

class PLATFORM_API EventLog {
  public:
    struct Entry {
        std::uint64_t timeMs; // device time since boot
        std::string text;     // UTF-8, without the time
    };

    /// Adds a line stamped with the device time. Safe to call from any host thread.
    void add(std::string text);
    /// A copy of the log, so the host can read it while a real-time device keeps adding lines.
    std::vector<Entry> entries() const;
    /// Index of the first entry that `expect event` has not looked at yet.
    std::size_t expectCursor() const { return m_expectCursor; }
    void setExpectCursor(std::size_t cursor) { m_expectCursor = cursor; }

  private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::size_t m_expectCursor = 0;
};

/// Quotes a text for the event log and the console: "text" with inner quotes doubled.
PLATFORM_API std::string quoted(std::string_view text);

} // namespace platform
