// One WM_PAINT of a window: BeginPaint when it starts, EndPaint when it ends, on every path out of
// the painting code, with the window's client rectangle at hand. The platform's own controls and
// the device's programs paint through it alike.
#pragma once

#include "platform/user.h"

namespace platform {

class PaintScope {
  public:
    explicit PaintScope(HWND window) : m_window(window), m_dc(BeginPaint(window, &m_paint)) {
        GetClientRect(window, &m_client);
    }
    ~PaintScope() { EndPaint(m_window, &m_paint); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    HDC dc() const { return m_dc; }
    /// The window's client rectangle as it was when painting began.
    const RECT& client() const { return m_client; }

  private:
    HWND m_window;
    PAINTSTRUCT m_paint{};
    HDC m_dc;
    RECT m_client{};
};

} // namespace platform
