#include "gdi/screen.h"

#include <atomic>

#include "gdi/gdi_objects.h"
#include "kernel/machine_context.h"

namespace platform::gdi {

namespace {

// Machines that have a screen now. The graphics objects are one table for the whole process
// while any of them runs; the first machine to come up after all have gone starts with none.
std::atomic<int> g_machinesWithScreen{0};

} // namespace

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
}

Screen& screen() {
    return kernel::requireCurrent<Screen>("the screen");
}

Screen* currentScreen() {
    return kernel::currentContext().current<Screen>();
}

void setCurrentScreen(Screen* screen) {
    kernel::MachineContext& context = kernel::currentContext();
    Screen* previous = context.current<Screen>();
    if (previous == screen) {
        return;
    }
    if (!previous && g_machinesWithScreen++ == 0) {
        resetObjects();
    }
    if (!screen && --g_machinesWithScreen == 0) {
        resetObjects();
    }
    context.setCurrent(screen);
}

} // namespace platform::gdi
