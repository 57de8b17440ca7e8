/*
 * Reads a window's class and text, prints rectangles and searches a window's descendants by
 * control id.
 */
#include "handset/window_text.h"

#include "platform/platform.h"

namespace handset {

std::u16string classOf(HWND window) {
    WCHAR name[64] = {};
    GetClassName(window, name, 64);
    return name;
}

std::string formatRectangle(const RECT& rect) {
    // Left 10, top 20, right 110, bottom 70 prints as 10,20,100,50.
    return std::to_string(rect.left) + ',' + std::to_string(rect.top) + ',' +
           std::to_string(rect.right - rect.left) + ',' + std::to_string(rect.bottom - rect.top);
}

std::u16string textOf(HWND window) {
    int length = GetWindowTextLength(window);
    // The extra unit holds the terminator that GetWindowText writes; the resize below cuts it off.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    GetWindowText(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

HWND findControl(HWND root, int id) {
    for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id) {
            return child;
        }
    }
    // Reached once no direct child matches, so a nearer control wins over a deeper one.
    for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (HWND found = findControl(child, id)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace handset
