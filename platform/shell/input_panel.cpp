/*
 * Runs the on-screen keyboard as a topmost popup window served by its own kernel thread. Its state
 * is one InputPanel attached to the running kernel. setInputPanel changes the up flag, then posts
 * to the window or starts the thread, and syncWindow makes the window follow the flag. A stylus
 * press is remembered on the way down and goes through the layout to the focus window on the way
 * up. inputPanelView works from the same layout and rectangle, so it needs no window.
 */
#include "shell/input_panel.h"

#include <memory>
#include <optional>

#include "kernel/kernel.h"
#include "platform/gdi.h"
#include "platform/host/input_panel.h"
#include "platform/host/rect.h"
#include "shell/keyboard_layout.h"
#include "shell/pocketpc_dialogs.h"
#include "user/input.h"
#include "user/paint_scope.h"
#include "user/window_manager.h"

using namespace platform;
using namespace platform::user;

namespace {

// Posted to the panel window when its state changed: it shows, hides or moves itself.
constexpr UINT kSyncMessage = WM_USER + 1;

constexpr COLORREF kPanelColor = RGB(206, 206, 206);
constexpr COLORREF kKeyColor = RGB(255, 255, 255);
constexpr COLORREF kKeyTextColor = RGB(0, 0, 0);
constexpr COLORREF kPressedColor = RGB(0, 0, 0);
constexpr COLORREF kPressedTextColor = RGB(255, 255, 255);

// The input panel of the booted machine; every boot starts with it down.
struct InputPanel {
    // The wanted state. The window catches up in syncWindow, so this can be true before any window
    // exists.
    bool up = false;
    bool locked = false;
    // True from the request for a thread until its window is destroyed, which covers the time when
    // window is still null.
    bool threadStarted = false;
    HWND window = nullptr;
    std::shared_ptr<kernel::Process> process;
    shell::KeyboardLayout layout;
    std::optional<RECT> pressedKey; // the key under the stylus, in client coordinates
};

// The factory supplies a fresh panel when the kernel has none attached. Keeping it there, not in a
// static, ties the state to the booted machine.
InputPanel& currentPanel() {
    return kernel::runningKernel().attachment<InputPanel>([] { return std::make_unique<InputPanel>(); });
}

// A client rectangle starts at 0,0, so its right edge is the width.
int clientWidth(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client.right;
}

int clientHeight(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client.bottom;
}

// Brings the window in line with the up flag and the present screen size. Going down also forgets
// a held key and gives up the capture, or the hidden window would go on taking stylus input.
// SWP_NOACTIVATE leaves the focus with the window being typed into.
void syncWindow(HWND window) {
    InputPanel& panel = currentPanel();
    RECT place = shell::inputPanelRect();
    if (!panel.up) {
        panel.pressedKey.reset();
        if (GetCapture() == window) {
            ReleaseCapture();
        }
    }
    SetWindowPos(window, HWND_TOPMOST, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOACTIVATE | (panel.up ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    InvalidateRect(window, nullptr, TRUE);
}

// The caller deletes the font. A negative height asks for the character height without internal
// leading, and the zeroed description leaves the copied face name terminated.
HFONT keyFont() {
    LOGFONT description{};
    description.lfHeight = -11;
    description.lfWeight = FW_NORMAL;
    std::u16string_view face = u"Tahoma";
    std::copy(face.begin(), face.end(), description.lfFaceName);
    return CreateFontIndirect(&description);
}

void fillRect(HDC dc, RECT rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void drawKeys(HDC dc, RECT client) {
    InputPanel& panel = currentPanel();
    fillRect(dc, client, kPanelColor);
    HFONT font = keyFont();
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    for (const shell::PlacedKey& key : panel.layout.keys(client.right, client.bottom)) {
        // Keys are laid out anew on every paint, so the held one is recognised by its rectangle.
        // Shift also stays dark for as long as the layout is shifted.
        bool pressed = (panel.pressedKey && sameRect(*panel.pressedKey, key.rect)) ||
                       (key.key.action == shell::KeyAction::Shift && panel.layout.shifted());
        // Each key is inset by one pixel, so the panel's colour shows between keys as their edge.
        RECT face{key.rect.left + 1, key.rect.top + 1, key.rect.right - 1, key.rect.bottom - 1};
        fillRect(dc, face, pressed ? kPressedColor : kKeyColor);
        SetTextColor(dc, pressed ? kPressedTextColor : kKeyTextColor);
        DrawText(dc, key.label.c_str(), static_cast<int>(key.label.size()), &face,
                 DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    // The font must be out of the DC before it is deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

// The keys are drawn off the screen and copied in one piece, so a press never shows half a panel.
void onPaint(HWND window) {
    PaintScope paint(window);
    HDC dc = paint.dc();
    RECT client = paint.client();
    HDC memory = CreateCompatibleDC(dc);
    // Made from the window's DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the colours.
    HBITMAP picture = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ oldPicture = SelectObject(memory, picture);
    drawKeys(memory, client);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while a DC has it selected, so the old one goes back first.
    SelectObject(memory, oldPicture);
    DeleteObject(picture);
    DeleteDC(memory);
}

// The halves are read as signed: under capture the stylus can be left of or above the window, and
// 0xFFFF must mean -1, not 65535.
POINT pointOf(LPARAM lParam) {
    return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

void onStylusDown(HWND window, POINT point) {
    InputPanel& panel = currentPanel();
    std::optional<shell::PlacedKey> key =
        panel.layout.keyAt(point, clientWidth(window), clientHeight(window));
    if (!key) {
        return;
    }
    panel.pressedKey = key->rect;
    // Capture brings the stylus-up here even when it happens outside the window, so the held key
    // is always let go.
    SetCapture(window);
    InvalidateRect(window, nullptr, FALSE);
}

/// Types what a key yields into the focus window, as the keyboard would.
void typeKey(const shell::KeyDefinition& key) {
    switch (key.action) {
    case shell::KeyAction::Character:
        deliverCharacter(key.character);
        break;
    case shell::KeyAction::Backspace:
        deliverKey(VK_BACK);
        break;
    case shell::KeyAction::Enter:
        deliverKey(VK_RETURN);
        break;
    case shell::KeyAction::Space:
        deliverKey(VK_SPACE);
        break;
    // These two send nothing to the focus window.
    case shell::KeyAction::Shift:
    case shell::KeyAction::Page:
        break;
    }
}

/// A key acts when the stylus comes up on the key it went down on; sliding off cancels it.
void onStylusUp(HWND window, POINT point) {
    InputPanel& panel = currentPanel();
    if (GetCapture() == window) {
        ReleaseCapture();
    }
    // Copied before the reset because the comparison below still needs it. The key is let go
    // whether or not it ends up typing.
    std::optional<RECT> pressed = panel.pressedKey;
    panel.pressedKey.reset();
    // This only marks the window; painting waits until the handler has returned, so it also shows
    // a shift state changed by press below.
    InvalidateRect(window, nullptr, FALSE);
    std::optional<shell::PlacedKey> key =
        panel.layout.keyAt(point, clientWidth(window), clientHeight(window));
    // Going down on one key and up on its neighbour gives two different rectangles, so nothing is
    // typed.
    if (!pressed || !key || !sameRect(*pressed, key->rect)) {
        return;
    }
    // press may return nothing, and then there is no input to deliver.
    if (std::optional<shell::KeyDefinition> typed = panel.layout.press(key->key)) {
        typeKey(*typed);
    }
}

LRESULT inputPanelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        onPaint(window);
        return 0;
    // Reports the background as erased: onPaint covers the whole client area, and erasing first
    // would flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        onStylusDown(window, pointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        onStylusUp(window, pointOf(lParam));
        return 0;
    case kSyncMessage:
    case WM_SETTINGCHANGE:
        // The state changed, or the screen turned: the panel takes its place anew.
        syncWindow(window);
        return 0;
    case WM_DESTROY: {
        // The thread ends with its window; the next raise starts them again.
        InputPanel& panel = currentPanel();
        panel.window = nullptr;
        panel.threadStarted = false;
        // Makes GetMessage return 0, which ends the loop in inputPanelThread.
        PostQuitMessage(0);
        return 0;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

/// The shell's input panel thread: makes the panel window and serves it.
DWORD inputPanelThread() {
    WindowManager& manager = windowManager();
    // The thread can run again after its window is destroyed, so the class may already be
    // registered.
    if (!manager.findClass(shell::kInputPanelClass, 0) &&
        !manager.registerSystemClass(shell::kInputPanelClass, inputPanelProcedure)) {
        return 1;
    }
    RECT place = shell::inputPanelRect();
    HWND window = CreateWindowEx(WS_EX_NOACTIVATE | WS_EX_TOPMOST, shell::kInputPanelClass, nullptr, WS_POPUP,
                                 place.left, place.top, place.right - place.left, place.bottom - place.top,
                                 nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        return 1;
    }
    // Published before the sync. A setInputPanel call made earlier found no window and posted
    // nothing, but its flag is read by this sync; a later call finds the window and posts.
    currentPanel().window = window;
    syncWindow(window);
    MSG message;
    // The test against 0 also ends the loop on the -1 that GetMessage returns for an error.
    while (GetMessage(&message, nullptr, 0, 0) > 0) {
        DispatchMessage(&message);
    }
    return 0;
}

void startPanelThread(InputPanel& panel) {
    // Set before the thread exists, so that a second raise before the window is made does not
    // start another one.
    panel.threadStarted = true;
    // Process id 0 is the system's; the process is listed nowhere.
    panel.process = std::make_shared<kernel::Process>(0, u"inputpanel", u"");
    kernel::runningKernel().createThread(panel.process, inputPanelThread);
}

} // namespace

namespace platform::shell {

bool inputPanelUp() {
    return currentPanel().up;
}

bool inputPanelLocked() {
    return currentPanel().locked;
}

void setInputPanelLocked(bool locked) {
    currentPanel().locked = locked;
}

// Worked out from the current screen size on each call, so a turned screen is followed. The panel
// spans the full width and its bottom edge meets the top of the menu bar.
RECT inputPanelRect() {
    WindowManager& manager = windowManager();
    int bottom = manager.screenHeight() - kMenuBarHeight;
    return RECT{0, bottom - kInputPanelHeight, manager.screenWidth(), bottom};
}

// Asking for the state it already has does nothing: no event is recorded and no window is told.
void setInputPanel(bool up) {
    InputPanel& panel = currentPanel();
    if (panel.up == up) {
        return;
    }
    panel.up = up;
    kernel::runningKernel().events().add(up ? "sip up" : "sip down");
    if (panel.window) {
        // Posted, so that the window is shown or hidden on its own thread.
        PostMessage(panel.window, kSyncMessage, 0, 0);
    } else if (up && !panel.threadStarted) {
        startPanelThread(panel);
    }
    // Every top-level window hears of the change, without the panel waiting for any of them.
    std::vector<HWND> windows = windowManager().zOrder();
    // The list is the function's own copy, so windows may come and go during the loop. The panel
    // is skipped because it also syncs on WM_SETTINGCHANGE and has its own message.
    for (HWND window : windows) {
        if (window != panel.window) {
            SendNotifyMessage(window, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
        }
    }
}

} // namespace platform::shell

namespace platform::shell {

namespace {

// Gives keys stable names: the bare character, or a fixed word. A Page key goes by its label.
std::u16string nameOf(const PlacedKey& key) {
    switch (key.key.action) {
    case KeyAction::Character:
        return std::u16string(1, key.key.character);
    case KeyAction::Backspace:
        return u"backspace";
    case KeyAction::Enter:
        return u"enter";
    case KeyAction::Space:
        return u"space";
    case KeyAction::Shift:
        return u"shift";
    case KeyAction::Page:
        return key.label;
    }
    return key.label;
}

} // namespace

InputPanelView inputPanelView() {
    InputPanel& panel = currentPanel();
    RECT place = inputPanelRect();
    InputPanelView view{panel.up, panel.locked, place, {}};
    // Keys are laid out from the panel's own corner and then shifted by its place: a key at 0,0 is
    // reported at place.left, place.top. They are listed even while the panel is down.
    for (const PlacedKey& key : panel.layout.keys(place.right - place.left, place.bottom - place.top)) {
        view.keys.push_back(InputPanelKey{nameOf(key), offset(key.rect, place.left, place.top)});
    }
    return view;
}

} // namespace platform::shell
