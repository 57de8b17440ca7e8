// The cursor of the machine. Only the wait cursor is ever seen: a ring of dots drawn over the
// middle of the screen while it is set, drawn again after every paint so that windows painting
// beneath it do not hide it, and taken away by having the windows beneath repaint its place.
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "kernel/machine_context.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "user/cursor.h"
#include "user/painting.h"

namespace platform::user {
namespace {

constexpr int kWaitSize = 24;
constexpr std::size_t kWaitPixels = std::size_t{kWaitSize} * kWaitSize;
constexpr std::size_t kMaskRowBytes = std::size_t{(kWaitSize + 15) / 16} * 2;
constexpr int kDots = 8;
constexpr double kRingRadius = 8.5;
constexpr double kDotRadius = 2.6;

struct CursorState {
    HCURSOR arrow = nullptr;
    HCURSOR wait = nullptr;
    HCURSOR current = nullptr;
    bool shown = false;
    RECT where{}; // the screen rectangle it was last drawn in
};

CursorState& cursorState() {
    return kernel::currentContext().attachment<CursorState>();
}

// The wait cursor: eight dots round a ring, from dark to light blue, the rest transparent.
HCURSOR makeWaitCursor() {
    std::vector<std::uint32_t> colour(kWaitPixels, 0);
    std::vector<std::uint8_t> mask(kMaskRowBytes * kWaitSize, 0xFF);
    double centre = (kWaitSize - 1) / 2.0;
    for (int dot = 0; dot < kDots; ++dot) {
        double angle = dot * 2 * 3.14159265358979 / kDots;
        double dotX = centre + kRingRadius * std::sin(angle);
        double dotY = centre - kRingRadius * std::cos(angle);
        auto shade = static_cast<std::uint32_t>(0x20 + dot * 0x1A);
        std::uint32_t pixel = (shade / 2) << 16 | shade << 8 | 0xFF;
        for (std::size_t y = 0; y < kWaitSize; ++y) {
            for (std::size_t x = 0; x < kWaitSize; ++x) {
                if (std::hypot(static_cast<double>(x) - dotX, static_cast<double>(y) - dotY) <= kDotRadius) {
                    colour[y * kWaitSize + x] = pixel;
                    mask[y * kMaskRowBytes + x / 8] &= static_cast<std::uint8_t>(~(0x80u >> (x % 8)));
                }
            }
        }
    }
    ICONINFO info{};
    info.fIcon = FALSE;
    info.xHotspot = kWaitSize / 2;
    info.yHotspot = kWaitSize / 2;
    info.hbmColor = CreateBitmap(kWaitSize, kWaitSize, 1, 32, colour.data());
    info.hbmMask = CreateBitmap(kWaitSize, kWaitSize, 1, 1, mask.data());
    HCURSOR cursor = CreateIconIndirect(&info);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return cursor;
}

// The arrow has nothing to draw; it is a cursor all the same, so that it can be set and compared.
HCURSOR makeArrowCursor() {
    std::array<std::uint32_t, 1> colour{0};
    std::array<std::uint8_t, 2> mask{0x80, 0};
    ICONINFO info{};
    info.hbmColor = CreateBitmap(1, 1, 1, 32, colour.data());
    info.hbmMask = CreateBitmap(1, 1, 1, 1, mask.data());
    HCURSOR cursor = CreateIconIndirect(&info);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return cursor;
}

void drawWait(CursorState& state) {
    int left = (GetSystemMetrics(SM_CXSCREEN) - kWaitSize) / 2;
    int top = (GetSystemMetrics(SM_CYSCREEN) - kWaitSize) / 2;
    HDC screen = GetDC(nullptr);
    DrawIcon(screen, left, top, state.wait);
    ReleaseDC(nullptr, screen);
    state.where = RECT{left, top, left + kWaitSize, top + kWaitSize};
    state.shown = true;
}

} // namespace

void redrawCursor() {
    CursorState& state = cursorState();
    if (state.shown) {
        drawWait(state);
    }
}

} // namespace platform::user

using namespace platform::user;

HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name) {
    CursorState& state = cursorState();
    if (instance == nullptr && name == IDC_WAIT) {
        if (!state.wait) {
            state.wait = makeWaitCursor();
        }
        return state.wait;
    }
    if (instance == nullptr && name == IDC_ARROW) {
        if (!state.arrow) {
            state.arrow = makeArrowCursor();
        }
        return state.arrow;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    CursorState& state = cursorState();
    HCURSOR previous = state.current;
    state.current = cursor;
    bool wait = cursor != nullptr && cursor == state.wait;
    if (wait) {
        drawWait(state);
    } else if (state.shown) {
        state.shown = false;
        exposeScreenRect(state.where);
    }
    return previous;
}

HCURSOR GetCursor() {
    return cursorState().current;
}
