// The messenger client: its main window of class "MSIM_WNDCLASSNAME", titled "MSN Messenger".
//
// Its Sign In command (204) opens the sign-in dialog, a top-level window of class "Dialog" with the
// same title, whose control 1000 chooses the saved account and whose ok signs in. Signing in works
// only with a saved sign-in (the value "PasswordMSN Messenger Service" of
// HKCU\Software\Microsoft\MessengerService) and a data connection that is up; it takes a moment,
// then the window gets its contact list as a child window and posts itself 1029 (signed in). A
// sign-in that cannot be made, or a dialog cancelled, posts 1030 (signed out). Command 204 while
// signed in signs out: the child goes and 1030 follows. While signed out the window has no child.
#include <memory>
#include <optional>

#include "device/programs/program_support.h"
#include "device/programs/programs.h"
#include "platform/gdi.h"
#include "platform/ras.h"
#include "platform/registry.h"
#include "platform/user.h"

namespace device::programs {

namespace {

constexpr const char16_t* kMessengerClass = u"MSIM_WNDCLASSNAME";
constexpr const char16_t* kContactListClass = u"MSIM_CONTACTLIST";
constexpr const char16_t* kMessengerTitle = u"MSN Messenger";
constexpr const char16_t* kAccountKey = u"Software\\Microsoft\\MessengerService";
constexpr const char16_t* kAccountValue = u"PasswordMSN Messenger Service";

constexpr WORD kSignInCommand = 204;
constexpr int kAccountControlId = 1000;
constexpr UINT kSignedInMessage = 0x0405;
constexpr UINT kSignedOutMessage = 0x0406;
constexpr UINT_PTR kConnectTimer = 1;
constexpr UINT kConnectMs = 1500;

bool hasSavedAccount() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kAccountKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD size = 0;
    bool present = RegQueryValueEx(key, kAccountValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return present;
}

bool dataConnectionUp() {
    RASCONN connections[4] = {};
    connections[0].dwSize = sizeof(RASCONN);
    DWORD size = sizeof(connections);
    DWORD count = 0;
    if (RasEnumConnections(connections, &size, &count) != 0) {
        return false;
    }
    for (DWORD index = 0; index < count; ++index) {
        RASCONNSTATUS status{};
        status.dwSize = sizeof(status);
        if (RasGetConnectStatus(connections[index].hrasconn, &status) == 0 &&
            status.rasconnstate == RASCS_Connected) {
            return true;
        }
    }
    return false;
}

/// The contact list shown while signed in.
class ContactList {
  public:
    explicit ContactList(HWND) {}

    void paint(const PaintSession& paint) const {
        HDC dc = paint.dc();
        fillColor(dc, paint.client(), GetSysColor(COLOR_WINDOW));
        HFONT font = createFont(11, FW_NORMAL);
        drawTextLine(dc, u"Online: no contacts.", RECT{8, 4, paint.client().right - 8, 22}, font,
                     GetSysColor(COLOR_WINDOWTEXT), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DeleteObject(font);
    }

    std::optional<LRESULT> onMessage(HWND, UINT, WPARAM, LPARAM) { return std::nullopt; }
};

/// The sign-in dialog's record: the messenger window it answers to.
struct SignInDialog {
    HWND messenger = nullptr;
    WNDPROC dialogProcedure = nullptr;
    bool accountChosen = true;
};

/// The messenger's main window: signed out, signing in, or signed in with its contact list.
class MessengerWindow {
  public:
    explicit MessengerWindow(HWND window) : m_window(window) {}

    void paint(const PaintSession& paint) const {
        HDC dc = paint.dc();
        const RECT& client = paint.client();
        fillColor(dc, client, GetSysColor(COLOR_WINDOW));
        HFONT font = createFont(11, FW_NORMAL);
        const char16_t* text = m_contacts     ? u"Signed in."
                               : m_connecting ? u"Signing in..."
                                              : u"Not signed in.";
        drawTextLine(dc, text, RECT{8, 8, client.right - 8, 26}, font, GetSysColor(COLOR_WINDOWTEXT),
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DeleteObject(font);
    }

    std::optional<LRESULT> onMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
        switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == kSignInCommand) {
                onSignInCommand();
            }
            return 0;
        case WM_TIMER:
            if (wParam == kConnectTimer) {
                onConnected(window);
            }
            return 0;
        default:
            return std::nullopt;
        }
    }

    /// The dialog's ok: signs in when it can, else reports the messenger signed out.
    void signIn() {
        m_dialog = nullptr;
        if (hasSavedAccount() && dataConnectionUp()) {
            m_connecting = true;
            SetTimer(m_window, kConnectTimer, kConnectMs, nullptr);
        } else {
            PostMessage(m_window, kSignedOutMessage, 0, 0);
        }
        InvalidateRect(m_window, nullptr, TRUE);
    }

    void dialogCancelled() {
        m_dialog = nullptr;
        PostMessage(m_window, kSignedOutMessage, 0, 0);
    }

  private:
    void onSignInCommand();

    void onConnected(HWND window) {
        KillTimer(window, kConnectTimer);
        m_connecting = false;
        // The connection may have gone while the sign-in ran.
        if (!dataConnectionUp()) {
            PostMessage(window, kSignedOutMessage, 0, 0);
            InvalidateRect(window, nullptr, TRUE);
            return;
        }
        RECT client{};
        GetClientRect(window, &client);
        m_contacts = CreateWindowEx(0, kContactListClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 30, client.right,
                                    client.bottom - 30, window, nullptr, nullptr, nullptr);
        PostMessage(window, kSignedInMessage, 0, 0);
        InvalidateRect(window, nullptr, TRUE);
    }

    HWND m_window;
    HWND m_dialog = nullptr;
    HWND m_contacts = nullptr;
    bool m_connecting = false;
};

LRESULT signInDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SignInDialog* state = stateOf<SignInDialog>(window);
    if (!state) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kAccountControlId) {
            state->accountChosen = true;
            return 0;
        }
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            if (auto* messenger = stateOf<MessengerWindow>(state->messenger)) {
                if (LOWORD(wParam) == IDOK && state->accountChosen) {
                    messenger->signIn();
                } else {
                    messenger->dialogCancelled();
                }
            }
            DestroyWindow(window);
            return 0;
        }
        break;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT: {
        PaintSession paint(window);
        fillColor(paint.dc(), paint.client(), GetSysColor(COLOR_WINDOW));
        HFONT font = createFont(11, FW_NORMAL);
        drawTextLine(paint.dc(), u"Sign in with the saved account.", RECT{8, 8, paint.client().right - 8, 26},
                     font, GetSysColor(COLOR_WINDOWTEXT), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DeleteObject(font);
        return 0;
    }
    case WM_DESTROY:
        return endDialogWindowSubclass<SignInDialog>(window, message, wParam, lParam);
    default:
        break;
    }
    return CallWindowProc(state->dialogProcedure, window, message, wParam, lParam);
}

void MessengerWindow::onSignInCommand() {
    if (m_contacts) {
        DestroyWindow(m_contacts);
        m_contacts = nullptr;
        PostMessage(m_window, kSignedOutMessage, 0, 0);
        InvalidateRect(m_window, nullptr, TRUE);
        return;
    }
    if (m_connecting || IsWindow(m_dialog)) {
        return;
    }
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(m_window, GWL_HINSTANCE));
    m_dialog = createWorkAreaWindow(instance, u"Dialog", kMessengerTitle, WS_POPUP | WS_CAPTION | WS_VISIBLE);
    if (!m_dialog) {
        PostMessage(m_window, kSignedOutMessage, 0, 0);
        return;
    }
    auto state = std::make_unique<SignInDialog>();
    state->messenger = m_window;
    subclassDialogWindow(m_dialog, std::move(state), signInDialogProcedure);
    CreateWindowEx(0, u"BUTTON", u"Saved account", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 8, 40, 200, 20,
                   m_dialog, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kAccountControlId)),
                   instance, nullptr);
    SetForegroundWindow(m_dialog);
}

} // namespace

int messengerMain(HINSTANCE instance, LPCWSTR) {
    if (!registerProgramClass(instance, kContactListClass,
                              programProcedure<ContactList, OnDestroy::KeepRunning>, nullptr, nullptr)) {
        return 1;
    }
    return runProgram(instance, {kMessengerClass, kMessengerTitle, programProcedure<MessengerWindow>});
}

} // namespace device::programs
