/*
 * Copies the tray's icons into view records for the host and passes on the dead-owner check;
 * listing prunes dead icons first, checking does not.
 */
#include "platform/host/tray.h"
#include "shell/tray.h"

namespace platform::shell {

std::vector<TrayIconView> trayIcons() {
    std::vector<TrayIconView> views;
    for (const TrayIcon& icon : tray().icons()) {
        views.push_back(TrayIconView{icon.owner, icon.id, icon.flags, icon.callbackMessage, icon.picture,
                                     ownerClassName(icon), describePicture(icon)});
    }
    return views;
}

bool trayHasDeadOwners() {
    return tray().hasDeadOwners();
}

} // namespace platform::shell
