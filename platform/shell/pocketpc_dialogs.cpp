// Pocket PC dialogs: full-screen set-up with the title bar's ok button, the menu bar along the
// bottom, tap-and-hold recognition and the soft input panel.
#include "shell/pocketpc_dialogs.h"

#include "shell/input_panel.h"

#include <cstdlib>

#include "kernel/kernel.h"
#include "platform/gdi.h"
#include "platform/host/title_ok.h"
#include "user/paint_scope.h"
#include "user/window_manager.h"

using namespace platform;
using namespace platform::user;

namespace {

// Painting and hit-testing both take the button's place from here, so they cannot drift apart. A
// bar 240 px wide gives left 150, right 180, top 2 and bottom 24.
RECT sipButtonRect(int barWidth) {
    int left = barWidth / 2 + 30;
    return RECT{left, 2, left + 30, shell::kMenuBarHeight - 2};
}

/// Moves a full-screen dialog's bottom to the menu bar's top, or to the screen's bottom.
void fitFullScreen(HWND dialog, const DialogState& state) {
    WindowManager& manager = windowManager();
    bool aboveBar =
        state.menuBar && IsWindow(state.menuBar) && !(state.pocketPcFlags & SHIDIF_FULLSCREENNOMENUBAR);
    int bottom = manager.screenHeight() - (aboveBar ? shell::kMenuBarHeight : 0);
    // With SHIDIF_SIZEDLG alone the raised panel's top replaces the bottom worked out above.
    // SHIDIF_SIZEDLGFULLSCREEN keeps the dialog's full height and lets the panel cover part of it.
    if ((state.pocketPcFlags & SHIDIF_SIZEDLG) && !(state.pocketPcFlags & SHIDIF_SIZEDLGFULLSCREEN) &&
        shell::inputPanelUp()) {
        bottom = shell::inputPanelRect().top;
    }
    SetWindowPos(dialog, nullptr, 0, shell::kTaskbarHeight, manager.screenWidth(),
                 bottom - shell::kTaskbarHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

/// A dialog the shell sized to the screen that has not followed the turned screen's width itself
/// takes the turned screen's size (and WM_SIZE with it); a move of the input panel is left to the
/// dialog.
void refitTurnedDialog(HWND dialog, WPARAM setting) {
    Window* window = windowManager().find(dialog);
    // The width tells whether the dialog still needs fitting: one that already spans the new
    // screen width keeps the size it has.
    if (setting != SPI_SETSIPINFO && window && window->dialog &&
        window->rect.right - window->rect.left != windowManager().screenWidth()) {
        fitFullScreen(dialog, *window->dialog);
    }
}

void placeMenuBar(HWND bar) {
    WindowManager& manager = windowManager();
    SetWindowPos(bar, nullptr, 0, manager.screenHeight() - shell::kMenuBarHeight, manager.screenWidth(),
                 shell::kMenuBarHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT menuBarProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PaintScope paint(bar);
        HDC dc = paint.dc();
        RECT client = paint.client();
        FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, client.right, 0);
        Window* window = windowManager().find(bar);
        // userData holds the dwFlags given to SHCreateMenuBar, so the button can be hidden per
        // bar; the tap handler below makes the same test.
        if (window && !(window->userData & SHCMBF_HIDESIPBUTTON)) {
            // The input panel button: a small keyboard.
            RECT button = sipButtonRect(client.right);
            Rectangle(dc, button.left + 4, button.top + 5, button.right - 4, button.bottom - 5);
            // Draws the keys as dashes 2 px long, 4 px apart. For a button from 150 to 180, x
            // takes 158, 162, 166 and 170.
            for (int x = button.left + 8; x < button.right - 6; x += 4) {
                MoveToEx(dc, x, button.top + 9, nullptr);
                LineTo(dc, x + 2, button.top + 9);
            }
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        Window* window = windowManager().find(bar);
        RECT client{};
        GetClientRect(bar, &client);
        RECT button = sipButtonRect(client.right);
        // The casts to SHORT keep the sign, so a release left of or above the bar gives a negative
        // coordinate instead of a large positive one.
        POINT point{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        if (window && !(window->userData & SHCMBF_HIDESIPBUTTON) && point.x >= button.left &&
            point.x < button.right && point.y >= button.top && point.y < button.bottom &&
            !shell::inputPanelLocked()) {
            shell::setInputPanel(!shell::inputPanelUp());
        }
        return 0;
    }
    case WM_SETTINGCHANGE:
        // The screen turned: the bar stays along the bottom.
        placeMenuBar(bar);
        return 0;
    default:
        return DefWindowProc(bar, message, wParam, lParam);
    }
}

bool ensureMenuBarClass() {
    WindowManager& manager = windowManager();
    if (manager.findClass(shell::kMenuBarClass, 0)) {
        return true;
    }
    return manager.registerSystemClass(shell::kMenuBarClass, menuBarProcedure);
}

// Tests a square, not a circle, around the point where the stylus went down, with its edge
// included: from (100, 50), a move to (105, 45) is still near and one to (106, 50) is not. Both
// points must be in client coordinates.
bool nearDown(POINT down, LPARAM lParam) {
    int x = static_cast<SHORT>(LOWORD(lParam));
    int y = static_cast<SHORT>(HIWORD(lParam));
    return std::abs(x - down.x) <= shell::kHoldSlopPx && std::abs(y - down.y) <= shell::kHoldSlopPx;
}

} // namespace

namespace platform::shell {

bool hasTitleOkButton(HWND handle) {
    WindowManager* manager = currentWindowManager();
    Window* window = manager ? manager->find(handle) : nullptr;
    return window && (window->exStyle & WS_EX_CAPTIONOKBTN) != 0;
}

void pressTitleOkButton(HWND window) {
    if (hasTitleOkButton(window)) {
        SendNotifyMessage(window, WM_COMMAND, kTitleOkCommand, 0);
    }
}

} // namespace platform::shell

BOOL SHInitDialog(PSHINITDLGINFO info) {
    if (!info || !(info->dwMask & SHIDIM_FLAGS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Window* window = windowManager().find(info->hDlg);
    if (!window || window->isChild()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (info->dwFlags & SHIDIF_DONEBUTTON) {
        window->exStyle |= WS_EX_CAPTIONOKBTN;
    }
    // The flags are kept because the dialog is fitted again later, when SHCreateMenuBar attaches a
    // bar or the screen turns.
    if (window->dialog) {
        window->dialog->pocketPcFlags = info->dwFlags;
    }
    // Lowering comes before the fitting below, which reads the panel's state; the other way round,
    // the dialog would be sized to the top of a panel about to go down.
    if (info->dwFlags & SHIDIF_SIPDOWN) {
        shell::setInputPanel(false);
    }
    if (info->dwFlags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) {
        if (window->dialog) {
            window->dialog->followScreenTurn = refitTurnedDialog;
        }
        // A window without dialog state is fitted once from these flags. It gets no
        // followScreenTurn, so a turned screen does not refit it through this path.
        DialogState fallback;
        fallback.pocketPcFlags = info->dwFlags;
        fitFullScreen(info->hDlg, window->dialog ? *window->dialog : fallback);
    }
    return TRUE;
}

BOOL SHCreateMenuBar(PSHMENUBARINFO info) {
    if (!info || info->cbSize < sizeof(SHMENUBARINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowManager& manager = windowManager();
    Window* parent = manager.find(info->hwndParent);
    if (!parent || !ensureMenuBarClass()) {
        SetLastError(parent ? ERROR_OUTOFMEMORY : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // FIXME: bars with menus from a toolbar resource are not built; every bar is the empty bar.
    HWND owner = manager.topLevelOf(info->hwndParent);
    DWORD style = WS_POPUP | ((info->dwFlags & SHCMBF_HIDDEN) ? 0 : WS_VISIBLE);
    HWND bar = CreateWindowEx(WS_EX_NOACTIVATE, shell::kMenuBarClass, nullptr, style, 0,
                              manager.screenHeight() - shell::kMenuBarHeight, manager.screenWidth(),
                              shell::kMenuBarHeight, owner, nullptr, nullptr, nullptr);
    if (!bar) {
        return FALSE;
    }
    // Stores the flags where menuBarProcedure looks for SHCMBF_HIDESIPBUTTON.
    SetWindowLongPtr(bar, GWL_USERDATA, static_cast<LONG_PTR>(info->dwFlags));
    info->hwndMB = bar;
    Window* ownerWindow = manager.find(owner);
    if (ownerWindow && ownerWindow->dialog) {
        ownerWindow->dialog->menuBar = bar;
        // SHInitDialog may have fitted the dialog before the bar existed, down to the screen's
        // bottom; fitting again makes room for the bar. SHIDIF_FULLSCREENNOMENUBAR alone needs no
        // second fit, as its bottom ignores the bar.
        if (ownerWindow->dialog->pocketPcFlags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN)) {
            fitFullScreen(owner, *ownerWindow->dialog);
        }
    }
    return TRUE;
}

// Waits on the calling thread until the stylus has been held long enough or something else settles
// the matter, and returns GN_CONTEXTMENU or 0. It reads the thread's posted queue directly instead
// of dispatching from it, so the messages that end the wait are still there for the window's
// normal handling.
DWORD SHRecognizeGesture(PSHRGINFO info) {
    kernel::SimThread* self = kernel::Scheduler::current();
    if (!info || info->cbSize < sizeof(SHRGINFO) || !self || !IsWindow(info->hwndClient)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HWND client = info->hwndClient;
    kernel::Scheduler& scheduler = kernel::runningKernel().scheduler();
    ThreadUserState& queue = WindowManager::queueOf(*self);
    std::uint64_t holdMs = (info->dwFlags & SHRG_LONGDELAY) ? 2 * shell::kHoldTimeMs : shell::kHoldTimeMs;
    std::uint64_t deadline = scheduler.nowMs() + holdMs;
    HWND previousCapture = GetCapture();
    // With the capture, moves and the release reach the client even when the stylus slides off it;
    // otherwise the loop could miss them and report a hold.
    SetCapture(client);
    bool held = false;
    for (;;) {
        serveIncoming(queue);
        bool decided = false;
        for (auto it = queue.posted.begin(); it != queue.posted.end();) {
            if (it->hwnd == client && it->message == WM_MOUSEMOVE && nearDown(info->ptDown, it->lParam)) {
                it = queue.posted.erase(it); // a tremble of the stylus is no move
                continue;
            }
            if (it->hwnd == client && (it->message == WM_MOUSEMOVE || it->message == WM_LBUTTONUP ||
                                       it->message == WM_LBUTTONDOWN)) {
                decided = true; // left in the queue for the window
                break;
            }
            ++it;
        }
        if (decided || !IsWindow(client)) {
            break;
        }
        // Checked after the queue scan, so a release or a larger move already posted wins over a
        // deadline that has passed meanwhile.
        if (scheduler.nowMs() >= deadline) {
            held = true;
            break;
        }
        // Counted after the trembles are erased. Messages left for other windows are part of the
        // count, so they do not wake the thread again; a change in the count or incoming work
        // does, and then the whole queue is scanned anew.
        std::size_t seen = queue.posted.size();
        scheduler.block([&] { return queue.posted.size() != seen || !queue.incoming.empty(); }, deadline);
    }
    // If the capture has moved elsewhere during the wait, it is left with its new holder.
    if (GetCapture() == client) {
        SetCapture(previousCapture);
    }
    if (!held) {
        return 0;
    }
    if (info->dwFlags & SHRG_NOTIFYPARENT) {
        HWND parent = GetParent(client);
        NMRGINFO notice{};
        notice.hdr.hwndFrom = client;
        notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(client));
        notice.hdr.code = GN_CONTEXTMENU;
        notice.ptAction = info->ptDown;
        // ptDown is in client coordinates, but the parent gets the point in screen coordinates.
        ClientToScreen(client, &notice.ptAction);
        if (parent) {
            // The notice lives on this stack frame, which is enough because SendMessage returns
            // after the parent has handled it. Without a parent the gesture is still reported
            // through the return value.
            SendMessage(parent, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
        }
    }
    return GN_CONTEXTMENU;
}

BOOL SipGetInfo(SIPINFO* info) {
    // The keyboard has no input method data to hand out: asking for some fails.
    if (!info || info->cbSize < sizeof(SIPINFO) || info->dwImDataSize != 0 || !currentWindowManager()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowManager& manager = windowManager();
    bool up = shell::inputPanelUp();
    info->fdwFlags = (up ? SIPF_ON : SIPF_OFF) | SIPF_DOCKED | (shell::inputPanelLocked() ? SIPF_LOCKED : 0);
    info->rcSipRect = shell::inputPanelRect();
    // The area between the taskbar and the panel when it is up, else the menu bar's top. The strip
    // for the menu bar is left out whether or not a bar exists.
    info->rcVisibleDesktop = RECT{0, shell::kTaskbarHeight, manager.screenWidth(),
                                  up ? info->rcSipRect.top : manager.screenHeight() - shell::kMenuBarHeight};
    return TRUE;
}

BOOL SipSetInfo(SIPINFO* info) {
    if (!info || info->cbSize < sizeof(SIPINFO) || !kernel::currentKernel() || !currentWindowManager()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The panel is docked and keeps its size; only its state and lock are the caller's to set.
    shell::setInputPanelLocked((info->fdwFlags & SIPF_LOCKED) != 0);
    // A missing flag counts as a request too: without SIPF_ON the panel goes down, and without
    // SIPF_LOCKED the lock is released. A caller that wants to change one of them must pass the
    // other's current state along, as SipGetInfo reports it.
    shell::setInputPanel((info->fdwFlags & SIPF_ON) != 0);
    return TRUE;
}
