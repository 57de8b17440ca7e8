// Display orientation: the portrait screen turned by 90 or 270 degrees becomes landscape.
#include <algorithm>

#include "gdi/screen.h"
#include "user/window_manager.h"

using namespace platform;
using namespace platform::user;

// CDS_TEST turns the call into a query: the current settings are written into the caller's
// structure and nothing changes. Without it, only the orientation field is read; width, height and
// colour depth in the request are ignored.
LONG ChangeDisplaySettingsEx(LPCWSTR, DEVMODE* mode, HWND, DWORD flags, LPVOID) {
    WindowManager* manager = currentWindowManager();
    // The query below writes into the structure, so one that declares itself shorter than DEVMODE
    // is refused before it is touched.
    if (!mode || !manager || mode->dmSize < sizeof(DEVMODE)) {
        return DISP_CHANGE_BADPARAM;
    }
    if (flags & CDS_TEST) {
        mode->dmFields = DM_DISPLAYORIENTATION | DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
        mode->dmDisplayOrientation = manager->orientation();
        mode->dmPelsWidth = static_cast<DWORD>(manager->screenWidth());
        mode->dmPelsHeight = static_cast<DWORD>(manager->screenHeight());
        mode->dmBitsPerPel = 32;
        return DISP_CHANGE_SUCCESSFUL;
    }
    if ((mode->dmFields & DM_DISPLAYORIENTATION) == 0) {
        return DISP_CHANGE_SUCCESSFUL;
    }
    DWORD orientation = mode->dmDisplayOrientation;
    if (orientation != DMDO_0 && orientation != DMDO_90 && orientation != DMDO_270) {
        return DISP_CHANGE_BADMODE;
    }
    if (orientation == manager->orientation()) {
        return DISP_CHANGE_SUCCESSFUL;
    }
    // The size comes from the two sides, not from the present orientation, so each turn works from
    // any other. A 240 by 320 screen becomes 320 by 240 for DMDO_90, and stays so when going on to
    // DMDO_270.
    int shortSide = std::min(manager->screenWidth(), manager->screenHeight());
    int longSide = std::max(manager->screenWidth(), manager->screenHeight());
    bool portrait = orientation == DMDO_0;
    int width = portrait ? shortSide : longSide;
    int height = portrait ? longSide : shortSide;
    manager->setOrientation(orientation);
    manager->setScreenSize(width, height);
    if (gdi::Screen* screen = gdi::currentScreen()) {
        screen->resize(width, height);
    }
    // Every window learns of the change as the platform tells it, without the caller waiting for
    // each, and the turned screen is painted anew.
    std::vector<HWND> windows = manager->zOrder();
    // The loop walks a copy, since SendNotifyMessage runs the procedures of the caller's own
    // windows at once.
    for (HWND window : windows) {
        SendNotifyMessage(window, WM_SETTINGCHANGE, 0, 0);
    }
    InvalidateRect(nullptr, nullptr, TRUE);
    return DISP_CHANGE_SUCCESSFUL;
}
