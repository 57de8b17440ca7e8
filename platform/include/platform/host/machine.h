// The host's side of a simulated device: boot it from an image folder, let it run in virtual or
// real time, and look at it or act on it from outside as the console does.
//
// Every member must be called from the host thread that owns the machine, never from inside the
// device. In real-time mode the device runs on its own driver thread and these calls are handed to
// it through a locked inbox.
//
// Several machines may run side by side in one process: each keeps its own registry, files,
// windows, handles and clock. Platform calls reach the machine they run for: a device thread its
// own, the host the one whose member it is inside (execute() runs work for that machine).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/host/event_log.h"
#include "platform/host/result.h"
#include "platform/types.h"

namespace platform {

enum class ClockMode { Virtual, RealTime };

struct MachineConfig {
    std::filesystem::path imageDir;
    ClockMode clock = ClockMode::Virtual;
    /// The device's wall clock at boot, in milliseconds since 1970-01-01 UTC.
    std::int64_t startUnixMs = 1136073600000; // 2006-01-01 00:00:00
    int screenWidth = 240;
    int screenHeight = 320;
};

struct ProcessInfo {
    DWORD pid = 0;
    std::u16string path;
    std::optional<DWORD> exitCode; // set once the process has ended
};

struct WindowInfo {
    HWND window = nullptr;
    std::u16string className;
    std::u16string title;
    RECT rect{};
    bool visible = false;
    DWORD pid = 0;
};

/// A built-in program of the device: its entry runs as the main thread of a new process.
using BuiltinEntry = int (*)(HINSTANCE instance, LPCWSTR commandLine);

/// The screen's pixels, row by row from the top, each 0x00RRGGBB.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

enum class StylusAction { Down, Move, Up };

class PLATFORM_API Machine {
  public:
    /// Opens the image (registry store and file system) and starts the kernel. A damaged registry
    /// store fails the boot with a message naming the file.
    static Result<std::unique_ptr<Machine>> boot(const MachineConfig& config);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const MachineConfig& config() const;

    /// Virtual mode: runs the device for ms of device time. Real-time mode: waits ms of wall time.
    void runFor(std::uint64_t ms);
    /// Runs every runnable thread until all are blocked, without moving the clock.
    void runUntilIdle();
    /// Runs a function on the device's side (between thread slices), and returns when it has run.
    void execute(const std::function<void()>& work);
    std::uint64_t uptimeMs() const;
    std::int64_t deviceUnixMs() const;
    void setDeviceUnixMs(std::int64_t unixMs);

    /// Registers a built-in program under a device path such as "\Windows\ctlpnl.exe", with the
    /// resources compiled for it (its icons, dialogs and strings).
    void registerBuiltin(std::u16string devicePath, BuiltinEntry entry,
                         std::span<const std::uint8_t> resources = {});
    /// Starts a program as the platform's create-process call does; returns its process id.
    Result<DWORD> launch(std::u16string_view pathOrName, std::u16string_view commandLine);
    std::vector<ProcessInfo> processes() const;
    std::vector<ProcessInfo> endedProcesses() const;

    /// Top-level windows, top of the z-order first.
    std::vector<WindowInfo> topLevelWindows() const;
    /// The first top-level window of the class (without regard to case) and, when given, exact title.
    HWND findWindow(std::u16string_view className, std::optional<std::u16string_view> title) const;
    HWND foregroundWindow() const;
    bool post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    /// Sends a message and runs the device until the window has answered. Fails when the window
    /// goes away or the device falls idle without answering.
    Result<LRESULT> send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    /// Sends a message whose lParam points to a terminated text (WM_SETTEXT), as send does. The
    /// text is copied and kept with the message until the window has read it, even when the send
    /// gives up waiting for the answer.
    Result<LRESULT> sendText(HWND window, UINT message, WPARAM wParam, std::u16string_view text);
    /// Taps the button with that text (ignoring '&') in the foreground window.
    Status clickButton(std::u16string_view text);

    /// The stylus at a screen point: it goes to the window under it (or the capture window), and
    /// going down activates the top-level window it lands in. The device runs until idle after.
    void stylus(StylusAction action, int x, int y);
    /// A key press (down then up) for the focus window, as a virtual key code.
    void key(UINT virtualKey);
    /// Characters for the focus window.
    void typeText(std::u16string_view text);
    ScreenImage screenImage() const;
    /// Turns the display to 0, 90 or 270 degrees, as the platform's display settings call does.
    Status rotate(int degrees);

    EventLog& events();

    struct Impl;

  private:
    friend PLATFORM_API std::uint64_t screenGeneration(const Machine& machine);
    explicit Machine(std::unique_ptr<Impl> impl);
    Result<LRESULT> sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                const std::optional<std::u16string_view>& text);
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform

namespace platform {

/// The layout of an image folder: the device's file system lives in one subfolder, the registry
/// store beside it, so the store is never reachable through a device path.
inline constexpr const char* kImageFilesFolder = "files";
inline constexpr const char* kImageRegistryFile = "registry.db";

} // namespace platform
