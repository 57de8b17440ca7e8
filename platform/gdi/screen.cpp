#include "gdi/screen.h"

#include "gdi/gdi_objects.h"

namespace platform::gdi {

namespace {

Screen* g_screen = nullptr;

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
    return *g_screen;
}

Screen* currentScreen() {
    return g_screen;
}

void setCurrentScreen(Screen* screen) {
    // A machine's graphics objects go with its screen: the next machine starts with none.
    if (screen != g_screen) {
        resetObjects();
    }
    g_screen = screen;
}

} // namespace platform::gdi
