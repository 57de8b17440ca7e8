#include "platform/host/event_log.h"

#include "kernel/kernel.h"

namespace platform {

void EventLog::add(std::string text) {
    kernel::Kernel* k = kernel::currentKernel();
    std::uint64_t now = k ? k->scheduler().nowMs() : 0;
    std::lock_guard lock(m_mutex);
    m_entries.push_back(Entry{now, std::move(text)});
}

std::vector<EventLog::Entry> EventLog::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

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
