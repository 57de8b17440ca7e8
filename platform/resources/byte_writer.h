// Little-endian output for structured resources: the counterpart of byte_reader.h, used by the
// resource compiler and by the dialog template writer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::resources {

class ByteWriter {
  public:
    void byte(std::uint8_t value) { m_bytes.push_back(value); }
    void u16(std::uint16_t value) {
        byte(static_cast<std::uint8_t>(value & 0xFF));
        byte(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value & 0xFFFF));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    void i16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
    /// u16 length, then the UTF-16 units.
    void string(std::u16string_view text) {
        u16(static_cast<std::uint16_t>(text.size()));
        units(text);
    }
    void units(std::u16string_view text) {
        for (char16_t unit : text) {
            u16(unit);
        }
    }
    void patch32(std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            m_bytes[offset + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
        }
    }
    std::uint32_t size() const { return static_cast<std::uint32_t>(m_bytes.size()); }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

  private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace platform::resources
