// What the console shows of the soft input panel: its state, where it is and the keys it offers
// now (the page and shift it is on). Call it on the device's side.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::shell {

struct InputPanelKey {
    /// The character a key types ("q", also while shift makes it type "Q"; "1"), or the name of a key that
    /// types none: "backspace", "enter", "space", "shift", "123" (to the symbols), "abc" (back to the
    /// letters).
    std::u16string name;
    RECT screenRect;
};

struct InputPanelView {
    bool up;
    bool locked;
    RECT screenRect;
    /// The keys of the page shown, row by row, left to right.
    std::vector<InputPanelKey> keys;
};

PLATFORM_API InputPanelView inputPanelView();

} // namespace platform::shell
