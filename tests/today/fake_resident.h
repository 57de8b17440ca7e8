// A stand-in for the resident program: a hidden "__NORVPLUS__" window that records each message
// of the system's protocol it is posted in the event log ("resident MESSAGE WPARAM LPARAM").
#pragma once

#include <string>

#include "platform/host/event_log.h"
#include "platform/platform.h"

namespace testing_support {

inline LRESULT fakeResidentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= 1024 && message < 4096) {
        platform::logDeviceEvent("resident " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                                 std::to_string(lParam));
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

inline int fakeResidentMain(HINSTANCE instance, LPCWSTR) {
    WNDCLASS windowClass = {};
    windowClass.lpfnWndProc = fakeResidentProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"__NORVPLUS__";
    RegisterClass(&windowClass);
    CreateWindowEx(0, u"__NORVPLUS__", u"Norv Plus for Palk", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                   instance, nullptr);
    MSG message = {};
    while (GetMessage(&message, nullptr, 0, 0) > 0)
        DispatchMessage(&message);
    return 0;
}

} // namespace testing_support
