/*
 * Keeps the machine's log as a ring of timed lines and turns trace settings into a mask. Lines are
 * numbered by m_added, which goes on counting after old lines are overwritten, so a number stays a
 * valid cursor. Both add() and trace() go through append(), and the readers copy lines out under
 * m_mutex.
 */
#include "platform/host/event_log.h"

#include <algorithm>
#include <array>
#include <utility>

#include "kernel/kernel.h"

namespace platform {

namespace {

constexpr std::array<std::pair<std::string_view, TraceArea>, 4> kTraceAreas = {{
    {"kernel", TraceArea::Kernel},
    {"user", TraceArea::User},
    {"registry", TraceArea::Registry},
    {"files", TraceArea::Files},
}};

std::string_view areaName(TraceArea area) {
    for (const auto& [name, each] : kTraceAreas) {
        if (each == area) {
            return name;
        }
    }
    return "trace";
}

} // namespace

// Takes one name per round: "user,files" sets the user bit, drops "user," and returns at "files",
// where no comma is left. One unknown name refuses the whole list, and so does an empty one, as in
// "kernel,".
std::optional<std::uint32_t> parseTraceAreas(std::string_view list) {
    std::uint32_t mask = 0;
    while (true) {
        auto comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        if (name == "all") {
            for (const auto& area : kTraceAreas) {
                mask |= static_cast<std::uint32_t>(area.second);
            }
        } else {
            const auto* found = std::find_if(kTraceAreas.begin(), kTraceAreas.end(),
                                             [&](const auto& area) { return area.first == name; });
            if (found == kTraceAreas.end()) {
                return std::nullopt;
            }
            mask |= static_cast<std::uint32_t>(found->second);
        }
        if (comma == std::string_view::npos) {
            return mask;
        }
        list.remove_prefix(comma + 1);
    }
}

std::string_view traceAreaNames() {
    return "kernel,user,registry,files,all";
}

EventLog::Entry EventLog::append(std::string text) {
    kernel::Kernel* k = kernel::currentKernel();
    std::uint64_t now = k ? k->scheduler().nowMs() : 0;
    std::lock_guard lock(m_mutex);
    if (m_ring.size() < kCapacity) {
        m_ring.push_back(Entry{now, std::move(text)});
    } else {
        // The oldest line's slot takes the new one.
        m_ring[m_added % kCapacity] = Entry{now, std::move(text)};
    }
    return atLocked(m_added++);
}

void EventLog::add(std::string text) {
    append(std::move(text));
}

std::size_t EventLog::added() const {
    std::lock_guard lock(m_mutex);
    return m_added;
}

std::vector<EventLog::Entry> EventLog::entriesSince(std::size_t first) const {
    std::lock_guard lock(m_mutex);
    return copyLocked(first);
}

std::vector<EventLog::Entry> EventLog::lastEntries(std::size_t count) const {
    std::lock_guard lock(m_mutex);
    // Asking for more than was added starts at 0, as the unsigned subtraction would wrap. With 10
    // added, a count of 3 starts at 7.
    return copyLocked(count >= m_added ? 0 : m_added - count);
}

std::vector<EventLog::Entry> EventLog::copyLocked(std::size_t first) const {
    std::vector<Entry> copies;
    // Lines already overwritten are skipped, so the result may start later than first.
    for (std::size_t index = std::max(first, oldestLocked()); index < m_added; ++index) {
        copies.push_back(atLocked(index));
    }
    return copies;
}

std::optional<std::size_t> EventLog::find(std::size_t first, std::string_view text) const {
    std::lock_guard lock(m_mutex);
    for (std::size_t index = std::max(first, oldestLocked()); index < m_added; ++index) {
        if (atLocked(index).text.find(text) != std::string::npos) {
            // The line's running number, not its slot, so a search can go on from index + 1.
            return index;
        }
    }
    return std::nullopt;
}

std::size_t EventLog::expectCursor() const {
    std::lock_guard lock(m_mutex);
    return m_expectCursor;
}

void EventLog::setExpectCursor(std::size_t cursor) {
    std::lock_guard lock(m_mutex);
    m_expectCursor = cursor;
}

void EventLog::setTrace(std::uint32_t areas, TraceSink sink) {
    std::lock_guard lock(m_mutex);
    m_traceSink = std::move(sink);
    m_tracedAreas.store(areas, std::memory_order_relaxed);
}

void EventLog::trace(TraceArea area, std::string_view text) {
    if (!traces(area)) {
        return;
    }
    std::string line(areaName(area));
    line += ' ';
    line += text;
    // append() has released m_mutex by the time the sink runs, so the sink may read the log.
    Entry entry = append(std::move(line));
    if (m_traceSink) {
        m_traceSink(entry);
    }
}

void logDeviceEvent(std::string text) {
    if (kernel::Kernel* k = kernel::currentKernel()) {
        k->events().add(std::move(text));
    }
}

// Doubles inner quotes, so the end of the text stays recognisable: a"b becomes "a""b".
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') {
            out += "\"\"";
        } else {
            out.push_back(c);
        }
    }
    out += "\"";
    return out;
}

} // namespace platform
