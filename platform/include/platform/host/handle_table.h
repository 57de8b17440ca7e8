// A table of objects named by handles that carry a generation number, so that a closed or forged
// handle is recognised instead of reaching a reused slot.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

/// What a table's handles name. Every table has its own kind, written into each handle it gives
/// out, so a handle of one kind given where another is expected finds nothing, exactly as a
/// closed one does (a window handle is no registry key, a key no window).
enum class HandleKind : std::uint8_t {
    KernelObject = 1, // events, mutexes, threads, processes, files, searches
    CriticalSection,
    Module,
    Window,
    Menu,
    RegistryKey,
    GdiObject, // bitmaps, pens, brushes, fonts, icons, image lists, device contexts
};
// The kind takes four bits of a handle.
static_assert(static_cast<int>(HandleKind::GdiObject) < 16);

/// Handles are encoded as ((index << 16 | generation) << 6) | (kind << 2): never 0, the two
/// lowest bits always clear (the platform uses the lowest bit of a window handle as a flag), far
/// above the values of stock objects (whose index part is 0), and never equal to a predefined
/// handle such as a registry root (whose kind bits are 0 or whose lowest bits are set).
template <typename T> class HandleTable {
  public:
    explicit HandleTable(HandleKind kind) : m_kind(kind) {}

    HandleKind kind() const { return m_kind; }

    std::uintptr_t insert(T value) {
        std::uint32_t index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            m_slots.push_back(Slot{});
            index = static_cast<std::uint32_t>(m_slots.size());
        }
        Slot& slot = m_slots[index - 1];
        slot.generation = static_cast<std::uint16_t>(slot.generation + 1);
        if (slot.generation == 0) {
            slot.generation = 1;
        }
        slot.value = std::move(value);
        return encode(index, slot.generation);
    }

    T* find(std::uintptr_t handle) {
        Slot* slot = slotOf(handle);
        return slot ? &*slot->value : nullptr;
    }
    const T* find(std::uintptr_t handle) const { return const_cast<HandleTable*>(this)->find(handle); }

    bool erase(std::uintptr_t handle) {
        Slot* slot = slotOf(handle);
        if (!slot) {
            return false;
        }
        slot->value.reset();
        m_free.push_back(static_cast<std::uint32_t>(handle >> kIndexShift));
        return true;
    }

    /// Calls f(handle, value) for every live entry, in slot order.
    template <typename F> void forEach(F&& f) {
        for (std::uint32_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i].value) {
                f(encode(i + 1, m_slots[i].generation), *m_slots[i].value);
            }
        }
    }

    void clear() {
        m_slots.clear();
        m_free.clear();
    }

  private:
    struct Slot {
        std::uint16_t generation = 0;
        std::optional<T> value;
    };

    static constexpr int kKindShift = 2;
    static constexpr int kGenerationShift = 6;
    static constexpr int kIndexShift = 22;

    std::uintptr_t encode(std::uint32_t index, std::uint16_t generation) const {
        return (static_cast<std::uintptr_t>(index) << kIndexShift) |
               (static_cast<std::uintptr_t>(generation) << kGenerationShift) |
               (static_cast<std::uintptr_t>(m_kind) << kKindShift);
    }

    Slot* slotOf(std::uintptr_t handle) {
        if (handle == 0 || (handle & 3) != 0 || (handle >> (kIndexShift + 32)) != 0) {
            return nullptr;
        }
        if (((handle >> kKindShift) & 0xf) != static_cast<std::uintptr_t>(m_kind)) {
            return nullptr;
        }
        std::uint32_t index = static_cast<std::uint32_t>(handle >> kIndexShift);
        std::uint16_t generation = static_cast<std::uint16_t>((handle >> kGenerationShift) & 0xffff);
        if (index == 0 || index > m_slots.size()) {
            return nullptr;
        }
        Slot& slot = m_slots[index - 1];
        if (!slot.value || slot.generation != generation) {
            return nullptr;
        }
        return &slot;
    }

    HandleKind m_kind;
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
};

} // namespace platform
