// Bounded little-endian reads from resource data: every read past the end fails instead of
// reading outside the span, so damaged data can only make a parse fail.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform::resources {

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> data, std::size_t at = 0) : m_data(data), m_at(at) {}

    std::size_t position() const { return m_at; }
    bool ok() const { return m_ok; }
    bool has(std::size_t count) const {
        return m_ok && m_at <= m_data.size() && count <= m_data.size() - m_at;
    }

    std::uint16_t u16() {
        if (!has(2)) {
            return fail();
        }
        auto value = static_cast<std::uint16_t>(m_data[m_at] | (m_data[m_at + 1] << 8));
        m_at += 2;
        return value;
    }
    std::uint32_t u32() {
        std::uint32_t low = u16();
        std::uint32_t high = u16();
        return low | (high << 16);
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    /// u16 length, then that many UTF-16 units.
    std::u16string string() { return units(u16()); }
    std::u16string units(std::size_t length) {
        if (!has(length * 2)) {
            fail();
            return {};
        }
        std::u16string text(length, u'\0');
        for (std::size_t i = 0; i < length; ++i) {
            text[i] = static_cast<char16_t>(m_data[m_at + 2 * i] | (m_data[m_at + 2 * i + 1] << 8));
        }
        m_at += length * 2;
        return text;
    }
    /// Moves to an absolute offset; past the end fails.
    void seek(std::size_t at) {
        if (at > m_data.size()) {
            fail();
        } else {
            m_at = at;
        }
    }
    /// Skips the part of a fixed-size record that a newer writer added.
    void skipTo(std::size_t recordStart, std::size_t recordSize) {
        if (m_ok && m_at - recordStart < recordSize) {
            seek(recordStart + recordSize);
        }
    }

  private:
    std::uint16_t fail() {
        m_ok = false;
        return 0;
    }

    std::span<const std::uint8_t> m_data;
    std::size_t m_at;
    bool m_ok = true;
};

} // namespace platform::resources
