/*
 * Shows and changes the ringer's state, which is held nowhere but in the ring tone's registry
 * value, so the icon, the popup and other programs share it through there. openVolumePopup nests a
 * worker window and an inner dialog in the popup and puts its own procedures in front of the
 * dialog class's. A button's command reaches innerProcedure, which calls setRingState and then
 * posts a close to the outer popup. The worker class must be registered before the popup is
 * opened, or building the popup fails.
 */
#include "device/shell/volume_popup.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "device/programs/media.h"
#include "device/programs/program_support.h"
#include "device/shell/shell_palette.h"
#include "device/shell/taskbar_layout.h"
#include "platform/host/utf.h"
#include "platform/registry.h"
#include "platform/user.h"

namespace device::shell {

namespace {

using programs::attachState;
using programs::detachState;
using programs::stateOf;

constexpr const char16_t* kRingToneKey = u"ControlPanel\\Sounds\\RingTone0";
constexpr const char16_t* kSoundValue = u"Sound";
constexpr const char16_t* kVibrateMarker = u"*vibrate*";
constexpr const char16_t* kNoneMarker = u"*none*";
// Where the popup keeps the ring tone that a marker replaced, so that On can ring with it again.
constexpr const char16_t* kShellVolumeKey = u"Software\\Shell\\Volume";
constexpr const char16_t* kSavedToneValue = u"RingTone";

// A popup hidden by another program that operates it gets this long to send its command before
// the popup closes by itself.
constexpr UINT_PTR kHiddenCloseTimer = 1;
constexpr UINT kHiddenCloseMs = 2000;

constexpr COLORREF kSpeakerColor = kBarTextColor;
constexpr COLORREF kVibrateColor = RGB(255, 220, 0);
constexpr COLORREF kOffColor = RGB(255, 0, 0);

// Three buttons start at 4, 30 and 56 and the last ends at 78, so with the bottom padding they
// need 82 pixels inside the edge. The popup's own size comes from volumePopupRect and does not
// follow these numbers.
constexpr int kButtonHeight = 22;
constexpr int kButtonGap = 4;
constexpr int kPadding = 4;

struct PopupState {
    WNDPROC base = nullptr;
};

// The inner dialog's parent is the worker, so the outer popup it has to close is remembered here.
struct InnerState {
    WNDPROC base = nullptr;
    HWND popup = nullptr;
};

// A missing key, a missing value, another type and a text that is too long all come back as an
// empty string. Callers treat that as no setting.
std::u16string readString(HKEY root, const char16_t* path, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    WCHAR buffer[261] = {};
    // The last unit is held back from the query and stays zero, which ends a value stored without
    // a terminator.
    DWORD size = sizeof(buffer) - sizeof(WCHAR);
    DWORD type = 0;
    LONG status = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) {
        return {};
    }
    return std::u16string(buffer);
}

// Creates the key when it is not there yet, so the first saved ring tone needs no preparation.
bool writeString(HKEY root, const char16_t* path, const char16_t* name, std::u16string_view text) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
        ERROR_SUCCESS) {
        return false;
    }
    // A view need not end in a zero, but the stored value must, so the text is copied into a
    // string first. The size written counts that zero: "*none*" is 7 units, 14 bytes.
    std::u16string value(text);
    LONG status = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool isMarker(std::u16string_view sound) {
    return platform::equalsIgnoreCase(sound, kVibrateMarker) ||
           platform::equalsIgnoreCase(sound, kNoneMarker);
}

void fillColumn(HDC dc, int x, int top, int bottom, COLORREF color) {
    programs::fillColor(dc, RECT{x, top, x + 1, bottom}, color);
}

// For a child window the menu parameter carries the control's id, which comes back in the low word
// of WM_COMMAND.
HWND createChild(LPCWSTR className, LPCWSTR text, DWORD style, const RECT& rect, HWND parent, int id,
                 HINSTANCE instance) {
    return CreateWindowEx(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, parent,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance, nullptr);
}

// With an edge, the whole client area takes the edge colour and all but its outermost pixel is
// then painted over, leaving a frame one pixel wide. The worker is placed just inside that frame
// so that it does not cover it.
void paintPanel(HWND window, bool edge) {
    programs::PaintSession paint(window);
    HDC dc = paint.dc();
    RECT client = paint.client();
    if (edge) {
        programs::fillColor(dc, client, kPopupEdgeColor);
        client = RECT{1, 1, client.right - 1, client.bottom - 1};
    }
    programs::fillColor(dc, client, kPopupColor);
}

// The outer popup: the system dialog class with this procedure in front of the class's own.
LRESULT popupProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PopupState* state = stateOf<PopupState>(window);
    // Copied out of the state before any message is handled, because WM_DESTROY still needs it
    // after the state is detached.
    WNDPROC base = state ? state->base : DefWindowProc;
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            // Closed once the stylus went elsewhere. A hidden popup is being operated by a program
            // that hid it and is about to send its command, so it waits a moment for that.
            if (IsWindowVisible(window)) {
                // Posted, so that the window is not destroyed in the middle of the activation
                // change that is being reported.
                PostMessage(window, WM_CLOSE, 0, 0);
            } else {
                // Setting the same timer id again restarts the wait instead of adding a second
                // timer.
                SetTimer(window, kHiddenCloseTimer, kHiddenCloseMs, nullptr);
            }
        }
        return 0;
    case WM_TIMER:
        if (wParam == kHiddenCloseTimer) {
            DestroyWindow(window);
        }
        return 0;
    case WM_CLOSE:
        // Destroyed right here, without asking the dialog class's procedure. The worker, the inner
        // dialog and the buttons go with it.
        DestroyWindow(window);
        return 0;
    case WM_PAINT:
        paintPanel(window, true);
        return 0;
    case WM_DESTROY: {
        KillTimer(window, kHiddenCloseTimer);
        auto record = detachState<PopupState>(window);
        // With the state gone, the class's procedure is put back, so messages that follow
        // WM_DESTROY go straight to it and not through this one.
        SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(base));
        return CallWindowProc(base, window, message, wParam, lParam);
    }
    default:
        break;
    }
    return CallWindowProc(base, window, message, wParam, lParam);
}

LRESULT workerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paintPanel(window, false);
        return 0;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The inner dialog: its buttons' commands, and the same commands sent by other programs.
LRESULT innerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    InnerState* state = stateOf<InnerState>(window);
    WNDPROC base = state ? state->base : DefWindowProc;
    switch (message) {
    case WM_COMMAND: {
        // Stays empty for an id that is none of the three, and such a command goes on to the
        // dialog class.
        std::optional<RingState> wanted;
        // Only the id is looked at. The notification code and the control handle are ignored, so a
        // command sent by a program works like a click.
        switch (LOWORD(wParam)) {
        case kVolumeOnId:
            wanted = RingState::Normal;
            break;
        case kVolumeVibrateId:
            wanted = RingState::Vibrate;
            break;
        case kVolumeOffId:
            wanted = RingState::Off;
            break;
        default:
            break;
        }
        if (!wanted) {
            break;
        }
        // Runs to its end before the answer is given, so a program that sent the command finds the
        // new setting in place when its call returns.
        setRingState(*wanted);
        // Closed after the caller has its answer, so that a program sending the command still
        // finds the popup for the whole of its call.
        if (state && state->popup) {
            PostMessage(state->popup, WM_CLOSE, 0, 0);
        }
        return 0;
    }
    case WM_PAINT:
        paintPanel(window, false);
        return 0;
    case WM_DESTROY: {
        auto record = detachState<InnerState>(window);
        SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(base));
        return CallWindowProc(base, window, message, wParam, lParam);
    }
    default:
        break;
    }
    return CallWindowProc(base, window, message, wParam, lParam);
}

} // namespace

// Reads the registry on each call and keeps no copy, so a change made by another program shows at
// the next call.
RingState currentRingState() {
    std::u16string sound = readString(HKEY_CURRENT_USER, kRingToneKey, kSoundValue);
    if (platform::equalsIgnoreCase(sound, kVibrateMarker)) {
        return RingState::Vibrate;
    }
    if (platform::equalsIgnoreCase(sound, kNoneMarker)) {
        return RingState::Off;
    }
    return RingState::Normal;
}

// The broadcast at the end goes out even when nothing had to be written. It is sent and not
// posted, so this call waits for the top-level windows to handle it.
void setRingState(RingState state) {
    std::u16string sound = readString(HKEY_CURRENT_USER, kRingToneKey, kSoundValue);
    if (state == RingState::Normal) {
        // Without a marker the phone already rings with a real tone, which is left as it is.
        if (isMarker(sound)) {
            std::u16string saved = readString(HKEY_CURRENT_USER, kShellVolumeKey, kSavedToneValue);
            // With no tone saved, the factory one stands in, so that the marker never stays
            // behind.
            writeString(HKEY_CURRENT_USER, kRingToneKey, kSoundValue,
                        saved.empty() ? std::u16string_view(programs::kFactoryRingTone) : saved);
        }
    } else {
        // A marker is never saved as the tone. From "a.wav", Vibrate saves "a.wav", Off then finds
        // a marker and leaves the saved tone alone, and On brings "a.wav" back.
        if (!sound.empty() && !isMarker(sound)) {
            writeString(HKEY_CURRENT_USER, kShellVolumeKey, kSavedToneValue, sound);
        }
        writeString(HKEY_CURRENT_USER, kRingToneKey, kSoundValue,
                    state == RingState::Vibrate ? kVibrateMarker : kNoneMarker);
    }
    // Everyone who shows or follows the sound settings (the taskbar's icon among them) reads them
    // again.
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, 0);
}

// Paints only the picture's own pixels. The caller must clear the background before drawing
// another state, or the old waves or cross would show through.
void drawVolumeIcon(HDC dc, int x, int y, RingState state) {
    // The loudspeaker: a small box and its cone opening to the right.
    programs::fillColor(dc, RECT{x + 1, y + 6, x + 4, y + 10}, kSpeakerColor);
    // Each column is one pixel taller at both ends than the one before: 6 rows at c = 4, from y +
    // 5 to y + 10, and 12 rows at c = 7, from y + 2 to y + 13.
    for (int c = 4; c < 8; ++c) {
        fillColumn(dc, x + c, y + 6 - (c - 3), y + 10 + (c - 3), kSpeakerColor);
    }
    switch (state) {
    case RingState::Normal:
        // Two sound waves.
        fillColumn(dc, x + 10, y + 5, y + 11, kSpeakerColor);
        fillColumn(dc, x + 13, y + 3, y + 13, kSpeakerColor);
        break;
    case RingState::Vibrate:
        // Two zigzags, the handset shaking.
        for (int row = 3; row < 13; ++row) {
            // Even rows sit one pixel to the left of odd ones, which makes the zigzag.
            SetPixel(dc, x + (row % 2 == 0 ? 10 : 11), y + row, kVibrateColor);
            SetPixel(dc, x + (row % 2 == 0 ? 13 : 14), y + row, kVibrateColor);
        }
        break;
    case RingState::Off:
        // A cross where the waves would be.
        for (int i = 0; i < 7; ++i) {
            // Two strokes, each two pixels wide, move one pixel towards each other per row and
            // cross between i = 2 and i = 3.
            programs::fillColor(dc, RECT{x + 9 + i, y + 4 + i, x + 11 + i, y + 5 + i}, kOffColor);
            programs::fillColor(dc, RECT{x + 14 - i, y + 4 + i, x + 16 - i, y + 5 + i}, kOffColor);
        }
        break;
    }
}

bool registerVolumePopupClasses(HINSTANCE instance) {
    // Only the worker class is registered here, since the popup and the inner dialog use the
    // system's dialog class.
    return programs::registerProgramClass(instance, kWorkerClassName, workerProcedure, nullptr);
}

HWND openVolumePopup(HWND taskbar, HINSTANCE instance) {
    RECT rect = volumePopupRect(GetSystemMetrics(SM_CXSCREEN));
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    // Created without WS_VISIBLE and shown only at the end, so it first appears with its buttons
    // in place.
    HWND popup = CreateWindowEx(WS_EX_TOPMOST, kDialogClassName, u"Volume", WS_POPUP, rect.left, rect.top,
                                width, height, taskbar, nullptr, instance, nullptr);
    if (!popup) {
        return nullptr;
    }
    auto popupState = std::make_unique<PopupState>();
    // Read before the procedure is replaced, or popupProcedure would end up calling itself. The
    // state is also attached before the switch, because without it messages would go to
    // DefWindowProc and bypass the dialog class.
    popupState->base = reinterpret_cast<WNDPROC>(GetWindowLongPtr(popup, GWL_WNDPROC));
    attachState(popup, std::move(popupState));
    SetWindowLongPtr(popup, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(popupProcedure));

    RECT inside{1, 1, width - 1, height - 1};
    HWND worker = createChild(kWorkerClassName, nullptr, 0, inside, popup, 0, instance);
    // The inner dialog fills the worker and is placed in the worker's coordinates, so it starts at
    // 0, 0. In a popup 80 wide the worker is 78 wide and the buttons run from 4 to 74.
    RECT workerClient{0, 0, inside.right - inside.left, inside.bottom - inside.top};
    HWND inner =
        worker ? createChild(kDialogClassName, nullptr, 0, workerClient, worker, 0, instance) : nullptr;
    if (!inner) {
        // Takes a worker that was already made with it, and popupProcedure detaches the popup's
        // state on the way.
        DestroyWindow(popup);
        return nullptr;
    }
    auto innerState = std::make_unique<InnerState>();
    innerState->base = reinterpret_cast<WNDPROC>(GetWindowLongPtr(inner, GWL_WNDPROC));
    innerState->popup = popup;
    attachState(inner, std::move(innerState));
    SetWindowLongPtr(inner, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(innerProcedure));

    struct ButtonSpec {
        int id;
        const char16_t* text;
    };
    constexpr ButtonSpec kButtons[] = {
        {kVolumeOnId, u"On"}, {kVolumeVibrateId, u"Vibrate"}, {kVolumeOffId, u"Off"}};
    // FIXME: a wave-out volume slider (a trackbar setting waveOutSetVolume) can go below the
    // buttons once the trackbar control is there.
    int top = kPadding;
    for (const ButtonSpec& button : kButtons) {
        RECT place{kPadding, top, workerClient.right - kPadding, top + kButtonHeight};
        // The inner dialog is the parent, so the button's command goes to innerProcedure.
        createChild(u"BUTTON", button.text, BS_PUSHBUTTON, place, inner, button.id, instance);
        top += kButtonHeight + kButtonGap;
    }
    ShowWindow(popup, SW_SHOW);
    // The popup closes when it loses the activation, so it has to be given it first.
    SetForegroundWindow(popup);
    UpdateWindow(popup);
    return popup;
}

} // namespace device::shell
