// What the console shows of the message boxes on the screen: caption, text, icon and buttons.
// Call it on the device's side.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::user {

struct MessageBoxView {
    HWND window;
    std::u16string title;
    std::u16string text;
    /// The icon its MB_ICON* flag asks for: "hand", "question", "exclamation", "asterisk" or "none".
    const char* icon;
    /// The button texts, left to right, and the text of the default button.
    std::vector<std::u16string> buttons;
    std::u16string defaultButton;
    bool topmost;
};

/// Every message box shown, top of the z-order first.
PLATFORM_API std::vector<MessageBoxView> messageBoxes();

} // namespace platform::user
