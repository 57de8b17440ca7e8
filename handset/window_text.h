// Reading windows through the platform's own calls, on the device's side (inside execute()).
#pragma once

#include <string>
#include <vector>

#include "platform/host/machine.h"
#include "platform/host/message_boxes.h"
#include "platform/types.h"

namespace handset {

std::u16string classOf(HWND window);
/// A rectangle as the console prints it: X,Y,W,H.
std::string formatRectangle(const RECT& rect);
std::u16string textOf(HWND window);
/// The first window with that id among the root's descendants, its direct children first.
HWND findControl(HWND root, int id);
/// The message boxes on the machine's screen, top first (call it on the console's side).
std::vector<platform::user::MessageBoxView> shownMessageBoxes(platform::Machine& machine);

} // namespace handset
