// The Inbox: text messages kept under HKCU\Software\Microsoft\Inbox\Messages ("Count", and
// "From<N>" and "Text<N>" for each message from 0), its main window of class "Inbox.MainWnd"
// listing them, and the message window that shows one message: a top-level window of the system's
// dialog class with the Inbox's caption, the sender in control 33085 (the contact's name when the
// number is a contact's) and a "Menu" button that opens the message menu (popup 32722, announced
// to the window with WM_INITMENUPOPUP before it shows, so that others may add to it).
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "device/programs/contacts.h"
#include "device/programs/program_support.h"
#include "device/programs/programs.h"
#include "platform/gdi.h"
#include "platform/host/utf.h"
#include "platform/registry.h"
#include "platform/user.h"

namespace device::programs {

namespace {

// Keeps text messages in the registry and shows the newest one. storeTextMessage appends a message
// there, and both the main window's painting and the open request read the newest back through
// newestMessage, so the registry is the one store they share and no message is cached in the
// windows. inboxMain either hands its request to an Inbox already running or creates the main
// window, and an open request reaches InboxWindow as a posted kOpenNewestMessage.
// openMessageWindow then fills the message window on screen or builds one whose procedure is
// replaced by messageProcedure, which relies on a MessageState attached beforehand.
constexpr const char16_t* kInboxClass = u"Inbox.MainWnd";
constexpr const char16_t* kInboxCaption = u"Inbox";
constexpr const char16_t* kMessagesKey = u"Software\\Microsoft\\Inbox\\Messages";
constexpr UINT kOpenNewestMessage = WM_APP + 1;
constexpr int kSenderControlId = 33085;
constexpr int kTextControlId = 33086;
constexpr int kMenuButtonId = 1001;
constexpr int kMessageMenuId = 32722;
constexpr UINT kReplyCommand = 32801;
constexpr UINT kDeleteCommand = 32802;
constexpr int kButtonHeight = 22;

struct TextMessage {
    std::u16string from;
    std::u16string text;
};

/// Creates or opens the messages key, level by level below HKCU\Software.
HKEY openMessages(bool create) {
    HKEY key = nullptr;
    // Reading does not create the key: a missing one gives nullptr, which newestMessage treats as
    // no messages. A handle that is returned belongs to the caller, who must close it.
    if (!create) {
        return RegOpenKeyEx(HKEY_CURRENT_USER, kMessagesKey, 0, KEY_READ, &key) == ERROR_SUCCESS ? key
                                                                                                 : nullptr;
    }
    const char16_t* levels[] = {u"Software\\Microsoft", u"Software\\Microsoft\\Inbox", kMessagesKey};
    for (const char16_t* level : levels) {
        // Every path starts from HKEY_CURRENT_USER, so the parent's handle is not needed for the
        // next level. Closing it here leaves just the last handle open, and none when a level
        // fails.
        if (key != nullptr) {
            RegCloseKey(key);
        }
        DWORD disposition = 0;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, level, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           &disposition) != ERROR_SUCCESS) {
            return nullptr;
        }
    }
    return key;
}

// A missing, unreadable or wrongly typed "Count" reads as 0, so the store then looks empty and the
// next message is written at index 0.
DWORD messageCount(HKEY key) {
    DWORD count = 0;
    DWORD size = sizeof(count);
    DWORD type = 0;
    if (RegQueryValueEx(key, u"Count", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
        return 0;
    }
    return count;
}

// Asks for the size first and then reads the data. A missing value, one that is not REG_SZ, or a
// failed second read gives an empty string, which callers cannot tell from a stored empty text.
std::u16string readText(HKEY key, const std::u16string& name) {
    DWORD size = 0;
    DWORD type = 0;
    if (RegQueryValueEx(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    // The extra unit keeps the buffer terminated even if the stored data is not. "Hi" is stored as
    // 6 bytes, so the buffer gets 6 / 2 + 1 = 4 units and the resize below cuts it back to 2.
    std::u16string text(size / sizeof(WCHAR) + 1, u'\0');
    size = static_cast<DWORD>(text.size() * sizeof(WCHAR));
    if (RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

LONG writeText(HKEY key, const std::u16string& name, std::u16string_view text) {
    // A view need not end in a null, so the text is copied into a string that does. The size
    // written counts that null: "Hi" takes (2 + 1) * 2 = 6 bytes.
    std::u16string value(text);
    return RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
}

std::optional<TextMessage> newestMessage() {
    HKEY key = openMessages(false);
    if (key == nullptr) {
        return std::nullopt;
    }
    DWORD count = messageCount(key);
    std::optional<TextMessage> newest;
    if (count > 0) {
        // Messages are numbered from 0, so a count of 3 makes the newest "From2" and "Text2". The
        // check above keeps count - 1 from wrapping round at 0.
        std::u16string index = platform::fromUtf8(std::to_string(count - 1));
        newest = TextMessage{readText(key, u"From" + index), readText(key, u"Text" + index)};
    }
    RegCloseKey(key);
    return newest;
}

/// How the sender is shown: the contact's name when the number is a contact's.
std::u16string senderShown(const std::u16string& from) {
    std::u16string name = contactNameForNumber(from);
    return name.empty() ? from : name;
}

/// A message window's record: the dialog class's procedure, and the window's menu, which lives as
/// long as the window (what others add to it stays).
struct MessageState {
    // Receives the messages that messageProcedure does not finish itself, and is put back when the
    // window is destroyed.
    WNDPROC dialogProcedure = nullptr;
    HMENU popup = nullptr;
};

void showMessageMenu(HWND window, HMENU popup) {
    // Sent, not posted, so whatever handlers add is in the menu before it is tracked. The low word
    // of lParam carries the menu's id, and FALSE in the high word says it is not the window menu.
    SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(kMessageMenuId, FALSE));
    RECT area = workArea();
    // Bottom alignment makes the menu grow upwards from one button height above the work area's
    // bottom. Without TPM_RETURNCMD the choice comes back to the window as WM_COMMAND.
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_BOTTOMALIGN, area.left + 4, area.bottom - kButtonHeight, 0,
                   window, nullptr);
}

/// Where the message window's controls stand in a client area of that size.
RECT senderPlace(const RECT& client) {
    return RECT{8, 4, client.right - 8, 22};
}
// Leaves a gap of 4 above the button row: in a client area 268 high the text ends at 268 - 22 - 4
// = 242 and the button starts at 246.
RECT textPlace(const RECT& client) {
    return RECT{8, 28, client.right - 8, client.bottom - kButtonHeight - 4};
}
RECT menuButtonPlace(const RECT& client) {
    return RECT{4, client.bottom - kButtonHeight, 64, client.bottom};
}

/// Puts the controls where the client area, as it is now, has them.
void placeMessageControls(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    for (auto [id, place] :
         {std::pair{kSenderControlId, senderPlace(client)}, std::pair{kTextControlId, textPlace(client)},
          std::pair{kMenuButtonId, menuButtonPlace(client)}}) {
        // A control may not exist yet, because the window's procedure is replaced before its
        // children are created; one that is missing is skipped.
        if (HWND control = GetDlgItem(window, id)) {
            MoveWindow(control, place.left, place.top, place.right - place.left, place.bottom - place.top,
                       TRUE);
        }
    }
}

LRESULT messageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The record is looked up for each message; without one there is no dialog procedure to
    // forward to, so the default handling is used.
    MessageState* state = stateOf<MessageState>(window);
    if (!state) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kMenuButtonId) {
            showMessageMenu(window, state->popup);
            return 0;
        }
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == kDeleteCommand) {
            // DestroyWindow runs the WM_DESTROY case before it returns, and that frees the record,
            // so state must not be used after this call.
            DestroyWindow(window);
            return 0;
        }
        if (LOWORD(wParam) == kReplyCommand) {
            return 0;
        }
        break;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    // This case and WM_SIZE break rather than return, so the dialog class's procedure sees these
    // messages too.
    case WM_SETTINGCHANGE:
        followScreenTurn(window);
        break;
    case WM_SIZE:
        placeMessageControls(window);
        break;
    case WM_DESTROY: {
        // Takes ownership of the record, which is freed at the end of this block. The menu is not
        // attached to the window, so it has to be destroyed explicitly.
        std::unique_ptr<MessageState> ended = detachState<MessageState>(window);
        DestroyMenu(ended->popup);
        // Messages that follow WM_DESTROY, such as WM_NCDESTROY, then go straight to the dialog
        // class's procedure.
        SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ended->dialogProcedure));
        return 0;
    }
    default:
        break;
    }
    return CallWindowProc(state->dialogProcedure, window, message, wParam, lParam);
}

// For a child window the menu argument of CreateWindowEx carries the control id, which is what
// GetDlgItem and WM_COMMAND later use.
HWND createChild(HWND parent, LPCWSTR className, LPCWSTR text, DWORD style, RECT place, int id) {
    return CreateWindowEx(0, className, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                          place.right - place.left, place.bottom - place.top, parent,
                          reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)),
                          reinterpret_cast<HINSTANCE>(GetWindowLongPtr(parent, GWL_HINSTANCE)), nullptr);
}

void openMessageWindow(HINSTANCE instance, const TextMessage& shown) {
    std::u16string sender = senderShown(shown.from);
    // One message window at a time: the newest message is shown in the one on screen.
    if (HWND open = FindWindow(u"Dialog", kInboxCaption); open && stateOf<MessageState>(open)) {
        SetDlgItemText(open, kSenderControlId, sender.c_str());
        SetDlgItemText(open, kTextControlId, shown.text.c_str());
        SetForegroundWindow(open);
        return;
    }
    HWND window =
        createWorkAreaWindow(instance, u"Dialog", kInboxCaption, WS_POPUP | WS_CAPTION | WS_VISIBLE);
    if (!window) {
        return;
    }
    auto state = std::make_unique<MessageState>();
    // Must be read before the procedure is replaced below; afterwards it would yield
    // messageProcedure, which would then forward to itself.
    state->dialogProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWL_WNDPROC));
    state->popup = CreatePopupMenu();
    AppendMenu(state->popup, MF_STRING, kReplyCommand, u"Reply");
    AppendMenu(state->popup, MF_STRING, kDeleteCommand, u"Delete");
    // The record goes in before the new procedure, so messageProcedure finds it from its first
    // message. The local pointer is empty after the move.
    attachState(window, std::move(state));
    SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&messageProcedure));
    RECT client{};
    GetClientRect(window, &client);
    createChild(window, u"Static", sender.c_str(), SS_LEFT, senderPlace(client), kSenderControlId);
    createChild(window, u"Static", shown.text.c_str(), SS_LEFT, textPlace(client), kTextControlId);
    createChild(window, u"Button", u"Menu", BS_PUSHBUTTON, menuButtonPlace(client), kMenuButtonId);
    SetForegroundWindow(window);
    UpdateWindow(window);
}

class InboxWindow {
  public:
    explicit InboxWindow(HWND window)
        : m_instance(reinterpret_cast<HINSTANCE>(GetWindowLongPtr(window, GWL_HINSTANCE))) {}

    void paint(const PaintSession& paint) const {
        HDC dc = paint.dc();
        const RECT& client = paint.client();
        fillColor(dc, client, GetSysColor(COLOR_WINDOW));
        HFONT font = createFont(11, FW_NORMAL);
        std::optional<TextMessage> newest = newestMessage();
        std::u16string line = newest ? senderShown(newest->from) + u": " + newest->text : u"No messages.";
        drawTextLine(dc, line, RECT{8, 8, client.right - 8, 26}, font, GetSysColor(COLOR_WINDOWTEXT),
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        // The font is created anew at each paint, so it must be deleted here or every repaint
        // would leak a GDI object.
        DeleteObject(font);
    }

    std::optional<LRESULT> onMessage(HWND window, UINT message, WPARAM, LPARAM) {
        if (message == kOpenNewestMessage) {
            // The main window's line may predate the message just stored, so it is repainted even
            // when there turns out to be nothing to open.
            InvalidateRect(window, nullptr, TRUE);
            if (std::optional<TextMessage> newest = newestMessage()) {
                openMessageWindow(m_instance, *newest);
            }
            return 0;
        }
        return std::nullopt;
    }

  private:
    HINSTANCE m_instance;
};

} // namespace

LONG storeTextMessage(std::u16string_view from, std::u16string_view text) {
    HKEY key = openMessages(true);
    if (key == nullptr) {
        return ERROR_ACCESS_DENIED;
    }
    // The count is also the next free index: with 2 messages stored, this one becomes "From2" and
    // "Text2", and "Count" then goes to 3.
    DWORD count = messageCount(key);
    std::u16string index = platform::fromUtf8(std::to_string(count));
    LONG result = writeText(key, u"From" + index, from);
    if (result == ERROR_SUCCESS) {
        result = writeText(key, u"Text" + index, text);
    }
    // "Count" is written last, so a failure part way leaves the new entry outside the count, and
    // the next message stored overwrites it.
    if (result == ERROR_SUCCESS) {
        ++count;
        result =
            RegSetValueEx(key, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof(count));
    }
    RegCloseKey(key);
    return result;
}

int inboxMain(HINSTANCE instance, LPCWSTR commandLine) {
    // "-open" is looked for anywhere in the command line, and a null command line counts as not
    // having it.
    bool openNewest =
        commandLine != nullptr && platform::view(commandLine).find(u"-open") != std::u16string_view::npos;
    if (HWND running = FindWindow(kInboxClass, nullptr)) {
        if (openNewest) {
            // Posting lets this instance exit at once with 0, while the running one reads the
            // registry and opens the message itself.
            PostMessage(running, kOpenNewestMessage, 0, 0);
        } else {
            SetForegroundWindow(running);
        }
        return 0;
    }
    if (!registerProgramClass(instance, kInboxClass, programProcedure<InboxWindow>, nullptr)) {
        return 1;
    }
    HWND window = createWorkAreaWindow(instance, kInboxClass, kInboxCaption, WS_POPUP | WS_VISIBLE);
    if (!window) {
        return 1;
    }
    SetForegroundWindow(window);
    if (openNewest) {
        // The message waits in the queue until the loop below runs, so it takes the same path as a
        // request from a second instance.
        PostMessage(window, kOpenNewestMessage, 0, 0);
    }
    return runMessageLoop();
}

} // namespace device::programs
