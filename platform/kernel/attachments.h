// State that another area hangs on a kernel object (a machine, a thread) without the kernel knowing
// its type: one value per type, made on first use and destroyed with its holder.
//
// Values go newest first, each out of the table before it is destroyed: a value's teardown may
// still use the ones made before it (the tray destroying its icons through GDI's tables), and
// finds the table whole while it does.
#pragma once

#include <map>
#include <memory>
#include <typeindex>
#include <vector>

namespace platform::kernel {

class Attachments {
  public:
    Attachments() = default;
    Attachments(const Attachments&) = delete;
    Attachments& operator=(const Attachments&) = delete;
    ~Attachments() { clear(); }

    /// The value of type T, made by make() (which returns a new T*) the first time it is asked for.
    template <typename T, typename Make> T& get(Make make) {
        auto it = m_values.find(std::type_index(typeid(T)));
        if (it == m_values.end()) {
            std::shared_ptr<T> made(make());
            it = m_values.emplace(std::type_index(typeid(T)), std::move(made)).first;
            m_order.push_back(std::type_index(typeid(T)));
        }
        return *static_cast<T*>(it->second.get());
    }
    /// The value of type T if it was made, else null.
    template <typename T> T* find() const {
        auto it = m_values.find(std::type_index(typeid(T)));
        return it == m_values.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    /// Destroys every value, newest first (values made meanwhile go too).
    void clear() {
        while (!m_order.empty()) {
            std::type_index newest = m_order.back();
            m_order.pop_back();
            auto value = m_values.extract(newest);
        }
    }

  private:
    std::map<std::type_index, std::shared_ptr<void>> m_values;
    std::vector<std::type_index> m_order; // oldest first
};

} // namespace platform::kernel
