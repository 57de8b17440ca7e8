// The device event log: one line for each thing a user or a test must be able to see happened on
// the handset (programs started and ended, message boxes shown, ...), and, for the areas a trace
// is switched on for, one line for each step inside them (messages delivered, registry writes).
//
// The log keeps the last kCapacity lines in a ring, so its memory stays the same however long the
// device runs; older lines are dropped. Every line has an index, counted from 0 at boot, that stays
// its own when older lines go, so a reader keeps its place in the log by index.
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

    /// How many of the latest lines the log keeps.
    static constexpr std::size_t kCapacity = 4096;

    /// Adds a line stamped with the device time. Safe to call from any host thread, as are the
    /// readers below.
    void add(std::string text);
    /// The number of lines added since boot, which is the index the next line gets.
    std::size_t added() const;
    /// Copies of the kept lines whose index is `first` or later, oldest first.
    std::vector<Entry> entriesSince(std::size_t first) const;
    /// Copies of the last `count` kept lines (all of them when fewer are kept), oldest first.
    std::vector<Entry> lastEntries(std::size_t count) const;
    /// Copies of every kept line, oldest first.
    std::vector<Entry> entries() const { return entriesSince(0); }
    /// The index of the first kept line from index `first` on whose text contains `text`; the lines
    /// are searched in place, nothing is copied.
    std::optional<std::size_t> find(std::size_t first, std::string_view text) const;
    /// Index of the first line that `expect event` has not looked at yet.
    std::size_t expectCursor() const;
    void setExpectCursor(std::size_t cursor);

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
    std::size_t oldestLocked() const { return m_added - m_ring.size(); }
    const Entry& atLocked(std::size_t index) const { return m_ring[index % kCapacity]; }
    std::vector<Entry> copyLocked(std::size_t first) const;

    mutable std::mutex m_mutex;
    std::vector<Entry> m_ring; // line i at i % kCapacity once the ring is full
    std::size_t m_added = 0;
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
