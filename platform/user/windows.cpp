// Window classes, creation and destruction, geometry, relations, text and window longs.
#include <algorithm>
#include <cstring>

#include "kernel/kernel.h"
#include "kernel/machine_context.h"
#include "platform/host/utf.h"
#include "user/activation.h"
#include "user/painting.h"
#include "user/window_manager.h"
#include "user/window_scroll.h"

using namespace platform;
using namespace platform::user;
using platform::kernel::Scheduler;
using platform::kernel::SimThread;

namespace {

// The atoms RegisterClass gives out, per machine.
struct ClassAtoms {
    // By Windows convention the atoms of named classes start at 0xC000; lower values are integer
    // atoms.
    ATOM next = 0xC000;
};

DWORD callerPid() {
    return kernel::currentProcessId();
}

// Sets the last error when the lookup fails and leaves it as it was on success.
Window* windowOrError(HWND handle) {
    Window* window = windowManager().find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return window;
}

// maxCount includes the terminator: a text of 7 characters with maxCount 5 gives 4 characters and
// a zero, and returns 4. Without a buffer or room nothing is written, not even the zero.
int copyText(const std::u16string& text, LPWSTR out, int maxCount) {
    if (!out || maxCount <= 0) {
        return 0;
    }
    int copied = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxCount - 1)));
    std::memcpy(out, text.data(), static_cast<std::size_t>(copied) * sizeof(WCHAR));
    out[copied] = 0;
    return copied;
}

// A child's rect is relative to its parent and a top-level window's to the screen, so the corners
// are added up the chain: a child at (5, 5) in a window at (10, 20) stands at (15, 25). An owner
// is not a parent and adds nothing.
POINT originOnScreen(Window* window) {
    POINT origin{0, 0};
    while (window) {
        origin.x += window->rect.left;
        origin.y += window->rect.top;
        window = window->isChild() ? windowManager().find(window->parent) : nullptr;
    }
    return origin;
}

} // namespace

ATOM RegisterClass(const WNDCLASS* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName ||
        !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The class is shared with the windows made from it, which hold their own reference to it. The
    // name is copied, so the caller's string need not outlive the call.
    auto entry = std::make_shared<WindowClass>();
    entry->name = std::u16string(view(windowClass->lpszClassName));
    entry->procedure = windowClass->lpfnWndProc;
    entry->style = windowClass->style;
    entry->background = windowClass->hbrBackground;
    entry->instance = windowClass->hInstance;
    entry->pid = callerPid();
    // The atom is drawn after this succeeds, so a name already taken uses none up.
    if (!windowManager().registerClass(entry)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ATOM& nextAtom = kernel::currentContext().attachment<ClassAtoms>().next;
    // Stays at 0xFFFF when the numbers run out. Counting on would wrap to 0, which callers read as
    // failure.
    return nextAtom == 0xFFFF ? 0xFFFF : nextAtom++;
}

// Classes are looked up by name and calling process; the instance handle plays no part. A null
// name or a null output is reported as a class that does not exist.
BOOL GetClassInfo(HINSTANCE, LPCWSTR className, WNDCLASS* windowClass) {
    std::shared_ptr<WindowClass> found =
        className && windowClass ? windowManager().findClass(view(className), callerPid()) : nullptr;
    if (!found) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass = WNDCLASS{};
    windowClass->style = found->style;
    windowClass->lpfnWndProc = found->procedure;
    windowClass->hInstance = found->instance;
    windowClass->hbrBackground = found->background;
    // This is the caller's own pointer handed back, valid as long as the caller's string is.
    windowClass->lpszClassName = className;
    return TRUE;
}

BOOL UnregisterClass(LPCWSTR className, HINSTANCE) {
    if (!className || !windowManager().unregisterClass(view(className), callerPid())) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}

// Checks the arguments, fills in a hidden window, inserts it, sends WM_CREATE and then shows it if
// asked. The window's procedure runs during the last two steps and may destroy the window, so from
// the insertion on it is known by its handle.
HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    // The window belongs to the thread that makes it, and DestroyWindow compares against that
    // thread, so there must be one.
    SimThread* self = Scheduler::current();
    if (!self || !className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WindowManager& manager = windowManager();
    auto windowClass = manager.findClass(view(className), callerPid());
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (parent && !manager.find(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if ((style & WS_CHILD) && !parent) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // CW_USEDEFAULT in x decides for both coordinates: whatever y was given is dropped.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    // Likewise the width decides for the height, and the default size is the whole screen.
    if (width == CW_USEDEFAULT) {
        width = manager.screenWidth();
        height = manager.screenHeight();
    }
    auto window = std::make_unique<Window>();
    window->windowClass = windowClass;
    window->text = std::u16string(view(windowName));
    // WS_VISIBLE is held back until WM_CREATE has succeeded. ShowWindow then sees a real change
    // from hidden to shown, and so invalidates the window and sends WM_SHOWWINDOW.
    window->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    window->exStyle = exStyle;
    window->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (style & WS_CHILD) {
        window->parent = parent;
        // For a child the menu argument carries its control id, the one GetDlgItem searches for.
        window->id = reinterpret_cast<UINT_PTR>(menu);
    } else if (parent) {
        // An owner is a top-level window: when the given parent is a child, the top-level window
        // it stands in becomes the owner.
        window->owner = manager.topLevelOf(parent);
    }
    window->procedure = windowClass->procedure;
    window->instance = instance;
    window->thread = self;
    window->threadId = self->id();
    window->pid = callerPid();
    // DWL_MSGRESULT and DWL_USER live in this state; for windows of other classes those indexes
    // fail with ERROR_INVALID_INDEX.
    if (equalsIgnoreCase(windowClass->name, u"Dialog")) {
        window->dialog = std::make_unique<DialogState>();
    }
    // Ownership passes to the manager, and the local pointer is empty from here on.
    HWND handle = manager.insert(std::move(window));

    // The height comes before the width and y before x, as CREATESTRUCT lays them out. The style
    // is the one asked for, with WS_VISIBLE if it was given. The structure is on the stack, so the
    // procedure may not keep its address.
    CREATESTRUCT create{parameter,  instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                        windowName, className, exStyle};
    // A result of -1 means the window refuses to be made; it is then destroyed in the usual way,
    // so it also gets WM_DESTROY.
    if (callWindowProcedure(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        destroyWindow(handle);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if ((style & WS_VISIBLE) && manager.find(handle)) {
        ShowWindow(handle, SW_SHOW);
    }
    // Looked up once more, since the messages sent while showing the window may have ended in its
    // destruction.
    return manager.find(handle) ? handle : nullptr;
}

namespace platform::user {

bool destroyWindow(HWND handle) {
    WindowManager& manager = windowManager();
    Window* window = manager.find(handle);
    // The flag turns away a second call for a window already on its way out, such as one made from
    // its own WM_DESTROY handler.
    if (!window || window->destroying) {
        return false;
    }
    window->destroying = true;
    // Both are noted now, because the window may be gone by the time activation is settled at the
    // end.
    bool wasForeground = manager.foreground() == handle;
    HWND owner = window->owner;

    // Owned windows go first, then the window itself, then its children.
    std::vector<HWND> owned;
    // The handles are gathered before any is destroyed, since destroying a window changes the list
    // being walked. One that has vanished by its turn makes destroyWindow return false, and the
    // loop goes on.
    for (HWND top : manager.zOrder()) {
        if (Window* w = manager.find(top); w && w->owner == handle) {
            owned.push_back(top);
        }
    }
    for (HWND ownedWindow : owned) {
        destroyWindow(ownedWindow);
    }
    // Sent while the children still exist, so the handler can read their state for the last time.
    callWindowProcedure(handle, WM_DESTROY, 0, 0);
    if (Window* still = manager.find(handle)) {
        // A copy, because destroying a child alters the parent's list under the loop. The window
        // is looked up again first, as the WM_DESTROY handler has run since.
        std::vector<HWND> children = still->children;
        for (HWND child : children) {
            destroyWindow(child);
        }
    }
    // What the window showed is painted again by the windows beneath.
    RECT exposed{};
    // The place must be measured before the window is removed, while its handle still resolves.
    // For a hidden window the rectangle stays empty.
    if (IsWindowVisible(handle)) {
        GetWindowRect(handle, &exposed);
    }
    manager.remove(handle);
    // Comes after the removal, so the window is no longer among those that could be asked to paint
    // there.
    exposeScreenRect(exposed);
    if (wasForeground) {
        activateAfterClose(owner);
    }
    return true;
}

} // namespace platform::user

// Programs may destroy windows of the calling thread alone. That check is made here and not in
// destroyWindow, which the window system calls directly.
BOOL DestroyWindow(HWND handle) {
    Window* window = windowOrError(handle);
    if (!window) {
        return FALSE;
    }
    SimThread* self = Scheduler::current();
    if (!self || window->threadId != self->id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return destroyWindow(handle) ? TRUE : FALSE;
}

// Unlike most calls here that take a handle, it leaves the last error alone when the window does
// not exist.
BOOL IsWindow(HWND window) {
    return windowManager().find(window) ? TRUE : FALSE;
}

// The window and each parent above it must have WS_VISIBLE. A hidden owner does not count, as the
// walk stops at the top-level window.
BOOL IsWindowVisible(HWND handle) {
    Window* window = windowManager().find(handle);
    while (window) {
        if (!window->visible()) {
            return FALSE;
        }
        window = window->isChild() ? windowManager().find(window->parent) : nullptr;
    }
    // The loop ends the same way for a chain that is shown throughout and for a handle that was
    // never found; this lookup tells the two apart.
    return windowManager().find(handle) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND handle) {
    Window* window = windowManager().find(handle);
    return window && (window->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call, not whether the call succeeded.
BOOL EnableWindow(HWND handle, BOOL enable) {
    Window* window = windowOrError(handle);
    if (!window) {
        return FALSE;
    }
    BOOL wasDisabled = (window->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable) {
        window->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
        window->style |= WS_DISABLED;
    }
    // Equal values mean a change: disabled and now enabled, or enabled and now disabled. Enabling
    // an enabled window sends no WM_ENABLE.
    if (static_cast<bool>(wasDisabled) == static_cast<bool>(enable)) {
        SendMessage(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

// Any command other than SW_HIDE just shows the window; neither its size nor the activation is
// changed here. The result is the window's own earlier WS_VISIBLE bit, whatever its ancestors
// were.
BOOL ShowWindow(HWND handle, int command) {
    Window* window = windowOrError(handle);
    if (!window) {
        return FALSE;
    }
    BOOL wasVisible = window->visible() ? TRUE : FALSE;
    if (command == SW_HIDE) {
        // Measured before the style bit is cleared, after which IsWindowVisible would say no.
        // Under a hidden ancestor it stays empty, as nothing was on the screen.
        RECT exposed{};
        if (IsWindowVisible(handle)) {
            GetWindowRect(handle, &exposed);
        }
        window->style &= ~static_cast<DWORD>(WS_VISIBLE);
        windowManager().layoutChanged();
        exposeScreenRect(exposed);
        // A hidden window must not stay in the foreground; its owner is handed over as the one to
        // consider next.
        if (windowManager().foreground() == handle) {
            activateAfterClose(window->owner);
        }
    } else {
        window->style |= WS_VISIBLE;
        windowManager().layoutChanged();
        // A window that was already shown has its contents and is not painted again.
        if (!wasVisible) {
            InvalidateRect(handle, nullptr, TRUE);
        }
    }
    // Sent on a change alone: a second SW_SHOW in a row sends nothing.
    if (static_cast<bool>(wasVisible) != (command != SW_HIDE)) {
        SendMessage(handle, WM_SHOWWINDOW, command != SW_HIDE ? TRUE : FALSE, 0);
    }
    return wasVisible;
}

// The null insertAfter has no effect, since SWP_NOZORDER keeps the order as it is.
BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(handle, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    Window* window = windowOrError(handle);
    if (!window) {
        return FALSE;
    }
    RECT old = window->rect;
    RECT rect = old;
    // Where the window stood on the screen, noted before its rectangle changes; empty if it was
    // not visible.
    RECT oldOnScreen{};
    if (IsWindowVisible(handle)) {
        GetWindowRect(handle, &oldOnScreen);
    }
    // A copy of the order, to be compared with the one that results and handed to zOrderChanged.
    std::vector<HWND> oldZOrder = windowManager().zOrder();
    if (!(flags & SWP_NOMOVE)) {
        // The far edges are worked out first, while left and top still give the old size. Moving a
        // window from 10..110 to x = 50 makes right 50 + 100 = 150; with left set first it would
        // come out as 110.
        rect.right = x + (rect.right - rect.left);
        rect.bottom = y + (rect.bottom - rect.top);
        rect.left = x;
        rect.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        // Uses the left and top already moved above, so a move and a resize in one call combine.
        // Negative sizes count as zero.
        rect.right = rect.left + std::max(width, 0);
        rect.bottom = rect.top + std::max(height, 0);
    }
    window->rect = rect;
    windowManager().layoutChanged();
    if (!(flags & SWP_NOZORDER) && !window->isChild()) {
        if (insertAfter == HWND_TOPMOST) {
            window->exStyle |= WS_EX_TOPMOST;
        } else if (insertAfter == HWND_NOTOPMOST) {
            window->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        }
        if (insertAfter != HWND_BOTTOM) {
            windowManager().bringToTop(handle);
        }
    }
    // Comes after the new rectangle is stored, so a window shown by this call appears at its new
    // place.
    if (flags & SWP_SHOWWINDOW) {
        ShowWindow(handle, SW_SHOWNA);
    } else if (flags & SWP_HIDEWINDOW) {
        ShowWindow(handle, SW_HIDE);
    }
    bool moved = old.left != rect.left || old.top != rect.top;
    bool resized = (old.right - old.left) != (rect.right - rect.left) ||
                   (old.bottom - old.top) != (rect.bottom - rect.top);
    // Compared by place and size, so a call that changes neither sends no messages and paints
    // nothing here.
    if (moved || resized) {
        exposeScreenRect(oldOnScreen);
    }
    if (oldZOrder != windowManager().zOrder()) {
        zOrderChanged(oldZOrder);
    }
    if (moved || resized) {
        SendMessage(handle, WM_WINDOWPOSCHANGED, 0, 0);
        // WM_SIZE carries the client size, without the scroll bars, and a plain move does not send
        // it.
        if (resized) {
            RECT client = clientAreaOf(*window);
            SendMessage(handle, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
        }
        if (!(flags & SWP_NOREDRAW)) {
            InvalidateRect(handle, nullptr, TRUE);
        }
    }
    return TRUE;
}

// The corner comes from the chain of parents and the size from the window's own rect. Right and
// bottom lie just past the last pixel, so their differences from left and top are the size.
BOOL GetWindowRect(HWND handle, LPRECT rect) {
    Window* window = windowOrError(handle);
    if (!window || !rect) {
        return FALSE;
    }
    POINT origin = originOnScreen(window);
    *rect = RECT{origin.x, origin.y, origin.x + (window->rect.right - window->rect.left),
                 origin.y + (window->rect.bottom - window->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rect) {
    Window* window = windowOrError(handle);
    if (!window || !rect) {
        return FALSE;
    }
    // Windows of this shell have no frame of their own (the title lives in the taskbar): the
    // client area is the whole window less its scroll bars.
    *rect = clientAreaOf(*window);
    return TRUE;
}

namespace {

enum class PointMapping { ClientToScreen, ScreenToClient };

/// Moves a point between a window's client coordinates and the screen's, which differ by where
/// the client area's corner stands on the screen.
BOOL mapPoint(HWND handle, LPPOINT point, PointMapping mapping) {
    Window* window = windowOrError(handle);
    if (!window || !point) {
        return FALSE;
    }
    POINT origin = originOnScreen(window);
    // The two mappings differ in sign alone: with the corner at (15, 25), client point (2, 3) is
    // screen point (17, 28), and subtracting leads back. This works because the client area starts
    // at the window's own corner.
    int sign = mapping == PointMapping::ClientToScreen ? 1 : -1;
    point->x += sign * origin.x;
    point->y += sign * origin.y;
    return TRUE;
}

} // namespace

BOOL ClientToScreen(HWND handle, LPPOINT point) {
    return mapPoint(handle, point, PointMapping::ClientToScreen);
}

BOOL ScreenToClient(HWND handle, LPPOINT point) {
    return mapPoint(handle, point, PointMapping::ScreenToClient);
}

// Walks the top-level windows from the top of the order down, so of several matches the uppermost
// wins. A null class or title matches any window; a class is compared without regard to case and a
// title exactly.
HWND FindWindow(LPCWSTR className, LPCWSTR windowName) {
    WindowManager* manager = currentWindowManager();
    if (!manager) {
        return nullptr;
    }
    for (HWND handle : manager->zOrder()) {
        Window* window = manager->find(handle);
        // A window being destroyed is still in the list while its WM_DESTROY handler runs, and is
        // not to be found any more.
        if (!window || window->destroying) {
            continue;
        }
        if (className && !equalsIgnoreCase(window->windowClass->name, view(className))) {
            continue;
        }
        if (windowName && window->text != view(windowName)) {
            continue;
        }
        return handle;
    }
    return nullptr;
}

HWND GetWindow(HWND handle, UINT relation) {
    WindowManager& manager = windowManager();
    Window* window = windowOrError(handle);
    if (!window) {
        return nullptr;
    }
    if (relation == GW_CHILD) {
        // Earlier in the list means higher in the order, so this is the topmost child.
        return window->children.empty() ? nullptr : window->children.front();
    }
    if (relation == GW_OWNER) {
        return window->owner;
    }
    const std::vector<HWND>& siblings =
        window->isChild() ? manager.find(window->parent)->children : manager.zOrder();
    auto it = std::find(siblings.begin(), siblings.end(), handle);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST:
        return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT:
        // At the end of the list, as at its start for GW_HWNDPREV, the answer is null without an
        // error being set.
        return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == siblings.end() || it == siblings.begin()) ? nullptr : *(it - 1);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

// For a top-level window the answer is its owner, as in Windows. Null with no error set means it
// has none.
HWND GetParent(HWND handle) {
    Window* window = windowOrError(handle);
    if (!window) {
        return nullptr;
    }
    return window->isChild() ? window->parent : window->owner;
}

// Searches the direct children and not theirs; if two share an id, the one earlier in the list is
// returned.
HWND GetDlgItem(HWND dialog, int id) {
    Window* window = windowOrError(dialog);
    if (!window) {
        return nullptr;
    }
    for (HWND child : window->children) {
        Window* control = windowManager().find(child);
        if (control && static_cast<int>(control->id) == id) {
            return child;
        }
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

// A top-level window has no control id and gives 0 without an error.
int GetDlgCtrlID(HWND handle) {
    Window* window = windowOrError(handle);
    return window && window->isChild() ? static_cast<int>(window->id) : 0;
}

int GetClassName(HWND handle, LPWSTR className, int maxCount) {
    Window* window = windowOrError(handle);
    return window ? copyText(window->windowClass->name, className, maxCount) : 0;
}

// Reads the stored text directly, without sending WM_GETTEXT, so the window's procedure has no say
// in it.
int GetWindowText(HWND handle, LPWSTR text, int maxCount) {
    Window* window = windowOrError(handle);
    return window ? copyText(window->text, text, maxCount) : 0;
}

// Counts UTF-16 units without the terminator; a buffer for GetWindowText needs one more.
int GetWindowTextLength(HWND handle) {
    Window* window = windowOrError(handle);
    return window ? static_cast<int>(window->text.size()) : 0;
}

// Goes through the window's procedure, so a control can take the text its own way; nothing is
// stored here.
BOOL SetWindowText(HWND handle, LPCWSTR text) {
    if (!windowOrError(handle)) {
        return FALSE;
    }
    return SendMessage(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// A result of 0 can be the stored value or a failure; an index that does not apply sets
// ERROR_INVALID_INDEX.
LONG_PTR GetWindowLongPtr(HWND handle, int index) {
    Window* window = windowOrError(handle);
    if (!window) {
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance);
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(window->isChild() ? window->parent : window->owner);
    case GWL_STYLE:
        // Passing through LONG extends the sign, so a style with its top bit set, such as
        // WS_POPUP, comes back negative just as it does from GetWindowLong.
        return static_cast<LONG_PTR>(static_cast<LONG>(window->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(window->exStyle));
    case GWL_USERDATA:
        return window->userData;
    case GWL_ID:
        return static_cast<LONG_PTR>(window->id);
    case DWL_MSGRESULT:
        if (window->dialog) {
            return window->dialog->messageResult;
        }
        break;
    case DWL_USER:
        if (window->dialog) {
            return window->dialog->user;
        }
        break;
    default:
        break;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetWindowLongPtr(HWND handle, int index, LONG_PTR value) {
    Window* window = windowOrError(handle);
    if (!window) {
        return 0;
    }
    // Read before anything is written, as the cases below return the old value.
    LONG_PTR previous = GetWindowLongPtr(handle, index);
    switch (index) {
    case GWL_WNDPROC:
        // A null procedure is refused, and the window keeps the one it has.
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        window->procedure = reinterpret_cast<WNDPROC>(value);
        return previous;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        (index == GWL_STYLE ? window->style : window->exStyle) = static_cast<DWORD>(value);
        // The style holds the bits for visibility and for the scroll bars, so writing it can
        // change what is shown and how large the client area is.
        windowManager().layoutChanged();
        // The window hears of it, so that a control can lay itself out again in its new mode.
        STYLESTRUCT styles{static_cast<DWORD>(previous), static_cast<DWORD>(value)};
        // Sent after the new value is stored, so a handler that asks for the style gets the new
        // one. The structure is on the stack and is valid during the message alone.
        SendMessage(handle, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&styles));
        return previous;
    }
    case GWL_USERDATA:
        window->userData = value;
        return previous;
    case GWL_ID:
        window->id = static_cast<UINT_PTR>(value);
        return previous;
    case DWL_MSGRESULT:
        if (window->dialog) {
            window->dialog->messageResult = value;
            return previous;
        }
        break;
    case DWL_USER:
        if (window->dialog) {
            window->dialog->user = value;
            return previous;
        }
        break;
    default:
        break;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// Keeps the low 32 bits, so a procedure address or another wide value needs the pointer form.
LONG GetWindowLong(HWND handle, int index) {
    return static_cast<LONG>(GetWindowLongPtr(handle, index));
}

LONG SetWindowLong(HWND handle, int index, LONG value) {
    if (index == GWL_WNDPROC) {
        // A procedure address does not fit in 32 bits on this device; it takes the pointer form.
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // A negative value is sign-extended on the way in, and the old value is cut to 32 bits on the
    // way out.
    return static_cast<LONG>(SetWindowLongPtr(handle, index, value));
}

LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

// Both ids were recorded when the window was created. processId may be null when the caller wants
// the thread alone.
DWORD GetWindowThreadProcessId(HWND handle, LPDWORD processId) {
    Window* window = windowOrError(handle);
    if (!window) {
        return 0;
    }
    if (processId) {
        *processId = window->pid;
    }
    return window->threadId;
}

int GetSystemMetrics(int index) {
    // May be null; the screen's sizes are then 0, while the fixed metrics below are still
    // answered.
    WindowManager* manager = currentWindowManager();
    switch (index) {
    case SM_CXSCREEN:
        return manager ? manager->screenWidth() : 0;
    case SM_CYSCREEN:
        return manager ? manager->screenHeight() : 0;
    case SM_CXVSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYHSCROLL:
        // One thickness serves both bars and their arrow buttons; it is the constant that
        // scrollBarRectOf lays the bars out with.
        return controls::kScrollBarSizePx;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}
