// The device event log: one line for each thing a user or a test must be able to see happened on
// the handset (programs started and ended, message boxes shown, ...), and, for the areas a trace
// is switched on for, one line for each step inside them (messages delivered, registry writes).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform {

/// The areas a trace can follow; a set of them is a bit mask of these.
enum class TraceArea : std::uint32_t {
    Kernel = 1,   // threads started and ended, libraries loaded and freed
    User = 2,     // messages posted, sent and dispatched to windows
    Registry = 4, // values written and deleted, keys deleted
    Files = 8,    // files opened, deleted, copied and moved
};

/// The mask for a comma-separated list of area names (`user,registry`, `all`); nothing when a
/// name is not an area's.
PLATFORM_API std::optional<std::uint32_t> parseTraceAreas(std::string_view list);
/// The area names, comma-separated, for usage lines.
PLATFORM_API std::string_view traceAreaNames();

class PLATFORM_API EventLog {
  public:
    struct Entry {
        std::uint64_t timeMs; // device time since boot
        std::string text;     // UTF-8, without the time
    };
    using TraceSink = std::function<void(const Entry&)>;

    /// Adds a line stamped with the device time. Safe to call from any host thread.
    void add(std::string text);
    /// A copy of the log, so the host can read it while a real-time device keeps adding lines.
    std::vector<Entry> entries() const;
    /// Index of the first entry that `expect event` has not looked at yet.
    std::size_t expectCursor() const { return m_expectCursor; }
    void setExpectCursor(std::size_t cursor) { m_expectCursor = cursor; }

    /// Switches tracing to the areas of the mask (0: off, the default). Every trace line is added
    /// to the log and also handed to the sink, when one is given, as it happens. Set it before the
    /// device runs.
    void setTrace(std::uint32_t areas, TraceSink sink = {});
    /// Whether an area is traced: one load, so that code can guard building a trace line with it.
    bool traces(TraceArea area) const {
        return (m_tracedAreas.load(std::memory_order_relaxed) & static_cast<std::uint32_t>(area)) != 0;
    }
    /// Adds a trace line of the area when the area is traced; the line starts with the area's name.
    void trace(TraceArea area, std::string_view text);

  private:
    Entry append(std::string text);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::size_t m_expectCursor = 0;
    std::atomic<std::uint32_t> m_tracedAreas = 0;
    TraceSink m_traceSink;
};

/// Adds a line to the event log of the machine the calling thread runs on; nothing outside a
/// machine. How the device's own programs record what a test must see.
PLATFORM_API void logDeviceEvent(std::string text);

/// Quotes a text for the event log and the console: "text" with inner quotes doubled.
PLATFORM_API std::string quoted(std::string_view text);

} // namespace platform
