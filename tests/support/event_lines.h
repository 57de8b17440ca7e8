// Lines of a machine's event log picked out by how they start.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/event_log.h"
#include "platform/host/machine.h"

namespace testing_support {

/// The kept entries from index `first` on whose text starts with `prefix`.
inline std::vector<platform::EventLog::Entry>
eventEntriesStartingWith(platform::Machine& machine, const std::string& prefix, std::size_t first = 0) {
    std::vector<platform::EventLog::Entry> found;
    for (platform::EventLog::Entry& entry : machine.events().entriesSince(first)) {
        if (entry.text.rfind(prefix, 0) == 0) {
            found.push_back(std::move(entry));
        }
    }
    return found;
}

/// The texts of those entries.
inline std::vector<std::string> eventsStartingWith(platform::Machine& machine, const std::string& prefix,
                                                   std::size_t first = 0) {
    std::vector<std::string> lines;
    for (const platform::EventLog::Entry& entry : eventEntriesStartingWith(machine, prefix, first)) {
        lines.push_back(entry.text);
    }
    return lines;
}

/// The same, each with the virtual time at which it was logged ("text @1500").
inline std::vector<std::string> timedEventsStartingWith(platform::Machine& machine, const std::string& prefix,
                                                        std::size_t first = 0) {
    std::vector<std::string> lines;
    for (const platform::EventLog::Entry& entry : eventEntriesStartingWith(machine, prefix, first)) {
        lines.push_back(entry.text + " @" + std::to_string(entry.timeMs));
    }
    return lines;
}

} // namespace testing_support
