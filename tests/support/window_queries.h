// What a test asks of a booted machine's windows, each asked on the machine's own terms.
#pragma once

#include <string>

#include "platform/host/machine.h"
#include "platform/platform.h"

namespace testing_support {

inline HWND dialogItem(platform::Machine& machine, HWND dialog, int id) {
    HWND control = nullptr;
    // The lambda fills a local by reference, so this relies on execute finishing before it
    // returns.
    machine.execute([&] { control = GetDlgItem(dialog, id); });
    return control;
}

inline bool windowExists(platform::Machine& machine, HWND window) {
    bool alive = false;
    machine.execute([&] { alive = IsWindow(window) != FALSE; });
    return alive;
}

// A window covered by others still counts as visible, while one inside a hidden parent does not.
inline bool windowVisible(platform::Machine& machine, HWND window) {
    bool shown = false;
    machine.execute([&] { shown = IsWindowVisible(window) != FALSE; });
    return shown;
}

inline std::u16string windowText(platform::Machine& machine, HWND window) {
    // Holds 299 characters and the terminator, so a longer title is cut; an untitled window gives
    // an empty string.
    WCHAR text[300] = {};
    machine.execute([&] { GetWindowText(window, text, 300); });
    return text;
}

inline RECT screenRect(platform::Machine& machine, HWND window) {
    // Zeroed so that a failed call does not return indeterminate coordinates.
    RECT rect = {};
    machine.execute([&] { GetWindowRect(window, &rect); });
    return rect;
}

} // namespace testing_support
