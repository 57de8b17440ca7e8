// The system's dialog, button and static classes, modal loops and message boxes.
#include <algorithm>

#include "kernel/kernel.h"
#include "platform/gdi.h"
#include "platform/host/utf.h"
#include "platform/resources.h"
#include "user/activation.h"
#include "user/common/common_controls_registry.h"
#include "user/controls/standard_controls.h"
#include "user/dialog_manager.h"
#include "user/modal_loop.h"
#include "user/window_manager.h"

using namespace platform;
using namespace platform::user;

namespace {

/// Messages whose answer is the dialog procedure's return value rather than DWL_MSGRESULT.
bool answersDirectly(UINT message) {
    return message == WM_INITDIALOG || (message >= 0x0132 && message <= WM_CTLCOLORSTATIC);
}

LRESULT dialogClassProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = windowManager().find(handle);
    DialogState* dialog = window ? window->dialog.get() : nullptr;
    if (dialog && dialog->procedure) {
        dialog->messageResult = 0;
        INT_PTR handled = dialog->procedure(handle, message, wParam, lParam);
        if (handled) {
            if (answersDirectly(message)) {
                return handled;
            }
            Window* still = windowManager().find(handle);
            return still && still->dialog ? still->dialog->messageResult : handled;
        }
        if (message == WM_INITDIALOG) {
            // FALSE from WM_INITDIALOG: the procedure has placed the focus itself.
            return 0;
        }
    }
    return defaultDialogProcessing(handle, message, wParam, lParam);
}

INT_PTR messageBoxProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        int id = LOWORD(wParam);
        // Without a cancel button, closing the box is not an answer.
        if (id == IDCANCEL && !GetDlgItem(handle, IDCANCEL)) {
            return TRUE;
        }
        EndDialog(handle, id);
        return TRUE;
    }
    return FALSE;
}

struct ButtonSpec {
    int id;
    const char16_t* text;
};

std::vector<ButtonSpec> buttonsOf(UINT type) {
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO:
        return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}};
    default:
        return {{IDOK, u"OK"}};
    }
}

} // namespace

namespace platform::user {

void registerSystemClasses(WindowManager& manager) {
    auto add = [&](const char16_t* name, WNDPROC procedure, bool whiteBackground) {
        if (manager.findClass(name, 0)) {
            return;
        }
        manager.registerSystemClass(
            name, procedure, 0, whiteBackground ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)) : nullptr);
    };
    add(u"Dialog", dialogClassProcedure, true);
    registerStandardControls(manager);
    registerCommonControls(manager);
}

INT_PTR runModalLoop(HWND dialog, HWND owner) {
    WindowManager& manager = windowManager();
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        EnableWindow(owner, FALSE);
    }
    Window* started = manager.find(dialog);
    if (started && started->dialog && !started->dialog->ended) {
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        // The dialog's own windows (its menu bar) come along to the front with it.
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(dialog) | 1));
    }
    INT_PTR result = 0;
    MSG message;
    for (;;) {
        Window* window = manager.find(dialog);
        if (!window || !window->dialog) {
            break;
        }
        if (window->dialog->ended) {
            result = window->dialog->result;
            break;
        }
        if (!getModalMessage(message)) {
            break;
        }
        if (!IsDialogMessage(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    if (ownerWasEnabled && manager.find(owner)) {
        EnableWindow(owner, TRUE);
    }
    if (manager.find(dialog)) {
        DestroyWindow(dialog);
    }
    if (owner && manager.find(owner) && manager.foreground() == nullptr) {
        SetForegroundWindow(owner);
    }
    return result;
}

} // namespace platform::user

BOOL EndDialog(HWND handle, INT_PTR result) {
    Window* window = windowManager().find(handle);
    if (!window || !window->dialog) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // An edit still open in the dialog (a list view's label, a combo box's text) ends as it would
    // if the user moved the focus: the focus goes to the dialog itself, so the control that had it
    // gets WM_KILLFOCUS and tells the dialog its result while the dialog still stands.
    if (!window->dialog->ended) {
        HWND focus = GetFocus();
        if (focus && focus != handle && windowManager().isAncestor(handle, focus)) {
            SetFocus(handle);
        }
        window = windowManager().find(handle);
        if (!window || !window->dialog) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    window->dialog->ended = true;
    window->dialog->result = result;
    // Wake the modal loop even when nothing else is queued.
    PostMessage(handle, WM_NULL, 0, 0);
    return TRUE;
}

int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    if (!kernel::Scheduler::current()) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return 0;
    }
    WindowManager& manager = windowManager();
    HWND ownerTop = owner ? manager.topLevelOf(owner) : nullptr;
    std::u16string title = caption ? std::u16string(view(caption)) : std::u16string(u"Error");
    std::u16string body(view(text));

    int width = manager.screenWidth() - 20;
    int height = 110;
    int x = 10;
    int y = (manager.screenHeight() - height) / 2;
    DWORD exStyle = WS_EX_DLGMODALFRAME | ((type & MB_TOPMOST) ? WS_EX_TOPMOST : 0);
    HWND box = CreateWindowEx(exStyle, u"Dialog", title.c_str(), WS_POPUP | WS_CAPTION | WS_BORDER, x, y,
                              width, height, ownerTop, nullptr, nullptr, nullptr);
    if (!box) {
        return 0;
    }
    manager.find(box)->dialog->procedure = messageBoxProcedure;
    CreateWindowEx(0, u"STATIC", body.c_str(), WS_CHILD | WS_VISIBLE, 8, 8, width - 16, height - 48, box,
                   reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(0xFFFF)), nullptr, nullptr);
    std::vector<ButtonSpec> buttons = buttonsOf(type);
    const int buttonWidth = 60;
    const int gap = 6;
    int total = static_cast<int>(buttons.size()) * buttonWidth + static_cast<int>(buttons.size() - 1) * gap;
    int left = (width - total) / 2;
    std::size_t defaultIndex = (type & MB_DEFBUTTON2) ? 1 : 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        DWORD kind = i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        CreateWindowEx(0, u"BUTTON", buttons[i].text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, left,
                       height - 32, buttonWidth, 24, box,
                       reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(buttons[i].id)), nullptr, nullptr);
        left += buttonWidth + gap;
    }
    if (HWND first = GetDlgItem(box, buttons[std::min(defaultIndex, buttons.size() - 1)].id)) {
        focusDialogControl(box, first);
    }
    kernel::runningKernel().events().add("messagebox " + platform::quoted(toUtf8(title)) + " " +
                                         platform::quoted(toUtf8(body)));
    return static_cast<int>(runModalLoop(box, ownerTop));
}

int DialogBoxParam(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC dialogProc,
                   LPARAM initParam) {
    if (!kernel::Scheduler::current() || !dialogProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto dialogTemplate = loadDialogTemplate(instance, templateName);
    if (!dialogTemplate) {
        return -1;
    }
    WindowManager& manager = windowManager();
    if (owner && !manager.find(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    HWND ownerTop = owner ? manager.topLevelOf(owner) : nullptr;
    // A modal dialog is a top-level window even when its template says child.
    dialogTemplate->style &= ~static_cast<DWORD>(WS_CHILD);
    dialogTemplate->style |= WS_POPUP;
    HWND dialog = createDialogFromTemplate(instance, *dialogTemplate, ownerTop, dialogProc, initParam, false);
    if (!dialog) {
        return -1;
    }
    return static_cast<int>(runModalLoop(dialog, ownerTop));
}

HWND CreateDialogParam(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC dialogProc,
                       LPARAM initParam) {
    if (!kernel::Scheduler::current() || !dialogProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto dialogTemplate = loadDialogTemplate(instance, templateName);
    if (!dialogTemplate) {
        return nullptr;
    }
    return createDialogFromTemplate(instance, *dialogTemplate, owner, dialogProc, initParam, true);
}
