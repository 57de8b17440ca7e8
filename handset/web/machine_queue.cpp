/*
 * Hands work and console lines from other threads to the owner thread in order of arrival. push()
 * and pushLine() append under the mutex and wake waiters; nextLine() takes one item at a time and
 * runs its work with the mutex released, so work may push more or close the queue.
 */
#include "handset/web/machine_queue.h"

#include <utility>

namespace handset::web {

bool MachineQueue::push(std::function<void()> work) {
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            return false;
        }
        m_items.push_back(Item{std::move(work), {}});
    }
    m_changed.notify_all();
    return true;
}

bool MachineQueue::pushLine(std::string line) {
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            return false;
        }
        m_items.push_back(Item{nullptr, std::move(line)});
    }
    m_changed.notify_all();
    return true;
}

void MachineQueue::run() {
    while (nextLine()) {
    }
}

std::optional<std::string> MachineQueue::nextLine() {
    for (;;) {
        Item item;
        {
            std::unique_lock lock(m_mutex);
            // The condition is tested before sleeping and after each wake, so an earlier push or a
            // spurious wake does no harm.
            m_changed.wait(lock, [&] { return m_closed || !m_items.empty(); });
            if (m_items.empty()) {
                return std::nullopt;
            }
            item = std::move(m_items.front());
            m_items.pop_front();
        }
        if (!item.work) {
            return std::move(item.line);
        }
        item.work();
    }
}

void MachineQueue::close() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

} // namespace handset::web
