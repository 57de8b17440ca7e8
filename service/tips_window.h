// The small window that shows the battery or memory text for a few seconds.
#pragma once

#include "platform/platform.h"

// wParam: the kind (0 battery, 1 memory); lParam: the text, which the window copies.
#define MSG_TIPS_SHOW (WM_USER + 0)

// Window procedure of the class "PALKAOTips".
LRESULT tipsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
