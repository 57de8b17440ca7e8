// The window system's state: classes, windows, the z-order of top-level windows, activation, and
// the per-thread message queues.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/scheduler.h"
#include "platform/host/handle_table.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "user/scroll_state.h"

namespace platform::user {

struct WindowClass {
    std::u16string name;
    WNDPROC procedure = nullptr;
    UINT style = 0;
    HBRUSH background = nullptr;
    HINSTANCE instance = nullptr;
    DWORD pid = 0; // 0: a class of the system, available to every process
};

/// State of a window of the dialog class: the dialog procedure and the result of a modal run.
struct DialogState {
    DLGPROC procedure = nullptr;
    LONG_PTR messageResult = 0; // DWL_MSGRESULT
    LONG_PTR user = 0;          // DWL_USER
    bool ended = false;
    INT_PTR result = 0;
    // Set by the dialog manager (user/dialog_manager.h) for dialogs made from templates.
    HFONT font = nullptr; // WM_GETFONT; the dialog deletes it when it owns it
    bool ownsFont = false;
    int baseUnitX = 0; // dialog base units of the font, in pixels
    int baseUnitY = 0;
    HWND savedFocus = nullptr; // the control that had the focus when the dialog lost activation
    DWORD pocketPcFlags = 0;   // the SHInitDialog flags the dialog was made with
    HWND menuBar = nullptr;    // its SHCreateMenuBar bar, if any
    // Set by the shell for the dialogs it sizes to the screen: called with each WM_SETTINGCHANGE's
    // wParam after the dialog's procedure had it, to fit the dialog to a turned screen.
    void (*followScreenTurn)(HWND dialog, WPARAM setting) = nullptr;
};

/// Per-window state of a system control class, attached at creation and freed with the window.
struct ControlState {
    virtual ~ControlState() = default;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{}; // in the parent's client coordinates; screen coordinates for a top-level window
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children; // top of the sibling order first
    UINT_PTR id = 0;
    LONG_PTR userData = 0;
    HICON smallIcon = nullptr; // set by WM_SETICON; not owned
    HICON bigIcon = nullptr;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    kernel::SimThread* thread = nullptr;
    DWORD threadId = 0;
    DWORD pid = 0;
    bool destroying = false;
    bool needsPaint = false;
    bool needsErase = false;
    RECT updateRect{}; // client coordinates; meaningful while needsPaint
    WindowScrollBars scrollBars;
    std::unique_ptr<DialogState> dialog;
    std::unique_ptr<ControlState> control;

    bool isChild() const { return (style & WS_CHILD) != 0 && parent; }
    bool visible() const { return (style & WS_VISIBLE) != 0; }
};

/// A message sent to a window of another thread, waiting for its answer.
struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    /// Text the lParam points to, for a message sent from outside the device (the console's
    /// WM_SETTEXT): kept with the message, so it lives as long as the message may be read.
    std::u16string text;
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT periodMs = 0;
    std::uint64_t dueMs = 0;
    TIMERPROC procedure = nullptr;
};

struct ThreadUserState {
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> incoming;
    std::vector<Timer> timers;
    std::vector<HWND> paintPending;
    bool quitPosted = false;
    int quitCode = 0;
    bool ended = false;
    // When the thread last served the messages sent to it, and whether it waits for messages now
    // (in GetMessage, WaitMessage or its own SendMessage): a thread that has done neither for a
    // while is taken as not responding.
    std::uint64_t lastServedMs = 0;
    bool waitingForMessages = false;
};

class WindowManager {
  public:
    WindowManager(int screenWidth, int screenHeight);

    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }
    void setScreenSize(int width, int height) {
        m_screenWidth = width;
        m_screenHeight = height;
        layoutChanged();
    }
    /// The display's orientation: DMDO_0, DMDO_90 or DMDO_270.
    DWORD orientation() const { return m_orientation; }
    void setOrientation(DWORD orientation) { m_orientation = orientation; }

    // Classes.
    std::shared_ptr<WindowClass> findClass(std::u16string_view name, DWORD pid) const;
    bool registerClass(std::shared_ptr<WindowClass> windowClass);
    /// Registers a class of the system (pid 0), which every process can create windows of; false
    /// when a system class of that name exists already.
    bool registerSystemClass(std::u16string_view name, WNDPROC procedure, UINT style = 0,
                             HBRUSH background = nullptr);
    bool unregisterClass(std::u16string_view name, DWORD pid);

    // Windows.
    Window* find(HWND handle);
    HWND insert(std::unique_ptr<Window> window);
    /// Removes a window and its children from every table, without sending anything.
    void remove(HWND handle);
    /// Top-level windows, top first.
    const std::vector<HWND>& zOrder() const { return m_zOrder; }
    void bringToTop(HWND handle);
    HWND topLevelOf(HWND handle);
    /// True when ancestor is handle's parent, its parent's parent, and so on (a window is not its
    /// own ancestor).
    bool isAncestor(HWND ancestor, HWND handle);

    /// Moves whenever a window is created, destroyed, shown, hidden, moved, resized or restacked,
    /// or the screen changes size: what a device context's clip depends on. Whatever changes one
    /// of those calls layoutChanged().
    std::uint64_t layoutGeneration() const { return m_layoutGeneration; }
    void layoutChanged() { ++m_layoutGeneration; }
    /// Calls f for a window and all its descendants, parents before children.
    void forEachDescendant(HWND handle, const std::function<void(Window&)>& f);
    std::vector<HWND> windowsOfThread(DWORD threadId);
    std::vector<HWND> windowsOfProcess(DWORD pid);

    // Activation.
    HWND foreground() { return find(m_foreground) ? m_foreground : nullptr; }
    void setForegroundRaw(HWND handle);
    /// Asks for `message` to be posted to `watcher` whenever the foreground window changes or the
    /// foreground window's text does; the request ends with the watcher.
    void watchForeground(HWND watcher, UINT message);
    /// Tells the watchers that the foreground window or its text changed.
    void foregroundChanged();
    HWND focus() { return find(m_focus) ? m_focus : nullptr; }
    void setFocusRaw(HWND handle) { m_focus = handle; }
    HWND capture() { return find(m_capture) ? m_capture : nullptr; }
    void setCaptureRaw(HWND handle) { m_capture = handle; }

    // Queues.
    static ThreadUserState& queueOf(kernel::SimThread& thread);

    std::uint64_t nextTimerSerial() { return ++m_timerSerial; }

  private:
    int m_screenWidth;
    int m_screenHeight;
    DWORD m_orientation = 0;
    HandleTable<std::unique_ptr<Window>> m_windows{HandleKind::Window};
    std::vector<std::shared_ptr<WindowClass>> m_classes;
    std::vector<HWND> m_zOrder;
    HWND m_foreground = nullptr;
    std::vector<std::pair<HWND, UINT>> m_foregroundWatchers;
    HWND m_focus = nullptr;
    HWND m_capture = nullptr;
    std::uint64_t m_timerSerial = 0;
    std::uint64_t m_layoutGeneration = 1;
};

/// The window system of the booted machine.
WindowManager& windowManager();
WindowManager* currentWindowManager();
void setCurrentWindowManager(WindowManager* manager);

/// Hands GDI the window system's view of a window's region (installed when a window manager is
/// made; see gdi/dc.h).
void installWindowRegionSource();

/// Registers the system's own window classes (dialog, button, static).
void registerSystemClasses(WindowManager& manager);

// Messaging helpers shared by the window system's files.

/// Calls the window's procedure on the calling thread.
LRESULT callWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// Queues a message for the window's thread; false when the window is not valid.
bool postToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// Queues a sent message for the window's thread and returns it without waiting.
std::shared_ptr<SentMessage> queueSent(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
/// Runs the sent messages waiting for the calling thread.
void serveIncoming(ThreadUserState& queue);
/// Destroys a window as DestroyWindow does (the caller is its thread).
bool destroyWindow(HWND window);
/// Window-system cleanup for a thread or a process that ended.
void onThreadEnded(kernel::SimThread& thread);
void onProcessEnded(DWORD pid);

/// Runs a modal loop for a dialog window until EndDialog; the owner is disabled meanwhile.
INT_PTR runModalLoop(HWND dialog, HWND owner);

/// The control ids and text of a message box's buttons, for tests and the console.
HWND findButtonByText(HWND root, std::u16string_view text);

} // namespace platform::user
