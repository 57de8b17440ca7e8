/*
 * Computes the bar's and popups' rectangles from the screen width and icon counts alone, keeping
 * no state, so equal inputs give equal places. The tray hangs off volumeRect: its left edge fixes
 * the tray's right end, slots are counted leftwards from there, and the title gets what remains.
 * layoutTray runs before titleRect, which needs its result for the same width. The overflow popup
 * takes its position from the chevron layoutTray yields.
 */
#include "device/shell/taskbar_layout.h"

#include <algorithm>

namespace device::shell {

namespace {

constexpr int kClockWidth = 38;
constexpr int kVolumeSlotWidth = 20;
constexpr int kOkButtonWidth = 30;
constexpr int kOkButtonMargin = 3;
constexpr int kVolumePopupWidth = 88;
constexpr int kVolumePopupHeight = 84;

// The tray's right edge: left of the volume icon, with the same gap as between icons.
int trayRight(int screenWidth) {
    return volumeRect(screenWidth).left - 2;
}

RECT slotAt(int screenWidth, std::size_t index) {
    int right = trayRight(screenWidth) - static_cast<int>(index) * kTraySlotWidth;
    return RECT{right - kTrayIconSize, kTrayIconTop, right, kTrayIconTop + kTrayIconSize};
}

} // namespace

RECT clockRect(int screenWidth) {
    return RECT{screenWidth - kClockWidth, 0, screenWidth - 2, kTaskbarHeight};
}

RECT volumeRect(int screenWidth) {
    // Centred on x = screen width - 72, where the platform's volume icon sits.
    int centre = screenWidth - 72;
    return RECT{centre - kVolumeSlotWidth / 2, 0, centre + kVolumeSlotWidth / 2, kTaskbarHeight};
}

RECT okButtonRect(int screenWidth) {
    return RECT{screenWidth - 2 - kOkButtonWidth, kOkButtonMargin, screenWidth - 2,
                kTaskbarHeight - kOkButtonMargin};
}

RECT volumePopupRect(int screenWidth) {
    // Centred under the icon, kept on the screen.
    int centre = (volumeRect(screenWidth).left + volumeRect(screenWidth).right) / 2;
    // The inner max keeps the upper bound from going below 0, since std::clamp is undefined when
    // its bounds cross.
    int left = std::clamp(centre - kVolumePopupWidth / 2, 0, std::max(0, screenWidth - kVolumePopupWidth));
    return RECT{left, kTaskbarHeight, left + kVolumePopupWidth, kTaskbarHeight + kVolumePopupHeight};
}

TrayLayout layoutTray(int screenWidth, std::size_t iconCount) {
    TrayLayout layout;
    int room = trayRight(screenWidth) - kTitleMinimumWidth;
    // A negative room must not reach the cast, where it would become a huge count. At width 240,
    // room is 156 - 70 = 86, so four slots fit; five icons then give three slots and a chevron,
    // leaving two to overflow.
    std::size_t capacity = room > 0 ? static_cast<std::size_t>(room / kTraySlotWidth) : 0;
    std::size_t shown = iconCount;
    if (iconCount > capacity) {
        // The leftmost slot becomes the chevron.
        shown = capacity > 0 ? capacity - 1 : 0;
        layout.chevron = slotAt(screenWidth, shown);
    }
    for (std::size_t i = 0; i < shown; ++i) {
        layout.slots.push_back(slotAt(screenWidth, i));
    }
    return layout;
}

RECT titleRect(int screenWidth, const TrayLayout& layout) {
    int right = trayRight(screenWidth);
    // The chevron is tested first because it lies left of the last slot.
    if (layout.chevron) {
        right = layout.chevron->left;
    } else if (!layout.slots.empty()) {
        right = layout.slots.back().left;
    }
    return RECT{0, 0, right - 2, kTaskbarHeight};
}

// A count of 0 is sized as 1. The huge count passed to layoutTray forces a chevron at any width,
// and its place depends only on the width.
RECT overflowPopupRect(int screenWidth, std::size_t overflowCount) {
    int columns =
        static_cast<int>(std::min<std::size_t>(std::max<std::size_t>(overflowCount, 1), kOverflowColumns));
    int rows =
        static_cast<int>((std::max<std::size_t>(overflowCount, 1) + kOverflowColumns - 1) / kOverflowColumns);
    // The 2 taken off is the gap after the last column: two icons give 36 + 6 - 2 = 40.
    int width = columns * kTraySlotWidth + 2 * kOverflowPadding - 2;
    int height = rows * kTraySlotWidth + 2 * kOverflowPadding - 2;
    // Right-aligned with the chevron when it fits on the screen, else against the screen's left.
    int chevronRight =
        layoutTray(screenWidth, static_cast<std::size_t>(-1) / 2).chevron.value_or(RECT{}).right;
    int left = std::max(0, chevronRight + kOverflowPadding - width);
    return RECT{left, kTaskbarHeight, left + width, kTaskbarHeight + height};
}

// k counts from the first overflowed icon and is not range-checked; k = 7 lands in column 1 of row
// 1.
RECT overflowSlot(int screenWidth, std::size_t overflowCount, std::size_t k) {
    RECT popup = overflowPopupRect(screenWidth, overflowCount);
    int column = static_cast<int>(k % kOverflowColumns);
    int row = static_cast<int>(k / kOverflowColumns);
    int left = popup.left + kOverflowPadding + column * kTraySlotWidth;
    int top = popup.top + kOverflowPadding + row * kTraySlotWidth;
    return RECT{left, top, left + kTrayIconSize, top + kTrayIconSize};
}

} // namespace device::shell
