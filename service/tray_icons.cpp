#include "tray_icons.h"

std::int32_t iconFrame = -1;

// FIXME: the tray icons are not built yet: no icon is added, changed or removed.

void addMainIcon() {}

void removeAllIcons() {}

void updateIndicators() {}

void animateMainIcon() {}

void restoreMainIcon() {}
