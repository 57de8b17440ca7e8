// State that another area hangs on a kernel object (a machine, a thread) without the kernel knowing
// its type: one value per type, made on first use and destroyed with its holder.
#pragma once

#include <map>
#include <memory>
#include <typeindex>

namespace platform::kernel {

class Attachments {
  public:
    /// The value of type T, made by make() (which returns a new T*) the first time it is asked for.
    template <typename T, typename Make> T& get(Make make) {
        auto it = m_values.find(std::type_index(typeid(T)));
        if (it == m_values.end()) {
            std::shared_ptr<T> made(make());
            it = m_values.emplace(std::type_index(typeid(T)), std::move(made)).first;
        }
        return *static_cast<T*>(it->second.get());
    }
    /// The value of type T if it was made, else null.
    template <typename T> T* find() const {
        auto it = m_values.find(std::type_index(typeid(T)));
        return it == m_values.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    void clear() { m_values.clear(); }

  private:
    std::map<std::type_index, std::shared_ptr<void>> m_values;
};

} // namespace platform::kernel
