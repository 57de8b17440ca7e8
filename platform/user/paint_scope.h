// The window system's code paints through the same PaintScope as the device's programs.
#pragma once

#include "platform/host/paint_scope.h"

namespace platform::user {

using platform::PaintScope;

} // namespace platform::user
