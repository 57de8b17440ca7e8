// The screen: one framebuffer of 32-bit pixels (0x00RRGGBB), 240 x 320 in portrait. Turning the
// display swaps its width and height; what was drawn is dropped and windows repaint.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace platform::gdi {

class Screen {
  public:
    Screen(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    /// A row to draw into. Taking one counts as a change of the pixels: every drawing call takes its
    /// surface this way, so the count moves whenever something may have been drawn.
    std::uint32_t* row(int y) {
        m_generation.fetch_add(1, std::memory_order_relaxed);
        return m_pixels.data() + static_cast<std::size_t>(y) * m_width;
    }
    const std::vector<std::uint32_t>& pixels() const { return m_pixels; }
    std::uint32_t pixel(int x, int y) const;
    /// Sets the size (for a turn of the display) and clears the framebuffer to black.
    void resize(int width, int height);
    /// How many times the pixels may have changed since the screen was made; any thread may read
    /// it, so a front end can tell without entering the device that nothing was drawn.
    std::uint64_t generation() const { return m_generation.load(std::memory_order_relaxed); }

  private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
    std::atomic<std::uint64_t> m_generation = 0;
};

/// The screen of the booted machine.
Screen& screen();
Screen* currentScreen();
void setCurrentScreen(Screen* screen);

} // namespace platform::gdi
