#include "tips_window.h"

LRESULT tipsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // FIXME: the tips window is not built: it neither shows the text nor closes itself.
    return DefWindowProc(window, message, wParam, lParam);
}
