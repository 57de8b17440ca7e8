// Lines of a machine's event log picked out by how they start.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/host/event_log.h"
#include "platform/host/machine.h"

namespace testing_support {

/// The texts of the log's entries from index `first` on that start with `prefix`.
inline std::vector<std::string> eventsStartingWith(platform::Machine& machine, const std::string& prefix,
                                                   std::size_t first = 0) {
    std::vector<std::string> lines;
    std::vector<platform::EventLog::Entry> entries = machine.events().entries();
    for (std::size_t i = first; i < entries.size(); ++i) {
        if (entries[i].text.rfind(prefix, 0) == 0) {
            lines.push_back(entries[i].text);
        }
    }
    return lines;
}

/// The same, each with the virtual time at which it was logged ("text @1500").
inline std::vector<std::string> timedEventsStartingWith(platform::Machine& machine, const std::string& prefix,
                                                        std::size_t first = 0) {
    std::vector<std::string> lines;
    std::vector<platform::EventLog::Entry> entries = machine.events().entries();
    for (std::size_t i = first; i < entries.size(); ++i) {
        if (entries[i].text.rfind(prefix, 0) == 0) {
            lines.push_back(entries[i].text + " @" + std::to_string(entries[i].timeMs));
        }
    }
    return lines;
}

} // namespace testing_support
