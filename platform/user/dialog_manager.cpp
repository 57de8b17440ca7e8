/*
 * Builds dialog windows out of parsed templates and then drives them by messages.
 * loadDialogTemplate reads the resource, and createDialogFromTemplate measures the font, scales
 * the rectangles, makes the window and its controls and sends WM_INITDIALOG. From then on
 * IsDialogMessage turns key presses into focus moves and WM_COMMAND, while defaultDialogProcessing
 * answers what the dialog procedure left. They share the DialogState hung on the window: font,
 * base units, saved focus and the ended flag. Sent messages can run application code that destroys
 * windows, so handles are looked up again after them.
 */
#include "user/dialog_manager.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/host/screen_layout.h"
#include "platform/host/utf.h"
#include "platform/resources.h"
#include "user/window_manager.h"

using namespace platform;
using namespace platform::user;

namespace {

// Returns a borrowed pointer, null for an unknown handle or a window without dialog state. It dies
// with the window, so look it up again after sending a message that could destroy the dialog.
DialogState* dialogStateOf(HWND dialog) {
    Window* window = windowManager().find(dialog);
    return window ? window->dialog.get() : nullptr;
}

/// The direct child of the dialog that holds a window (a control, or a window inside one).
HWND controlOf(HWND dialog, HWND window) {
    WindowManager& manager = windowManager();
    Window* current = manager.find(window);
    // Climbs parent by parent until the parent is the dialog. An edit inside a combo box therefore
    // yields the combo box, while the dialog itself or a window outside it ends the climb with
    // null.
    while (current && current->isChild()) {
        if (current->parent == dialog) {
            return current->handle;
        }
        current = manager.find(current->parent);
    }
    return nullptr;
}

bool hasClass(const Window& window, std::u16string_view name) {
    return equalsIgnoreCase(window.windowClass->name, name);
}

// Looks only at the window's own WS_DISABLED bit, not at its parents' bits. WS_TABSTOP is left to
// the callers, because arrow keys may reach controls that Tab skips.
bool canTakeFocus(const Window& window) {
    return window.visible() && (window.style & WS_DISABLED) == 0;
}

// Asks the control which keys it wants for itself. The pending message goes along so that the
// answer can depend on the key; with a null message the question is about the control in general.
// No control gives 0, meaning no key is claimed.
UINT dialogCodeOf(HWND control, const MSG* message) {
    if (!control) {
        return 0;
    }
    UINT code = static_cast<UINT>(SendMessage(control, WM_GETDLGCODE, message ? message->wParam : 0,
                                              reinterpret_cast<LPARAM>(message)));
    if (code == 0 && isPushButton(control)) {
        // Buttons that do not answer are still buttons for the keyboard.
        code = DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    }
    return code;
}

/// The controls of a group: from the control with WS_GROUP at or before the given one to the last
/// before the next WS_GROUP.
std::vector<HWND> groupOf(HWND dialog, HWND control) {
    Window* window = windowManager().find(dialog);
    std::vector<HWND> group;
    if (!window) {
        return group;
    }
    const std::vector<HWND>& children = window->children;
    auto at = std::find(children.begin(), children.end(), control);
    if (at == children.end()) {
        return group;
    }
    auto start = at;
    // Walks back to the nearest WS_GROUP, testing the given control first, and stops at the first
    // child when there is none. With A(group) B C D(group), asking for C starts at A and the loop
    // below ends before D, giving A B C.
    while (start != children.begin()) {
        Window* w = windowManager().find(*start);
        if (w && (w->style & WS_GROUP)) {
            break;
        }
        --start;
    }
    for (auto it = start; it != children.end(); ++it) {
        Window* w = windowManager().find(*it);
        // The start usually carries WS_GROUP itself, so it is exempt here; otherwise the group
        // would end before its first member.
        if (it != start && w && (w->style & WS_GROUP)) {
            break;
        }
        group.push_back(*it);
    }
    return group;
}

// Finds the next focusable member, wrapping at the ends of the group. Null means the control is
// not a direct child of the dialog; the control itself comes back when no other member can take
// the focus.
HWND nextInGroup(HWND dialog, HWND control, bool previous) {
    std::vector<HWND> group = groupOf(dialog, control);
    if (group.empty()) {
        return nullptr;
    }
    // Reversing the list lets one forward walk serve both directions. In A B C, going back from A
    // searches C B A from index 2, and (2 + 1) % 3 = 0 gives C.
    if (previous) {
        std::reverse(group.begin(), group.end());
    }
    auto at = std::find(group.begin(), group.end(), control);
    for (std::size_t step = 1; step <= group.size(); ++step) {
        std::size_t index = (static_cast<std::size_t>(at - group.begin()) + step) % group.size();
        Window* w = windowManager().find(group[index]);
        if (w && canTakeFocus(*w)) {
            return group[index];
        }
    }
    return control;
}

// Gives the exact window with the focus, which can lie inside a control such as a combo box.
// Callers that need the direct child pass it through controlOf.
HWND focusedControl(HWND dialog) {
    HWND focus = GetFocus();
    return focus && windowManager().isAncestor(dialog, focus) ? focus : nullptr;
}

/// Enter: the focused push button, else the default button, else IDOK.
void pressDefaultButton(HWND dialog) {
    HWND focus = controlOf(dialog, focusedControl(dialog));
    int id = IDOK;
    if (focus && isPushButton(focus)) {
        id = GetDlgCtrlID(focus);
    } else {
        // Asks by message rather than calling defaultButtonId, so a dialog procedure can name its
        // own default. A reply without DC_HASDEFID in the high word keeps IDOK.
        LRESULT defId = SendMessage(dialog, DM_GETDEFID, 0, 0);
        if (HIWORD(defId) == DC_HASDEFID) {
            id = LOWORD(defId);
        }
    }
    // A disabled button swallows Enter. A missing button does not: the command still goes out with
    // the id and a null handle, so a dialog without an OK button hears of Enter as IDOK.
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) {
        return;
    }
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The first push button in child order whose style says default wins. 0 stands for none, which the
// DM_GETDEFID answer relies on.
int defaultButtonId(HWND dialog) {
    Window* window = windowManager().find(dialog);
    if (!window) {
        return 0;
    }
    for (HWND child : window->children) {
        Window* w = windowManager().find(child);
        if (w && isPushButton(child) && (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            return static_cast<int>(w->id);
        }
    }
    return 0;
}

void setDefaultButton(HWND dialog, int id) {
    Window* window = windowManager().find(dialog);
    if (!window) {
        return;
    }
    // Works on a copy, because BM_SETSTYLE runs a button procedure that could change the child
    // list during the walk.
    std::vector<HWND> children = window->children;
    for (HWND child : children) {
        Window* w = windowManager().find(child);
        if (!w || !isPushButton(child)) {
            continue;
        }
        // Every push button is compared with the id, so the former default turns plain in the same
        // pass that makes the new one. Buttons already of the right kind get no message. An id
        // that matches no push button leaves the dialog without a default.
        DWORD type = (static_cast<int>(w->id) == id) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if ((w->style & BS_TYPEMASK) != type) {
            SendMessage(child, BM_SETSTYLE, type, TRUE);
            if (Window* again = windowManager().find(child)) {
                // A button class that keeps its style elsewhere still shows the new kind here.
                again->style = (again->style & ~static_cast<DWORD>(BS_TYPEMASK)) | type;
            }
        }
    }
}

// Gives edits and list boxes the window colours and everything else the static colours, setting
// text and background on the DC to match the brush. A null DC asks for the brush alone. The brush
// belongs to the system, so callers must not delete it.
HBRUSH answerColour(UINT message, HDC dc) {
    bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    int background = window ? COLOR_WINDOW : COLOR_STATIC;
    if (dc) {
        SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_STATICTEXT));
        SetBkColor(dc, GetSysColor(background));
    }
    return GetSysColorBrush(background);
}

// Cuts a long face name so that the terminator still fits: with LF_FACESIZE at 32, at most 31
// units are copied.
void copyFace(const std::u16string& face, WCHAR* out) {
    std::size_t count = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.begin(), count, out);
    out[count] = 0;
}

} // namespace

namespace platform::user {

int mulDiv(int a, int b, int c) {
    // Division by zero has no result, so -1 is returned in its place.
    if (c == 0) {
        return -1;
    }
    // The product is formed in 64 bits, since two ints can exceed 32 bits before the division
    // brings the value back down.
    long long product = static_cast<long long>(a) * b;
    long long half = std::llabs(c) / 2;
    bool negative = (product < 0) != (c < 0);
    // Rounds the magnitude and puts the sign back afterwards, so both signs round alike. For 7 * 5
    // / 4 this is (35 + 2) / 4 = 9, and for -7 it is -9.
    long long magnitude = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

DialogBaseUnits baseUnitsOf(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    // With units of 4 and 8 the later conversions, x * 4 / 4 and y * 8 / 8, leave template numbers
    // unchanged as pixels.
    if (!dc) {
        return DialogBaseUnits{4, 8};
    }
    HGDIOBJ previous = SelectObject(dc, font);
    static constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    GetTextExtentPoint32(dc, kLetters, 52, &size);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    // The caller's font is taken out of the DC before the DC is deleted, so it is not left
    // selected and the caller can still delete it.
    SelectObject(dc, previous);
    DeleteDC(dc);
    // The width halves in two steps to round without fractions: 286 pixels for 52 letters give 286
    // / 26 = 11, then (11 + 1) / 2 = 6, the rounding of 5.5.
    DialogBaseUnits units;
    // The average of the 52 letters, rounded to the nearest pixel.
    units.x = (static_cast<int>(size.cx) / 26 + 1) / 2;
    units.y = static_cast<int>(metrics.tmHeight);
    if (units.x <= 0 || units.y <= 0) {
        // Without a usable font (no font files) a nominal 8-point size keeps layouts sane.
        units = DialogBaseUnits{5, 13};
    }
    return units;
}

// Radio buttons, check boxes and group boxes share the BUTTON class, so the type bits of the style
// decide. An unknown handle is simply not a push button.
bool isPushButton(HWND handle) {
    Window* window = windowManager().find(handle);
    if (!window || !hasClass(*window, u"BUTTON")) {
        return false;
    }
    DWORD type = window->style & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

HWND firstTabStop(HWND dialog) {
    Window* window = windowManager().find(dialog);
    if (!window) {
        return nullptr;
    }
    for (HWND child : window->children) {
        Window* w = windowManager().find(child);
        if (w && canTakeFocus(*w) && (w->style & WS_TABSTOP)) {
            return child;
        }
    }
    return nullptr;
}

/// The control that had the focus last, while it is still the dialog's and can take it (the page
/// it was on may have been hidden meanwhile); else the fallback.
HWND focusToRestore(HWND dialog, const DialogState& state, HWND fallback) {
    Window* saved = state.savedFocus ? windowManager().find(state.savedFocus) : nullptr;
    // Each test covers a different change since the focus was saved: the window may be gone,
    // belong elsewhere, sit on a hidden parent, which IsWindowVisible takes into account, or be
    // disabled.
    if (saved && windowManager().isAncestor(dialog, state.savedFocus) && IsWindowVisible(state.savedFocus) &&
        canTakeFocus(*saved)) {
        return state.savedFocus;
    }
    return fallback;
}

void focusDialogControl(HWND dialog, HWND control) {
    if (!control) {
        return;
    }
    SetFocus(control);
    // The state is looked up only after SetFocus, whose focus messages may have run code that
    // destroyed the dialog.
    if (DialogState* state = dialogStateOf(dialog)) {
        state->savedFocus = control;
    }
    // Controls that report DLGC_HASSETSEL, such as edits, get their whole text selected; 0 to -1
    // means from the start to the end. Typing after a Tab thus replaces the old text.
    if (dialogCodeOf(control, nullptr) & DLGC_HASSETSEL) {
        SendMessage(control, EM_SETSEL, 0, -1);
    }
}

// Each failure sets its own last error: no such resource, no data behind it, or data that does not
// parse. The callers just pass the failure on.
std::optional<resources::DialogTemplate> loadDialogTemplate(HINSTANCE instance, LPCWSTR templateName) {
    HRSRC resource = FindResource(instance, templateName, RT_DIALOG);
    if (!resource) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    HGLOBAL data = LoadResource(instance, resource);
    auto* bytes = static_cast<const std::uint8_t*>(LockResource(data));
    DWORD size = SizeofResource(instance, resource);
    if (!bytes || size == 0) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
    }
    // The span carries the resource's size, which tells the parser where the data ends.
    auto parsed = resources::parseDialogTemplate(std::span<const std::uint8_t>(bytes, size));
    if (!parsed) {
        SetLastError(ERROR_INVALID_DATA);
    }
    return parsed;
}

HWND createDialogFromTemplate(HINSTANCE instance, const resources::DialogTemplate& dialogTemplate, HWND owner,
                              DLGPROC procedure, LPARAM initParam, bool showNow) {
    WindowManager& manager = windowManager();
    // A null owner is allowed, but a handle that names no window is refused before a font or
    // window is made.
    if (owner && !manager.find(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const bool child = (dialogTemplate.style & WS_CHILD) != 0;
    // A child dialog sits directly in the given window. A popup is owned by that window's
    // top-level window, even if the caller passed a control.
    HWND parent = child ? owner : (owner ? manager.topLevelOf(owner) : nullptr);

    HFONT font = nullptr;
    bool ownsFont = false;
    if (dialogTemplate.fontSize > 0) {
        LOGFONT description{};
        // Points become pixels at 96 dots per inch: 8 points give (8 * 96 + 36) / 72 = 11. The
        // minus sign asks for character height rather than cell height.
        description.lfHeight = -mulDiv(dialogTemplate.fontSize, 96, 72);
        description.lfWeight = dialogTemplate.fontWeight > 0 ? dialogTemplate.fontWeight : FW_NORMAL;
        description.lfItalic = dialogTemplate.fontItalic ? 1 : 0;
        description.lfCharSet = DEFAULT_CHARSET;
        copyFace(dialogTemplate.fontFace, description.lfFaceName);
        font = CreateFontIndirect(&description);
        ownsFont = font != nullptr;
    }
    // Covers both a template without a font and a font that could not be made. The stock font is
    // not owned, so ownsFont stays false and it is never deleted.
    if (!font) {
        font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    }
    DialogBaseUnits units = baseUnitsOf(font);

    // Horizontal units are quarters of the average letter width and vertical ones eighths of the
    // height. With a base of 6 by 13, a width of 50 becomes 75 pixels and a height of 14 becomes
    // 23.
    int width = mulDiv(dialogTemplate.rect.cx, units.x, 4);
    int height = mulDiv(dialogTemplate.rect.cy, units.y, 8);
    int x = mulDiv(dialogTemplate.rect.x, units.x, 4);
    int y = mulDiv(dialogTemplate.rect.y, units.y, 8);
    // Centring replaces the template's position: across the full screen width, but down only
    // within the work area. With a work area from 20 to 240 and a height of 100, y is 20 + (220 -
    // 100) / 2 = 80.
    if (dialogTemplate.style & DS_CENTER) {
        x = (manager.screenWidth() - width) / 2;
        RECT area = host::workAreaOf(manager.screenWidth(), manager.screenHeight());
        // The template position of an owned popup counts from the client area of the owner's
        // top-level window. A child's position is already relative to its parent and stays as it
        // is.
        y = area.top + (area.bottom - area.top - height) / 2;
    } else if (owner && !child) {
        POINT origin{0, 0};
        ClientToScreen(parent, &origin);
        x += origin.x;
        y += origin.y;
    }
    std::u16string className =
        dialogTemplate.className.empty() ? std::u16string(u"Dialog") : dialogTemplate.className;
    // Holding back WS_VISIBLE keeps the half-built dialog out of sight until its controls exist
    // and WM_INITDIALOG has been answered.
    DWORD style = dialogTemplate.style & ~static_cast<DWORD>(WS_VISIBLE);
    HWND dialog = CreateWindowEx(dialogTemplate.exStyle, className.c_str(), dialogTemplate.caption.c_str(),
                                 style, x, y, width, height, parent, nullptr, instance, nullptr);
    if (!dialog) {
        if (ownsFont) {
            DeleteObject(font);
        }
        return nullptr;
    }
    Window* window = manager.find(dialog);
    // A template may name a window class of its own, so a state is added when the window came
    // without one.
    if (!window->dialog) {
        window->dialog = std::make_unique<DialogState>();
    }
    DialogState& state = *window->dialog;
    // The procedure is attached only after the window exists, so messages sent while the Dialog
    // class window is being created do not reach it. The state reference is used only up to the
    // first SendMessage below.
    state.procedure = procedure;
    state.font = font;
    // From here the font is released by the WM_DESTROY case of defaultDialogProcessing, so later
    // failures only destroy the window.
    state.ownsFont = ownsFont;
    state.baseUnitX = units.x;
    state.baseUnitY = units.y;
    if (dialogTemplate.fontSize > 0) {
        SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

    for (const resources::DialogControlTemplate& control : dialogTemplate.controls) {
        HWND handle = CreateWindowEx(
            control.exStyle, control.className.c_str(), control.text.c_str(), control.style | WS_CHILD,
            mulDiv(control.rect.x, units.x, 4), mulDiv(control.rect.y, units.y, 8),
            mulDiv(control.rect.cx, units.x, 4), mulDiv(control.rect.cy, units.y, 8), dialog,
            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(control.id)), instance, nullptr);
        // One missing control normally fails the whole dialog. DS_NOFAILCREATE tolerates the gap
        // and goes on with the next control.
        if (!handle) {
            if (dialogTemplate.style & DS_NOFAILCREATE) {
                continue;
            }
            // The error is kept aside because DestroyWindow can overwrite it, and the caller
            // should learn why the control failed.
            DWORD error = GetLastError();
            if (manager.find(dialog)) {
                DestroyWindow(dialog);
            }
            SetLastError(error);
            return nullptr;
        }
        // Controls get the font even when it is the system font, whereas the dialog gets
        // WM_SETFONT only for a template font. FALSE asks for no redraw, as the dialog is still
        // hidden.
        SendMessage(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (control.textResourceId) {
            // A picture control names its icon by resource id; it comes from the dialog's module.
            if (HICON icon = LoadIcon(instance, MAKEINTRESOURCE(*control.textResourceId))) {
                SendMessage(handle, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
            }
        }
    }
    HWND candidate = firstTabStop(dialog);
    LRESULT setFocus = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(candidate), initParam);
    // WM_INITDIALOG runs the application's code, which may have destroyed the dialog, so the
    // pointer from before cannot be reused.
    window = manager.find(dialog);
    if (!window || !window->dialog) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The first tab stop is searched again rather than taken from the candidate, since
    // WM_INITDIALOG may have disabled or hidden it. On a zero answer the focus the procedure chose
    // is recorded, so later activation returns to it.
    if (setFocus) {
        focusDialogControl(dialog, firstTabStop(dialog));
    } else if (HWND focus = focusedControl(dialog)) {
        window->dialog->savedFocus = focus;
    }
    // A dialog that called EndDialog during WM_INITDIALOG is never shown.
    if (showNow && (dialogTemplate.style & WS_VISIBLE) && !window->dialog->ended) {
        ShowWindow(dialog, SW_SHOW);
    }
    // Showing the window sends messages too, so the handle is returned only if the dialog survived
    // them.
    return manager.find(dialog) ? dialog : nullptr;
}

// The state can be null, for example during creation, so the cases that use it test it first.
LRESULT defaultDialogProcessing(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = dialogStateOf(dialog);
    switch (message) {
    case WM_CLOSE:
        // Closing a dialog is its cancel command.
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return 0;
    case WM_ERASEBKGND: {
        auto dc = reinterpret_cast<HDC>(wParam);
        // The dialog asks itself for the brush, which lets its procedure choose the background
        // colour. Without an answer the standard brush is used, and returning 1 reports the
        // background as erased.
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessage(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        if (!brush) {
            brush = answerColour(WM_CTLCOLORDLG, nullptr);
        }
        RECT client{};
        GetClientRect(dialog, &client);
        FillRect(dc, &client, brush);
        return 1;
    }
    case 0x0132: // WM_CTLCOLORMSGBOX
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(answerColour(message, reinterpret_cast<HDC>(wParam)));
    case WM_ACTIVATE:
        if (!state) {
            return 0;
        }
        // On losing activation the inner focus is remembered, and on gaining it the focus is put
        // back. If the focus is outside the dialog by then, the earlier saved value stays.
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (HWND focus = focusedControl(dialog)) {
                state->savedFocus = focus;
            }
        } else {
            // A control the dialog focused itself (in WM_INITDIALOG, before any focus was saved)
            // keeps the focus.
            HWND current = focusedControl(dialog);
            HWND focus = focusToRestore(dialog, *state, current ? current : firstTabStop(dialog));
            if (focus) {
                SetFocus(focus);
            }
        }
        return 0;
    case WM_SETFOCUS:
        // An ended dialog keeps the focus it takes itself, away from the controls it is closing.
        if (state && !state->ended) {
            // The dialog window does not keep the focus for itself but hands it to the saved
            // control or, failing that, to the first tab stop.
            HWND focus = focusToRestore(dialog, *state, firstTabStop(dialog));
            if (focus) {
                SetFocus(focus);
            }
        }
        return 0;
    case WM_GETFONT:
        return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    case DM_GETDEFID: {
        int id = defaultButtonId(dialog);
        // The marker in the high word distinguishes a real id from the plain 0 of no default.
        // pressDefaultButton tests exactly this word.
        return id ? static_cast<LRESULT>(MAKELONG(id, DC_HASDEFID)) : 0;
    }
    case DM_SETDEFID:
        setDefaultButton(dialog, static_cast<int>(wParam));
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target = nullptr;
        // The low word of lParam selects the meaning of wParam: nonzero makes it a window handle,
        // zero makes it a direction in which nonzero means backwards.
        if (LOWORD(lParam)) {
            target = reinterpret_cast<HWND>(wParam);
        } else {
            target = GetNextDlgTabItem(dialog, controlOf(dialog, GetFocus()), wParam ? TRUE : FALSE);
        }
        if (target) {
            focusDialogControl(dialog, target);
        }
        return 0;
    }
    case WM_DESTROY:
        // Clearing the handle and the flag keeps a second WM_DESTROY from deleting the font twice
        // and makes WM_GETFONT answer null afterwards.
        if (state && state->ownsFont && state->font) {
            DeleteObject(state->font);
            state->font = nullptr;
            state->ownsFont = false;
        }
        return 0;
    default:
        return DefWindowProc(dialog, message, wParam, lParam);
    }
}

} // namespace platform::user

// TRUE means the message has been fully dealt with, either taken as a dialog key or dispatched
// here, so the caller must not dispatch it again. FALSE leaves a message for another window to the
// caller.
BOOL IsDialogMessage(HWND dialog, LPMSG message) {
    if (!dialog || !message || !IsWindow(dialog)) {
        return FALSE;
    }
    if (message->hwnd != dialog && !windowManager().isAncestor(dialog, message->hwnd)) {
        return FALSE;
    }
    if (message->message == WM_KEYDOWN || message->message == WM_CHAR) {
        // When the dialog window itself has the focus there is no control to ask, so the code is 0
        // and no key is withheld from the dialog.
        UINT code = dialogCodeOf(message->hwnd == dialog ? nullptr : message->hwnd, message);
        bool keyDown = message->message == WM_KEYDOWN;
        UINT key = static_cast<UINT>(message->wParam);
        if (!keyDown) {
            // The characters of the dialog keys are taken along with their key presses.
            bool dialogCharacter =
                (key == 9 && !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS))) ||
                ((key == 13 || key == 27) && !(code & DLGC_WANTALLKEYS));
            if (dialogCharacter) {
                return TRUE;
            }
        } else {
            HWND control = controlOf(dialog, message->hwnd);
            switch (key) {
            case VK_TAB:
                if (!(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
                    if (HWND next = GetNextDlgTabItem(dialog, control, FALSE)) {
                        focusDialogControl(dialog, next);
                    }
                    return TRUE;
                }
                break;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                // Arrows move within the group unless the control wants them, as an edit does.
                // Without a control there is no group to search, and the key is dispatched
                // normally.
                if (control && !(code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))) {
                    HWND next = nextInGroup(dialog, control, key == VK_LEFT || key == VK_UP);
                    if (next && next != control) {
                        focusDialogControl(dialog, next);
                        // The focus change may have destroyed the control, hence the new lookup.
                        // An automatic radio button is also clicked, so that moving onto it
                        // selects it; other controls only get the focus.
                        Window* w = windowManager().find(next);
                        if (w && hasClass(*w, u"BUTTON") && (w->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
                            SendMessage(next, BM_CLICK, 0, 0);
                        }
                    }
                    return TRUE;
                }
                break;
            case VK_RETURN:
                if (!(code & DLGC_WANTALLKEYS)) {
                    pressDefaultButton(dialog);
                    return TRUE;
                }
                break;
            case VK_ESCAPE:
                if (!(code & DLGC_WANTALLKEYS)) {
                    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                    return TRUE;
                }
                break;
            default:
                break;
            }
        }
    }
    // Everything not taken above ends here, including keys a control claimed and all mouse and
    // paint messages.
    TranslateMessage(message);
    DispatchMessage(message);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    Window* window = windowManager().find(dialog);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> children = window->children;
    if (previous) {
        std::reverse(children.begin(), children.end());
    }
    // The given window may lie inside a control, so the search starts from the direct child that
    // holds it.
    HWND from = control ? controlOf(dialog, control) : nullptr;
    auto at = from ? std::find(children.begin(), children.end(), from) : children.end();
    std::size_t count = children.size();
    // Without a starting control the start is the last index, so that the first step lands on
    // index 0: with 4 children, (3 + 1) % 4 = 0. An empty list makes no steps, so the value is not
    // used.
    std::size_t start = at == children.end() ? count - 1 : static_cast<std::size_t>(at - children.begin());
    // The walk ends with the starting control itself, so a sole tab stop is its own successor. If
    // nothing qualifies, the starting control or null is returned.
    for (std::size_t step = 1; step <= count; ++step) {
        HWND candidate = children[(start + step) % count];
        Window* w = windowManager().find(candidate);
        if (w && canTakeFocus(*w) && (w->style & WS_TABSTOP)) {
            return candidate;
        }
    }
    return from;
}

UINT GetDlgItemText(HWND dialog, int id, LPWSTR text, int maxCount) {
    // Emptying the buffer first gives the caller a valid empty string even when the control does
    // not exist.
    if (text && maxCount > 0) {
        text[0] = 0;
    }
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(GetWindowText(control, text, maxCount)) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowText(control, text ? text : u"") : FALSE;
}

// Accepts spaces, a minus sign if signed, digits and more spaces, and nothing else. Since 0 is
// both a valid number and the failure result, only the translated flag tells them apart; it starts
// as FALSE and turns TRUE at the very end.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) {
        *translated = FALSE;
    }
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        return 0;
    }
    WCHAR buffer[64] = {};
    GetWindowText(control, buffer, 64);
    std::u16string_view text(buffer);
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    bool negative = false;
    if (isSigned && i < text.size() && text[i] == u'-') {
        negative = true;
        ++i;
    }
    std::size_t digits = 0;
    unsigned long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        value = value * 10 + static_cast<unsigned>(text[i] - u'0');
        // Checking after each digit keeps the sum small: at most 0xFFFFFFFF enters the next
        // multiplication, which fits easily in 64 bits. The text 4294967296 fails at its last
        // digit.
        if (value > 0xFFFFFFFFull) {
            return 0;
        }
    }
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    if (digits == 0 || i != text.size()) {
        return 0;
    }
    // The negative range reaches one further than the positive: -2147483648 is accepted,
    // 2147483648 is not.
    if (isSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) {
        return 0;
    }
    if (translated) {
        *translated = TRUE;
    }
    // The negative value travels as its two's complement bits: -5 returns 0xFFFFFFFB, which the
    // caller casts back to int.
    return negative ? static_cast<UINT>(0u - static_cast<UINT>(value)) : static_cast<UINT>(value);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The flag only chooses how the same bits are read: 0xFFFFFFFF is written as -1 when signed
    // and as 4294967295 otherwise.
    std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    std::u16string wide(text.begin(), text.end());
    return SetDlgItemText(dialog, id, wide.c_str());
}

// A missing control also gives 0, which callers cannot tell from a control that answered 0.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessage(control, message, wParam, lParam) : 0;
}

// TRUE says only that the control exists and was sent the state; the button's answer is not
// examined.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        return FALSE;
    }
    SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessage(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    Window* window = windowManager().find(dialog);
    if (!window || !window->dialog || !rect) {
        SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DialogState& state = *window->dialog;
    // A dialog not made from a template, such as a message box, has no base units yet. They are
    // taken from the system font on first use and kept in the state.
    if (state.baseUnitX == 0) {
        DialogBaseUnits units = baseUnitsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
        state.baseUnitX = units.x;
        state.baseUnitY = units.y;
    }
    // Edges are converted one by one. With a base of 6 by 13, a left of 7 becomes (42 + 2) / 4 =
    // 11 and a top of 7 becomes (91 + 4) / 8 = 11.
    rect->left = mulDiv(rect->left, state.baseUnitX, 4);
    rect->right = mulDiv(rect->right, state.baseUnitX, 4);
    rect->top = mulDiv(rect->top, state.baseUnitY, 8);
    rect->bottom = mulDiv(rect->bottom, state.baseUnitY, 8);
    return TRUE;
}
