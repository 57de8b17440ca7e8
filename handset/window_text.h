// Reading windows through the platform's own calls, on the device's side (inside execute()).
#pragma once

#include <string>

#include "platform/types.h"

namespace handset {

std::u16string classOf(HWND window);
std::u16string textOf(HWND window);
/// The first window with that id among the root's descendants, its direct children first.
HWND findControl(HWND root, int id);

} // namespace handset
