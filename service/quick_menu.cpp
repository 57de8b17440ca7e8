#include "quick_menu.h"

LRESULT quickMenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // FIXME: the quick menu (task list, Options line) is not built: the window is an empty one.
    return DefWindowProc(window, message, wParam, lParam);
}
