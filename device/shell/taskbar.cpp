// The taskbar: a window across the top of the screen that never takes activation. On the left the
// Start flag and the title of the foreground window, on the right the clock, left of it the volume
// icon's place, and between them the tray icons. A tap on a tray icon is reported to the icon's
// owner as its callback message, posted, so the owner sees the stylus going down and coming up in
// that order whatever thread it runs on.
//
// The taskbar looks at what it shows (the foreground window, its title and whether it has an ok
// button in its title, the clock's minute, the ringer's state, icons whose owner is gone) at once
// when the window system says the foreground window or its title changed, and once a second
// besides, and repaints when any of it changed; the tray itself repaints the taskbar whenever an
// icon is added, changed or removed, and a settings change repaints it at once. So a window that
// comes forward shows its title and ok button at once; a tap on the button's place always asks the
// window in front at that moment, whatever the bar last showed.
//
// A tap on the Start flag opens the Start menu below it (start_menu.h).
//
// While the foreground window has a title ok button, the bar shows "ok" in the clock's place and
// hides the clock; a tap on it presses that window's ok button. The volume icon opens the volume
// popup (volume_popup.h); a second tap on the icon closes it again.
#include "device/shell/taskbar.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/programs/media.h"
#include "device/programs/program_support.h"
#include "device/programs/programs.h"
#include "device/shell/shell_palette.h"
#include "device/shell/start_menu.h"
#include "device/shell/taskbar_layout.h"
#include "device/shell/volume_popup.h"
#include "platform/gdi.h"
#include "platform/host/foreground_watch.h"
#include "platform/host/title_ok.h"
#include "platform/host/tray.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/user.h"

namespace device::shell {

namespace {

using programs::attachState;
using programs::detachState;
using programs::stateOf;

constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchPeriodMs = 1000;
// Posted by the window system when the foreground window or its title changes.
constexpr UINT kForegroundChanged = WM_APP + 1;

/// A tray icon pressed by the stylus, waiting for the stylus to come up.
struct PressedIcon {
    HWND owner = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
};

/// What part of the bar the stylus went down on, other than a tray icon.
enum class PressedPart { None, Start, Volume, Ok };

struct TaskbarState {
    HINSTANCE instance = nullptr;
    HWND overflow = nullptr;
    HWND volumePopup = nullptr;
    std::optional<PressedIcon> pressed;
    PressedPart pressedPart = PressedPart::None;
    HWND lastForeground = nullptr;
    std::u16string lastTitle;
    std::u16string lastClock;
    bool okShown = false;
    RingState ring = RingState::Normal;
};

struct OverflowState {
    std::optional<PressedIcon> pressed;
};

int screenWidth() {
    return GetSystemMetrics(SM_CXSCREEN);
}

POINT pointOf(LPARAM lParam) {
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

std::u16string clockText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char16_t text[6] = {
        static_cast<char16_t>(u'0' + now.wHour / 10),   static_cast<char16_t>(u'0' + now.wHour % 10),   u':',
        static_cast<char16_t>(u'0' + now.wMinute / 10), static_cast<char16_t>(u'0' + now.wMinute % 10), 0};
    return text;
}

/// The title shown for the foreground window: its text, or "Start" on the Today screen.
std::u16string foregroundTitle(HWND foreground) {
    if (!foreground) {
        return u"Start";
    }
    WCHAR className[64] = {};
    GetClassName(foreground, className, 64);
    if (std::u16string_view(className) == kTodayClassName) {
        return u"Start";
    }
    WCHAR title[128] = {};
    int length = GetWindowText(foreground, title, 128);
    return std::u16string(title, static_cast<std::size_t>(std::max(length, 0)));
}

/// Reports a stylus event on a tray icon to its owner; icons without a callback report nothing.
void report(const PressedIcon& icon, UINT mouseMessage) {
    PostMessage(icon.owner, icon.callbackMessage, icon.id, mouseMessage);
}

std::optional<PressedIcon> pressable(const platform::shell::TrayIconView& icon) {
    if ((icon.flags & NIF_MESSAGE) == 0) {
        return std::nullopt;
    }
    return PressedIcon{icon.owner, icon.id, icon.callbackMessage};
}

void drawIcon(HDC dc, const platform::shell::TrayIconView& icon, const RECT& slot, POINT origin) {
    if (icon.picture) {
        DrawIconEx(dc, slot.left - origin.x, slot.top - origin.y, icon.picture, kTrayIconSize, kTrayIconSize,
                   0, nullptr, DI_NORMAL);
    }
}

// The Start flag: four coloured panes.
void drawStartFlag(HDC dc, int x, int y) {
    programs::fillColor(dc, RECT{x, y, x + 7, y + 7}, RGB(232, 48, 32));
    programs::fillColor(dc, RECT{x + 8, y, x + 15, y + 7}, RGB(48, 176, 48));
    programs::fillColor(dc, RECT{x, y + 8, x + 7, y + 15}, RGB(48, 112, 232));
    programs::fillColor(dc, RECT{x + 8, y + 8, x + 15, y + 15}, RGB(248, 200, 32));
}

// The chevron: two small arrowheads pointing down, the popup's direction.
void drawChevron(HDC dc, const RECT& slot) {
    HPEN pen = CreatePen(PS_SOLID, 1, kBarTextColor);
    HGDIOBJ previous = SelectObject(dc, pen);
    int cx = (slot.left + slot.right) / 2;
    for (int row = 0; row < 2; ++row) {
        int y = slot.top + 4 + row * 5;
        MoveToEx(dc, cx - 4, y, nullptr);
        LineTo(dc, cx, y + 4);
        LineTo(dc, cx + 5, y - 1);
    }
    SelectObject(dc, previous);
    DeleteObject(pen);
}

// The title bar's ok button: a light rounded-off box with "ok" in the bar's colour.
void drawOkButton(HDC dc, const RECT& rect) {
    programs::fillColor(dc, RECT{rect.left + 1, rect.top, rect.right - 1, rect.bottom}, kBarTextColor);
    programs::fillColor(dc, RECT{rect.left, rect.top + 1, rect.right, rect.bottom - 1}, kBarTextColor);
    HFONT bold = programs::createFont(12, FW_BOLD);
    programs::drawTextLine(dc, u"ok", rect, bold, kBarColor, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    DeleteObject(bold);
}

void paintTaskbar(HWND window, TaskbarState& state) {
    programs::PaintSession paint(window);
    HDC dc = paint.dc();
    int width = screenWidth();
    const auto& icons = platform::shell::trayIcons();
    TrayLayout layout = layoutTray(width, icons.size());
    programs::fillColor(dc, RECT{0, 0, width, kTaskbarHeight}, kBarColor);

    RECT title = titleRect(width, layout);
    drawStartFlag(dc, 4, kTrayIconTop);
    HFONT bold = programs::createFont(12, FW_BOLD);
    programs::drawTextLine(dc, state.lastTitle, RECT{24, 0, title.right, kTaskbarHeight}, bold, kBarTextColor,
                           DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    DeleteObject(bold);

    for (std::size_t i = 0; i < layout.slots.size(); ++i) {
        drawIcon(dc, icons[i], layout.slots[i], POINT{0, 0});
    }
    if (layout.chevron) {
        drawChevron(dc, *layout.chevron);
    }
    RECT volume = volumeRect(width);
    drawVolumeIcon(dc, (volume.left + volume.right) / 2 - kTrayIconSize / 2, kTrayIconTop, state.ring);
    if (state.okShown) {
        drawOkButton(dc, okButtonRect(width));
    } else {
        HFONT normal = programs::createFont(12, FW_NORMAL);
        programs::drawTextLine(dc, state.lastClock, clockRect(width), normal, kBarTextColor,
                               DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        DeleteObject(normal);
    }
}

/// Where the overflow popup stands for the tray's icons now; nothing when every icon fits in the bar.
std::optional<RECT> overflowPlace() {
    int width = screenWidth();
    std::size_t count = platform::shell::trayIcons().size();
    TrayLayout layout = layoutTray(width, count);
    if (!layout.chevron) {
        return std::nullopt;
    }
    return overflowPopupRect(width, count - layout.slots.size());
}

// The overflow popup follows the tray: it is resized when icons come and go, and closed when
// every icon fits in the bar again.
void syncOverflow(TaskbarState& state) {
    if (!state.overflow) {
        return;
    }
    if (!IsWindow(state.overflow)) {
        state.overflow = nullptr;
        return;
    }
    std::optional<RECT> place = overflowPlace();
    if (!place) {
        DestroyWindow(state.overflow);
        state.overflow = nullptr;
        return;
    }
    const RECT& wanted = *place;
    RECT now{};
    GetWindowRect(state.overflow, &now);
    if (now.left != wanted.left || now.top != wanted.top || now.right != wanted.right ||
        now.bottom != wanted.bottom) {
        MoveWindow(state.overflow, wanted.left, wanted.top, wanted.right - wanted.left,
                   wanted.bottom - wanted.top, TRUE);
    }
    InvalidateRect(state.overflow, nullptr, TRUE);
}

void toggleOverflow(HWND taskbar, TaskbarState& state) {
    if (state.overflow && IsWindow(state.overflow)) {
        DestroyWindow(state.overflow);
        state.overflow = nullptr;
        return;
    }
    std::optional<RECT> place = overflowPlace();
    if (!place) {
        return;
    }
    const RECT& rect = *place;
    state.overflow = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kOverflowClassName, nullptr,
                                    WS_POPUP | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                                    rect.bottom - rect.top, taskbar, nullptr, nullptr, nullptr);
}

bool popupOpen(TaskbarState& state) {
    if (state.volumePopup && !IsWindow(state.volumePopup)) {
        state.volumePopup = nullptr;
    }
    return state.volumePopup != nullptr;
}

void closeVolumePopup(TaskbarState& state) {
    if (popupOpen(state)) {
        DestroyWindow(state.volumePopup);
    }
    state.volumePopup = nullptr;
}

void watch(HWND window, TaskbarState& state) {
    HWND foreground = GetForegroundWindow();
    if (foreground && GetWindow(foreground, GW_OWNER) == window) {
        // The bar's own popups do not replace what the bar shows about the window in front.
        foreground = state.lastForeground;
    }
    std::u16string title = foregroundTitle(foreground);
    std::u16string clock = clockText();
    bool okShown = platform::shell::hasTitleOkButton(foreground);
    RingState ring = currentRingState();
    bool changed = foreground != state.lastForeground || title != state.lastTitle ||
                   clock != state.lastClock || okShown != state.okShown || ring != state.ring;
    if (foreground != state.lastForeground && state.overflow) {
        // Another window came forward: the popup was left open, put it away.
        DestroyWindow(state.overflow);
        state.overflow = nullptr;
    }
    state.lastForeground = foreground;
    state.lastTitle = std::move(title);
    state.lastClock = std::move(clock);
    state.okShown = okShown;
    state.ring = ring;
    if (changed || platform::shell::trayHasDeadOwners()) {
        InvalidateRect(window, nullptr, TRUE);
    }
}

// The Start flag's place, left of the title.
constexpr RECT kStartFlagRect{0, 0, 24, kTaskbarHeight};

void stylusDown(HWND window, TaskbarState& state, POINT point) {
    const int width = screenWidth();
    state.pressedPart = PressedPart::None;
    if (contains(kStartFlagRect, point)) {
        state.pressedPart = PressedPart::Start;
        SetCapture(window);
        return;
    }
    if (contains(volumeRect(width), point)) {
        state.pressedPart = PressedPart::Volume;
        SetCapture(window);
        return;
    }
    if (contains(okButtonRect(width), point) && platform::shell::hasTitleOkButton(GetForegroundWindow())) {
        state.pressedPart = PressedPart::Ok;
        SetCapture(window);
        return;
    }
    const auto& icons = platform::shell::trayIcons();
    TrayLayout layout = layoutTray(width, icons.size());
    if (layout.chevron && contains(*layout.chevron, point)) {
        toggleOverflow(window, state);
        return;
    }
    for (std::size_t i = 0; i < layout.slots.size(); ++i) {
        if (contains(layout.slots[i], point)) {
            state.pressed = pressable(icons[i]);
            if (state.pressed) {
                report(*state.pressed, WM_LBUTTONDOWN);
                SetCapture(window);
            }
            return;
        }
    }
}

// A tap is the stylus going down and coming up on the same part of the bar.
void stylusUp(HWND window, TaskbarState& state, POINT point) {
    const int width = screenWidth();
    PressedPart part = state.pressedPart;
    state.pressedPart = PressedPart::None;
    if (part != PressedPart::None) {
        ReleaseCapture();
    }
    if (part == PressedPart::Start && contains(kStartFlagRect, point)) {
        openStartMenu(window);
        return;
    }
    if (part == PressedPart::Volume && contains(volumeRect(width), point)) {
        if (popupOpen(state)) {
            closeVolumePopup(state);
        } else {
            state.volumePopup = openVolumePopup(window, state.instance);
        }
        return;
    }
    if (part == PressedPart::Ok && contains(okButtonRect(width), point)) {
        HWND foreground = GetForegroundWindow();
        if (platform::shell::hasTitleOkButton(foreground)) {
            platform::shell::pressTitleOkButton(foreground);
        }
        return;
    }
    if (state.pressed) {
        PressedIcon pressed = *state.pressed;
        state.pressed.reset();
        ReleaseCapture();
        report(pressed, WM_LBUTTONUP);
    }
}

LRESULT taskbarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TaskbarState* state = stateOf<TaskbarState>(window);
    switch (message) {
    case WM_CREATE: {
        auto created = std::make_unique<TaskbarState>();
        created->instance = reinterpret_cast<const CREATESTRUCT*>(lParam)->hInstance;
        created->lastForeground = GetForegroundWindow();
        created->lastTitle = foregroundTitle(created->lastForeground);
        created->lastClock = clockText();
        created->okShown = platform::shell::hasTitleOkButton(created->lastForeground);
        created->ring = currentRingState();
        attachState(window, std::move(created));
        SetTimer(window, kWatchTimer, kWatchPeriodMs, nullptr);
        platform::shell::watchForeground(window, kForegroundChanged);
        return 0;
    }
    case WM_TIMER:
        if (state && wParam == kWatchTimer) {
            watch(window, *state);
        }
        return 0;
    case kForegroundChanged:
        if (state) {
            watch(window, *state);
        }
        return 0;
    case WM_PAINT:
        if (state) {
            syncOverflow(*state);
            paintTaskbar(window, *state);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        if (state) {
            stylusDown(window, *state, pointOf(lParam));
        }
        return 0;
    case WM_LBUTTONUP:
        if (state) {
            stylusUp(window, *state, pointOf(lParam));
        }
        return 0;
    case WM_SETTINGCHANGE:
        // The screen may have turned: the bar spans its new width.
        // Or the sound settings changed: the volume icon shows the ringer's state now.
        MoveWindow(window, 0, 0, screenWidth(), kTaskbarHeight, TRUE);
        if (state) {
            syncOverflow(*state);
            state->ring = currentRingState();
            if (popupOpen(*state)) {
                RECT place = volumePopupRect(screenWidth());
                MoveWindow(state->volumePopup, place.left, place.top, place.right - place.left,
                           place.bottom - place.top, TRUE);
            }
        }
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_DESTROY:
        KillTimer(window, kWatchTimer);
        if (state && state->overflow && IsWindow(state->overflow)) {
            DestroyWindow(state->overflow);
        }
        if (state) {
            closeVolumePopup(*state);
        }
        detachState<TaskbarState>(window);
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void paintOverflow(HWND window) {
    programs::PaintSession paint(window);
    HDC dc = paint.dc();
    RECT client = paint.client();
    programs::fillColor(dc, client, kPopupEdgeColor);
    programs::fillColor(dc, RECT{1, 1, client.right - 1, client.bottom - 1}, kPopupColor);
    RECT frame{};
    GetWindowRect(window, &frame);
    int width = screenWidth();
    const auto& icons = platform::shell::trayIcons();
    TrayLayout layout = layoutTray(width, icons.size());
    std::size_t shown = layout.slots.size();
    std::size_t count = icons.size() > shown ? icons.size() - shown : 0;
    for (std::size_t k = 0; k < count; ++k) {
        drawIcon(dc, icons[shown + k], overflowSlot(width, count, k), POINT{frame.left, frame.top});
    }
}

LRESULT overflowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    OverflowState* state = stateOf<OverflowState>(window);
    switch (message) {
    case WM_CREATE:
        attachState(window, std::make_unique<OverflowState>());
        return 0;
    case WM_PAINT:
        paintOverflow(window);
        return 0;
    case WM_LBUTTONDOWN: {
        if (!state) {
            return 0;
        }
        POINT point = pointOf(lParam);
        ClientToScreen(window, &point);
        int width = screenWidth();
        const auto& icons = platform::shell::trayIcons();
        std::size_t shown = layoutTray(width, icons.size()).slots.size();
        std::size_t count = icons.size() > shown ? icons.size() - shown : 0;
        for (std::size_t k = 0; k < count; ++k) {
            if (contains(overflowSlot(width, count, k), point)) {
                state->pressed = pressable(icons[shown + k]);
                if (state->pressed) {
                    report(*state->pressed, WM_LBUTTONDOWN);
                    SetCapture(window);
                }
                break;
            }
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (state && state->pressed) {
            PressedIcon pressed = *state->pressed;
            state->pressed.reset();
            ReleaseCapture();
            report(pressed, WM_LBUTTONUP);
            // The popup has done its job once an icon was tapped.
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        detachState<OverflowState>(window);
        return 0;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

} // namespace

int taskbarMain(HINSTANCE instance, LPCWSTR) {
    if (FindWindow(kTaskbarClassName, nullptr)) {
        return 0;
    }
    if (!programs::registerProgramClass(instance, kTaskbarClassName, taskbarProcedure, nullptr) ||
        !programs::registerProgramClass(instance, kOverflowClassName, overflowProcedure, nullptr) ||
        !registerVolumePopupClasses(instance)) {
        return 1;
    }
    HWND bar =
        CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTaskbarClassName, nullptr, WS_POPUP | WS_VISIBLE, 0,
                       0, screenWidth(), kTaskbarHeight, nullptr, nullptr, instance, nullptr);
    if (!bar) {
        return 1;
    }
    UpdateWindow(bar);
    return programs::runMessageLoop();
}

} // namespace device::shell
