/*
 * Keeps the framebuffer as one row-by-row array, with reads outside it giving black. The Screen in
 * use is found through a pointer in the current machine context, which setCurrentScreen sets.
 */
#include "gdi/screen.h"

#include "kernel/machine_context.h"

namespace platform::gdi {

Screen::Screen(int width, int height)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height, 0) {}

std::uint32_t Screen::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    return m_pixels[static_cast<std::size_t>(y) * m_width + x];
}

void Screen::resize(int width, int height) {
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<std::size_t>(width) * height, 0);
    // Clearing does not go through row(), so the count is raised here for generation() to show the
    // change.
    m_generation.fetch_add(1, std::memory_order_relaxed);
}

Screen& screen() {
    return kernel::requireCurrent<Screen>("the screen");
}

Screen* currentScreen() {
    return kernel::currentContext().current<Screen>();
}

void setCurrentScreen(Screen* screen) {
    kernel::currentContext().setCurrent(screen);
}

} // namespace platform::gdi
