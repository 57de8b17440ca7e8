// A test program with one host window for standard controls: the test creates its controls in
// the program, operates them from the host side and reads the host's notes of what it was told.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/booted_machine.h"

namespace controls_testing {

inline std::function<void(HWND)> g_create;
inline std::function<void(HWND)> g_afterCreate;
inline std::vector<std::string> g_notes;
inline HWND g_host = nullptr;
/// What the host answers to WM_CTLCOLORSTATIC; null leaves the default.
inline std::function<LRESULT(HDC, HWND)> g_ctlColorStatic;
/// Runs on a WM_COMMAND, after the note.
inline std::function<void(WPARAM)> g_onCommand;
/// Runs on the host's WM_INITMENUPOPUP.
inline std::function<void(HMENU)> g_onInitMenuPopup;
/// Answers a WM_NOTIFY, after the note ("notify <id> <code>", the code as a signed number).
inline std::function<LRESULT(const NMHDR&)> g_onNotify;

inline HMENU idOf(int id) {
    return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id));
}

inline LRESULT hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        g_notes.push_back("command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
        if (g_onCommand) {
            g_onCommand(wParam);
        }
        return 0;
    case WM_CTLCOLORSTATIC:
        if (g_ctlColorStatic) {
            return g_ctlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        }
        return 0;
    case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        g_notes.push_back("notify " + std::to_string(header.idFrom) + " " +
                          std::to_string(static_cast<int>(header.code)));
        return g_onNotify ? g_onNotify(header) : 0;
    }
    case WM_INITMENUPOPUP:
        g_notes.push_back("initmenupopup");
        if (g_onInitMenuPopup) {
            g_onInitMenuPopup(reinterpret_cast<HMENU>(wParam));
        }
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

inline int hostProgram(HINSTANCE instance, LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = hostProcedure;
    windowClass.lpszClassName = u"ControlHost";
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClass(&windowClass);
    g_host = CreateWindowEx(0, u"ControlHost", u"host", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr,
                            nullptr, instance, nullptr);
    SetForegroundWindow(g_host);
    if (g_create) {
        g_create(g_host);
    }
    if (g_afterCreate) {
        g_afterCreate(g_host);
    }
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return 0;
}

class ControlsTest : public ::testing::Test {
  protected:
    void TearDown() override {
        g_create = nullptr;
        g_afterCreate = nullptr;
        g_ctlColorStatic = nullptr;
        g_onCommand = nullptr;
        g_onInitMenuPopup = nullptr;
        g_onNotify = nullptr;
        g_notes.clear();
        g_host = nullptr;
    }

    /// Starts the host program, which runs create(host) and then serves its messages.
    void start(std::function<void(HWND)> create) {
        g_notes.clear();
        g_create = std::move(create);
        machine->registerBuiltin(u"\\Windows\\ctlhost.exe", hostProgram);
        ASSERT_TRUE(machine->launch(u"ctlhost", u"").ok());
        machine->runUntilIdle();
        ASSERT_NE(g_host, nullptr);
    }

    HWND control(int id) {
        HWND found = nullptr;
        machine->execute([&] { found = GetDlgItem(g_host, id); });
        return found;
    }

    LRESULT send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        LRESULT result = 0;
        machine->execute([&] { result = SendMessage(window, message, wParam, lParam); });
        machine->runUntilIdle();
        return result;
    }

    /// Sends from the window's own thread, for what only a device thread may do (create windows).
    LRESULT sendOnDevice(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        auto result = machine->send(window, message, wParam, lParam);
        EXPECT_TRUE(result.ok());
        return result.ok() ? *result : 0;
    }

    LRESULT sendText(HWND window, UINT message, WPARAM wParam, const char16_t* text) {
        return send(window, message, wParam, reinterpret_cast<LPARAM>(text));
    }

    std::u16string text(HWND window) {
        std::u16string out;
        machine->execute([&] {
            WCHAR buffer[512] = {};
            GetWindowText(window, buffer, 512);
            out = buffer;
        });
        return out;
    }

    RECT screenRect(HWND window) {
        RECT rect{};
        machine->execute([&] { GetWindowRect(window, &rect); });
        return rect;
    }

    void tapScreen(int x, int y) {
        machine->stylus(platform::StylusAction::Down, x, y);
        machine->stylus(platform::StylusAction::Up, x, y);
    }

    /// A tap at a point of the window's client area.
    void tap(HWND window, int x, int y) {
        RECT rect = screenRect(window);
        tapScreen(rect.left + x, rect.top + y);
    }

    void focus(HWND window) {
        machine->execute([&] { SetFocus(window); });
        machine->runUntilIdle();
    }

    std::uint32_t pixel(int x, int y) {
        platform::ScreenImage image = machine->screenImage();
        return image.pixels[static_cast<std::size_t>(y * image.width + x)];
    }

    /// Whether any pixel of a screen rectangle has the colour.
    bool anyPixel(const RECT& rect, std::uint32_t colour) {
        platform::ScreenImage image = machine->screenImage();
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                if (image.pixels[static_cast<std::size_t>(y * image.width + x)] == colour) {
                    return true;
                }
            }
        }
        return false;
    }

    testing_support::BootedMachine machine;
};

} // namespace controls_testing
