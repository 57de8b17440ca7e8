// Window messages the console knows by name, and the ones whose parameters are pointers. A number
// typed into `post` or `send` is all the console has; where the receiving window reads memory
// through a parameter, that number would be an address, so such messages are refused (or, for
// WM_SETTEXT, sent with a text the console copies into the device).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace handset {

/// How a message uses its parameters as pointers.
enum class PointerUse {
    None,             // both are plain numbers
    LParam,           // lParam always points to memory
    LParamUnlessNull, // lParam points to memory unless it is 0
    BothUnlessNull,   // wParam and lParam each point to memory unless 0
};

/// A message's number from its name (WM_SETTEXT, WM_CLOSE...), or nothing for an unknown name.
std::optional<UINT> messageNumber(std::string_view name);
/// The name of a message the console knows, or the number as 0x%04X.
std::string messageName(UINT message);
PointerUse pointerUse(UINT message);

/// Why the console cannot pass these parameters as numbers, or nothing when it can.
std::optional<std::string> pointerRefusal(UINT message, WPARAM wParam, LPARAM lParam);

} // namespace handset
