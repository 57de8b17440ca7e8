// The system's dialog, button and static classes, modal loops and message boxes.
#include <algorithm>
#include <optional>
#include <utility>

#include "kernel/kernel.h"
#include "platform/gdi.h"
#include "platform/host/message_boxes.h"
#include "platform/host/utf.h"
#include "platform/resources.h"
#include "user/activation.h"
#include "user/common/common_controls_registry.h"
#include "user/controls/standard_controls.h"
#include "user/dialog_manager.h"
#include "user/modal_loop.h"
#include "user/paint_scope.h"
#include "user/window_manager.h"

using namespace platform;
using namespace platform::user;

namespace {

/// Messages whose answer is the dialog procedure's return value rather than DWL_MSGRESULT.
bool answersDirectly(UINT message) {
    // For these messages the return value itself carries the answer, a focus choice or a brush.
    // For the rest a nonzero return only means handled, and the answer lies in messageResult.
    return message == WM_INITDIALOG || (message >= 0x0132 && message <= WM_CTLCOLORSTATIC);
}

// Gives the dialog procedure the first say and falls back to defaultDialogProcessing when there is
// none or it returns 0.
LRESULT dialogProcedureAnswer(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = windowManager().find(handle);
    DialogState* dialog = window ? window->dialog.get() : nullptr;
    if (dialog && dialog->procedure) {
        // Cleared so that an answer left by an earlier message is not returned for this one. A
        // message sent to the same dialog from within the procedure clears it too, so the
        // procedure must set its result after such calls.
        dialog->messageResult = 0;
        INT_PTR handled = dialog->procedure(handle, message, wParam, lParam);
        if (handled) {
            if (answersDirectly(message)) {
                return handled;
            }
            // The procedure may have destroyed the dialog, and its state with it; then the plain
            // return value has to serve as the answer.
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

LRESULT dialogClassProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = dialogProcedureAnswer(handle, message, wParam, lParam);
    if (message == WM_SETTINGCHANGE) {
        // The shell fits the dialogs it sized to the screen that has turned, once their procedure
        // has had its say.
        Window* window = windowManager().find(handle);
        // The window is looked up again because the procedure has already run. The hook is
        // optional, and the procedure's answer is returned whether or not it was called.
        if (window && window->dialog && window->dialog->followScreenTurn) {
            window->dialog->followScreenTurn(handle, wParam);
        }
    }
    return answer;
}

// A message box: a frame, a caption bar with the title, the icon of its MB_ICON* flag left of the
// text, the text wrapped to the box's width and the buttons in a row under it.
constexpr int kBoxCaptionPx = 18;
// MessageBox lays out the label and buttons with these sizes and paintMessageBox places the icon
// with them, so a change moves both together and the text stays clear of the icon.
constexpr int kBoxMarginPx = 8;
constexpr int kBoxIconPx = 24;
constexpr int kBoxButtonWidthPx = 60;
constexpr int kBoxButtonHeightPx = 24;
constexpr int kBoxButtonGapPx = 6;
constexpr COLORREF kBoxCaptionColor = RGB(0, 40, 128);

// The sign is drawn as exactly one character, and the name is what messageBoxes reports for the
// icon.
struct BoxIcon {
    COLORREF color;
    const char16_t* sign;
    const char* name;
};

/// The icon a message box type asks for, if any: its colour and the sign drawn on it.
std::optional<BoxIcon> boxIconOf(UINT type) {
    // The icon is a number held in four bits, not a set of separate flags: MB_ICONEXCLAMATION is
    // 0x30, which contains the bits of both 0x10 and 0x20. The whole field must therefore be
    // compared.
    constexpr UINT kIconMask = 0xF0;
    switch (type & kIconMask) {
    case MB_ICONHAND:
        return BoxIcon{RGB(208, 0, 0), u"X", "hand"};
    case MB_ICONQUESTION:
        return BoxIcon{RGB(0, 64, 192), u"?", "question"};
    case MB_ICONEXCLAMATION:
        return BoxIcon{RGB(240, 200, 0), u"!", "exclamation"};
    case MB_ICONASTERISK:
        return BoxIcon{RGB(0, 64, 192), u"i", "asterisk"};
    default:
        return std::nullopt;
    }
}

// Makes a new font on each call, which the caller must delete. The zeroed description supplies the
// terminator after the copied face name.
HFONT boxFont(LONG weight) {
    LOGFONT description{};
    description.lfHeight = -11;
    description.lfWeight = weight;
    std::u16string_view face = u"Tahoma";
    std::copy(face.begin(), face.end(), description.lfFaceName);
    return CreateFontIndirect(&description);
}

void paintMessageBox(HWND handle) {
    PaintScope paint(handle);
    HDC dc = paint.dc();
    RECT client = paint.client();
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    RECT caption{client.left, client.top, client.right, client.top + kBoxCaptionPx};
    HBRUSH captionBrush = CreateSolidBrush(kBoxCaptionColor);
    FillRect(dc, &caption, captionBrush);
    // The frame, in the caption's colour.
    for (RECT edge : {RECT{client.left, client.top, client.left + 1, client.bottom},
                      RECT{client.right - 1, client.top, client.right, client.bottom},
                      RECT{client.left, client.bottom - 1, client.right, client.bottom}}) {
        FillRect(dc, &edge, captionBrush);
    }
    DeleteObject(captionBrush);
    // Text is drawn without its own background, so the caption bar and the badge show through
    // between the letters.
    SetBkMode(dc, TRANSPARENT);
    HFONT bold = boxFont(FW_BOLD);
    HGDIOBJ oldFont = SelectObject(dc, bold);
    SetTextColor(dc, RGB(255, 255, 255));
    WCHAR title[256] = {};
    int length = GetWindowText(handle, title, 256);
    RECT titleRect{caption.left + 4, caption.top, caption.right - 4, caption.bottom};
    DrawText(dc, title, length, &titleRect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The box type comes from the window's user data, where MessageBox stores it before the box is
    // shown. Without an icon flag no badge is drawn.
    if (std::optional<BoxIcon> icon = boxIconOf(static_cast<UINT>(GetWindowLongPtr(handle, GWL_USERDATA)))) {
        RECT badge{kBoxMarginPx, kBoxCaptionPx + kBoxMarginPx, kBoxMarginPx + kBoxIconPx,
                   kBoxCaptionPx + kBoxMarginPx + kBoxIconPx};
        HBRUSH brush = CreateSolidBrush(icon->color);
        // A badge with its corners cut off.
        RECT middle{badge.left, badge.top + 2, badge.right, badge.bottom - 2};
        RECT wide{badge.left + 2, badge.top, badge.right - 2, badge.bottom};
        RECT inner{badge.left + 1, badge.top + 1, badge.right - 1, badge.bottom - 1};
        FillRect(dc, &middle, brush);
        FillRect(dc, &wide, brush);
        FillRect(dc, &inner, brush);
        DeleteObject(brush);
        // The yellow badge takes a black sign for contrast; the darker ones take white.
        SetTextColor(dc, icon->color == RGB(240, 200, 0) ? RGB(0, 0, 0) : RGB(255, 255, 255));
        DrawText(dc, icon->sign, 1, &badge, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    // The bold font must leave the DC before it is deleted, as a selected font may not be deleted.
    SelectObject(dc, oldFont);
    DeleteObject(bold);
}

// Handles painting and button clicks; everything else returns FALSE and goes to the default
// processing, which also turns Enter, Escape and closing into the WM_COMMAND seen here.
INT_PTR messageBoxProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_PAINT) {
        paintMessageBox(handle);
        return TRUE;
    }
    // Escape in a Yes/No box arrives as IDCANCEL; no such button exists, so it is swallowed and
    // the box stays. In an OK/Cancel box the same command ends the box with IDCANCEL.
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

// The button set is a number in the low four bits of the type. An unknown value falls back to a
// single OK, so the list is never empty, which the size() - 1 arithmetic in MessageBox depends on.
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

// Text beyond 511 characters is cut off, and a negative length counts as empty.
std::u16string windowText(HWND window) {
    WCHAR text[512] = {};
    int length = GetWindowText(window, text, 512);
    return std::u16string(text, static_cast<std::size_t>(std::max(length, 0)));
}

} // namespace

namespace platform::user {

std::vector<MessageBoxView> messageBoxes() {
    WindowManager& manager = windowManager();
    std::vector<MessageBoxView> boxes;
    for (HWND top : manager.zOrder()) {
        Window* window = manager.find(top);
        // A message box is recognised by its dialog procedure, since its window class is the same
        // Dialog class other dialogs use. Hidden ones are left out, such as a box still being
        // built.
        if (!window || !window->dialog || window->dialog->procedure != messageBoxProcedure ||
            !window->visible()) {
            continue;
        }
        UINT type = static_cast<UINT>(GetWindowLongPtr(top, GWL_USERDATA));
        std::optional<BoxIcon> icon = boxIconOf(type);
        MessageBoxView view{top,
                            windowText(top),
                            {},
                            icon ? icon->name : "none",
                            {},
                            {},
                            (window->exStyle & WS_EX_TOPMOST) != 0};
        // The contents are read back from the child windows: the static gives the text and the
        // buttons follow in sibling order. The button marked as default also fills defaultButton.
        for (HWND child = GetWindow(top, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            Window* control = manager.find(child);
            if (!control || !control->windowClass) {
                continue;
            }
            if (equalsIgnoreCase(control->windowClass->name, u"STATIC")) {
                view.text = windowText(child);
            } else if (equalsIgnoreCase(control->windowClass->name, u"BUTTON")) {
                view.buttons.push_back(windowText(child));
                if ((control->style & 0x0F) == BS_DEFPUSHBUTTON) {
                    view.defaultButton = view.buttons.back();
                }
            }
        }
        boxes.push_back(std::move(view));
    }
    return boxes;
}

// A Dialog class that is already registered is left alone, so a repeated call does not replace it.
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

// Runs until EndDialog marks the dialog as ended, then destroys it and returns its result. The
// result stays 0 when the dialog was destroyed without EndDialog or when the message source gave
// out.
INT_PTR runModalLoop(HWND dialog, HWND owner) {
    WindowManager& manager = windowManager();
    // Only an owner that was enabled is disabled here and enabled again later. One already
    // disabled, say by an outer modal dialog, stays that way.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        EnableWindow(owner, FALSE);
    }
    Window* started = manager.find(dialog);
    // A dialog that ended during WM_INITDIALOG is not shown; the loop below then leaves at once
    // with its result.
    if (started && started->dialog && !started->dialog->ended) {
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        // The dialog's own windows (its menu bar) come along to the front with it.
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(dialog) | 1));
    }
    INT_PTR result = 0;
    MSG message;
    for (;;) {
        // Looked up on each round, because the message just dispatched may have destroyed the
        // dialog. The ended flag is tested before waiting, so no further message is needed to
        // leave.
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
        // The dialog gets first claim on each message for its keyboard handling. Messages for
        // other windows are dispatched here, so those windows keep working during the modal run.
        if (!IsDialogMessage(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    // The owner is enabled before the dialog is destroyed. In the other order it would still be
    // disabled when activation passes on, and another window could come to the front.
    if (ownerWasEnabled && manager.find(owner)) {
        EnableWindow(owner, TRUE);
    }
    if (manager.find(dialog)) {
        DestroyWindow(dialog);
    }
    // If destroying the dialog left no window in front, the owner is brought there explicitly.
    if (owner && manager.find(owner) && manager.foreground() == nullptr) {
        SetForegroundWindow(owner);
    }
    return result;
}

} // namespace platform::user

// Only marks the dialog as ended and stores the result; the window stays until runModalLoop
// notices and destroys it. This lets a dialog procedure call it in the middle of handling a
// message.
BOOL EndDialog(HWND handle, INT_PTR result) {
    Window* window = windowManager().find(handle);
    if (!window || !window->dialog) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // An edit still open in the dialog (a list view's label, a combo box's text) ends as it would
    // if the user moved the focus: the focus goes to the dialog itself, so the control that had it
    // gets WM_KILLFOCUS and tells the dialog its result while the dialog still stands.
    // The dialog counts as ended from here on, so that the focus it takes stays with it.
    bool wasEnded = std::exchange(window->dialog->ended, true);
    // Moving the focus can make a control notify the dialog, whose procedure may call EndDialog
    // again. That inner call finds the flag set and skips this step, so there is no endless
    // recursion; the outer call then stores its own result last.
    if (!wasEnded) {
        HWND focus = GetFocus();
        if (focus && focus != handle && windowManager().isAncestor(handle, focus)) {
            SetFocus(handle);
        }
        // The notifications caused by the focus change may have destroyed the dialog, so the
        // earlier pointer is not used again.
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
    // The modal loop has to wait for messages, which needs a current scheduler thread; without one
    // the call fails with 0.
    if (!kernel::Scheduler::current()) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return 0;
    }
    WindowManager& manager = windowManager();
    HWND ownerTop = owner ? manager.topLevelOf(owner) : nullptr;
    std::u16string title = caption ? std::u16string(view(caption)) : std::u16string(u"Error");
    std::u16string body(view(text));

    // The box leaves 10 pixels free on either side, so a screen 240 wide gives a box of 220.
    int width = manager.screenWidth() - 20;
    int x = 10;
    // The text wraps to the room beside the icon; the box is as tall as the text needs.
    int textLeft = kBoxMarginPx + (boxIconOf(type) ? kBoxIconPx + kBoxMarginPx : 0);
    // With an icon the text starts at 8 + 24 + 8 = 40, so a box 220 wide leaves 220 - 40 - 8 = 172
    // for it. DT_CALCRECT below draws nothing and only extends the bottom to the wrapped height.
    RECT textRect{0, 0, width - textLeft - kBoxMarginPx, 0};
    HFONT font = boxFont(FW_NORMAL);
    HDC screen = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(screen, font);
    DrawText(screen, body.c_str(), static_cast<int>(body.size()), &textRect, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(screen, oldFont);
    ReleaseDC(nullptr, screen);
    // Short text still leaves room for the icon: one line beside an icon counts as 24, making the
    // box 18 + 8 + 24 + 8 + 24 + 8 = 90 high. The cap at the screen height keeps the buttons
    // visible, as they are placed from the bottom edge.
    int textHeight = std::max<int>(textRect.bottom, boxIconOf(type) ? kBoxIconPx : 0);
    int height = kBoxCaptionPx + kBoxMarginPx + textHeight + kBoxMarginPx + kBoxButtonHeightPx + kBoxMarginPx;
    height = std::min(height, manager.screenHeight());
    int y = (manager.screenHeight() - height) / 2;
    DWORD exStyle = WS_EX_DLGMODALFRAME | ((type & MB_TOPMOST) ? WS_EX_TOPMOST : 0);
    HWND box = CreateWindowEx(exStyle, u"Dialog", title.c_str(), WS_POPUP | WS_CAPTION | WS_BORDER, x, y,
                              width, height, ownerTop, nullptr, nullptr, nullptr);
    if (!box) {
        DeleteObject(font);
        return 0;
    }
    // Relies on a window of the Dialog class having its dialog state as soon as it is created. The
    // procedure and the type are set while the box is hidden, before it has to paint.
    manager.find(box)->dialog->procedure = messageBoxProcedure;
    SetWindowLongPtr(box, GWL_USERDATA, static_cast<LONG_PTR>(type));
    // The box owns its font; it goes with the box's controls at the end of the modal run.
    HWND label =
        CreateWindowEx(0, u"STATIC", body.c_str(), WS_CHILD | WS_VISIBLE, textLeft,
                       kBoxCaptionPx + kBoxMarginPx, width - textLeft - kBoxMarginPx, textHeight, box,
                       reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(0xFFFF)), nullptr, nullptr);
    SendMessage(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    std::vector<ButtonSpec> buttons = buttonsOf(type);
    const int buttonWidth = kBoxButtonWidthPx;
    const int gap = kBoxButtonGapPx;
    // Centres the row with gaps only between buttons: three take 3 * 60 + 2 * 6 = 192, so in a box
    // 220 wide the first starts at 14.
    int total = static_cast<int>(buttons.size()) * buttonWidth + static_cast<int>(buttons.size() - 1) * gap;
    int left = (width - total) / 2;
    std::size_t defaultIndex = (type & MB_DEFBUTTON2) ? 1 : 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        DWORD kind = i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        CreateWindowEx(0, u"BUTTON", buttons[i].text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, left,
                       height - kBoxMarginPx - kBoxButtonHeightPx, buttonWidth, kBoxButtonHeightPx, box,
                       reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(buttons[i].id)), nullptr, nullptr);
        left += buttonWidth + gap;
    }
    // The index is limited to the buttons that exist: asking for the second button of an OK-only
    // box puts the focus on OK.
    if (HWND first = GetDlgItem(box, buttons[std::min(defaultIndex, buttons.size() - 1)].id)) {
        focusDialogControl(box, first);
    }
    // Recorded before the modal loop, which does not return until the box is answered.
    kernel::runningKernel().events().add("messagebox " + platform::quoted(toUtf8(title)) + " " +
                                         platform::quoted(toUtf8(body)));
    int answer = static_cast<int>(runModalLoop(box, ownerTop));
    // The label uses this font until runModalLoop has destroyed the box, so it cannot be deleted
    // earlier.
    DeleteObject(font);
    return answer;
}

// Returns the value given to EndDialog, or -1 when the dialog could not be made. A dialog that
// ends with -1 looks the same to the caller.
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
    // Created without being shown, because runModalLoop shows it after disabling the owner. A
    // modal dialog thus appears even if its template lacks WS_VISIBLE.
    HWND dialog = createDialogFromTemplate(instance, *dialogTemplate, ownerTop, dialogProc, initParam, false);
    if (!dialog) {
        return -1;
    }
    return static_cast<int>(runModalLoop(dialog, ownerTop));
}

// Returns as soon as the dialog exists, leaving the owner enabled and running no loop. The
// caller's message loop has to pass messages to IsDialogMessage for Tab, Enter and Escape to work.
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
    // Unlike in the modal case, the template keeps WS_CHILD and the owner is passed as given, so
    // the dialog can be a page inside another window. It is shown here only if the template says
    // WS_VISIBLE.
    return createDialogFromTemplate(instance, *dialogTemplate, owner, dialogProc, initParam, true);
}
