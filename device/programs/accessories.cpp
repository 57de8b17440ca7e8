// The handset's small accessories that the Start Menu's shortcuts start: Add Ringtone, Backlight,
// Button Lock, the Bluetooth settings and the personal information manager with its Contacts,
// Calendar and Tasks windows. Each is one window over the working area with its name; Backlight
// opens its settings as a dialog (class "Dialog") whose level control (12320) records each tap in
// the event log ("backlight tap X Y").
#include <array>
#include <optional>
#include <string>

#include "device/programs/contacts.h"
#include "device/programs/program_support.h"
#include "device/programs/programs.h"
#include "platform/gdi.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"
#include "platform/user.h"

namespace device::programs {

namespace {

constexpr const char16_t* kAccessoryClass = u"HandsetAccessory";
constexpr const char16_t* kBacklightLevelClass = u"BacklightLevel";

/// An accessory's window: its title as a heading and one line of text.
class AccessoryWindow {
  public:
    explicit AccessoryWindow(HWND window) {
        WCHAR title[64] = {};
        GetWindowText(window, title, 64);
        m_title = title;
    }

    void paint(const PaintSession& paint) const {
        HDC dc = paint.dc();
        fillColor(dc, paint.client(), GetSysColor(COLOR_WINDOW));
        HFONT bold = createFont(12, FW_BOLD);
        drawTextLine(dc, m_title, RECT{8, 4, paint.client().right - 8, 22}, bold, RGB(0, 0, 156),
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DeleteObject(bold);
    }

    std::optional<LRESULT> onMessage(HWND, UINT, WPARAM, LPARAM) { return std::nullopt; }

  private:
    std::u16string m_title;
};

/// The backlight dialog's level control: a tap is recorded.
class BacklightLevel {
  public:
    explicit BacklightLevel(HWND) {}

    void paint(const PaintSession& paint) const { fillColor(paint.dc(), paint.client(), RGB(240, 200, 40)); }

    std::optional<LRESULT> onMessage(HWND, UINT message, WPARAM, LPARAM lParam) {
        if (message != WM_LBUTTONUP) {
            return std::nullopt;
        }
        platform::logDeviceEvent("backlight tap " + std::to_string(static_cast<short>(LOWORD(lParam))) + " " +
                                 std::to_string(static_cast<short>(HIWORD(lParam))));
        return 0;
    }
};

/// The backlight dialog closes like a program window: WM_CLOSE (or its title bar's ok) destroys
/// it. The system dialog class's own procedure, kept in the window's user data, does the rest.
LRESULT backlightDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto dialogProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWL_USERDATA));
    if (message == WM_CLOSE ||
        (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))) {
        DestroyWindow(window);
        return 0;
    }
    return dialogProcedure ? CallWindowProc(dialogProcedure, window, message, wParam, lParam)
                           : DefWindowProc(window, message, wParam, lParam);
}

int runAccessory(HINSTANCE instance, const char16_t* className, const char16_t* title) {
    return runProgram(instance, {className, title, programProcedure<AccessoryWindow>});
}

} // namespace

int addRingToneMain(HINSTANCE instance, LPCWSTR) {
    return runAccessory(instance, kAccessoryClass, u"Add Ringtone");
}

int buttonLockMain(HINSTANCE instance, LPCWSTR) {
    return runAccessory(instance, kAccessoryClass, u"Button Lock");
}

int bluetoothSettingsMain(HINSTANCE instance, LPCWSTR) {
    return runAccessory(instance, kAccessoryClass, u"Bluetooth");
}

int outlookMain(HINSTANCE instance, LPCWSTR commandLine) {
    std::u16string_view argument = commandLine ? platform::view(commandLine) : std::u16string_view();
    const char16_t* title = u"Contacts";
    if (platform::equalsIgnoreCase(argument, u"calendar")) {
        title = u"Calendar";
    } else if (platform::equalsIgnoreCase(argument, u"tasks")) {
        title = u"Tasks";
    } else {
        return contactsMain(instance, commandLine);
    }
    // Each of the three windows has a class of its own, named like its title.
    return runAccessory(instance, title, title);
}

int pictureLibraryMain(HINSTANCE, LPCWSTR) {
    return 1;
}

int backlightMain(HINSTANCE instance, LPCWSTR) {
    if (bringExistingForward(u"Dialog", u"Backlight")) {
        return 0;
    }
    if (!registerProgramClass(instance, kBacklightLevelClass,
                              programProcedure<BacklightLevel, OnDestroy::EndProgram>, nullptr)) {
        return 1;
    }
    HWND dialog = createWorkAreaWindow(instance, u"Dialog", u"Backlight", WS_POPUP | WS_CAPTION | WS_VISIBLE);
    if (!dialog) {
        return 1;
    }
    SetWindowLongPtr(dialog, GWL_USERDATA, GetWindowLongPtr(dialog, GWL_WNDPROC));
    SetWindowLongPtr(dialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&backlightDialogProcedure));
    RECT client{};
    GetClientRect(dialog, &client);
    CreateWindowEx(0, kBacklightLevelClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                   dialog, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kBacklightLevelControlId)),
                   instance, nullptr);
    SetForegroundWindow(dialog);
    UpdateWindow(dialog);
    // The level control ends the program when the dialog is closed and takes it along.
    return runMessageLoop();
}

} // namespace device::programs
