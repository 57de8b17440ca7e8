/*
 * Keeps the tray's icon list for the running machine and carries out the add, modify and delete
 * requests of programs. A request first drops icons whose windows are gone, then finds its icon by
 * owner and id, changes the list, writes an event line and marks the taskbar for repainting.
 * Pictures are plain handles that no destructor frees, so an icon must pass through release before
 * it leaves the list of a live machine.
 */
#include "shell/tray.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "kernel/kernel.h"
#include "platform/gdi.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace platform::shell {

namespace {

// The tray of each booted machine: made on first use and replaced when another machine (another
// kernel or image) is running, so that no icon outlives the device that showed it.
/// A copy of an icon's picture that belongs to the shell; null when the icon has no picture.
HICON copyIcon(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) {
        return nullptr;
    }
    HICON copy = CreateIconIndirect(&info);
    // GetIconInfo hands out new bitmaps that the caller owns, and CreateIconIndirect copies them
    // into the icon, so both are deleted whether or not the copy succeeded.
    if (info.hbmMask) {
        DeleteObject(info.hbmMask);
    }
    if (info.hbmColor) {
        DeleteObject(info.hbmColor);
    }
    return copy;
}

// The device path of the program that owns a window; empty when the window, its process or the
// kernel cannot be found.
std::u16string programOfWindow(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    kernel::Kernel* running = kernel::currentKernel();
    if (pid == 0 || !running) {
        return {};
    }
    auto process = running->processById(pid);
    return process ? process->path() : std::u16string();
}

void logEvent(const char* what, const TrayIcon& icon, bool withPicture) {
    kernel::Kernel* running = kernel::currentKernel();
    if (!running) {
        return;
    }
    // Gives a line such as "tray add MyClass 1 101": event, owner's class, icon id, then the
    // picture if asked for.
    std::string line =
        std::string("tray ") + what + ' ' + ownerClassName(icon) + ' ' + std::to_string(icon.id);
    if (withPicture) {
        line += ' ' + describePicture(icon);
    }
    running->events().add(std::move(line));
}

void repaintTaskbar() {
    if (HWND taskbar = FindWindow(kTaskbarClass, nullptr)) {
        InvalidateRect(taskbar, nullptr, TRUE);
    }
}

} // namespace

Tray::~Tray() {
    // A tray is replaced or destroyed after its machine ended; its pictures went with the
    // machine's graphics objects, so nothing is released here.
}

// Frees the picture and clears the fields, so a second call does nothing; the entry itself stays
// in the list for the caller to reuse or erase.
void Tray::release(TrayIcon& icon) {
    if (icon.picture) {
        DestroyIcon(icon.picture);
        icon.picture = nullptr;
    }
    icon.origin.reset();
}

// The result is an iterator into the list, or its end; adding or erasing icons invalidates it.
std::vector<TrayIcon>::iterator Tray::findIcon(HWND owner, UINT id) {
    return std::find_if(m_icons.begin(), m_icons.end(),
                        [&](const TrayIcon& icon) { return icon.owner == owner && icon.id == id; });
}

void Tray::prune() {
    // A stable partition keeps the live icons in the order added and leaves the dead ones whole at
    // the tail, where their pictures can still be released; std::remove_if would leave unspecified
    // values there.
    auto dead = std::stable_partition(m_icons.begin(), m_icons.end(),
                                      [](const TrayIcon& icon) { return IsWindow(icon.owner) != FALSE; });
    for (auto it = dead; it != m_icons.end(); ++it) {
        release(*it);
    }
    m_icons.erase(dead, m_icons.end());
}

// Only looks: the dead icons stay listed until icons or notify prunes them.
bool Tray::hasDeadOwners() const {
    return std::any_of(m_icons.begin(), m_icons.end(),
                       [](const TrayIcon& icon) { return IsWindow(icon.owner) == FALSE; });
}

const std::vector<TrayIcon>& Tray::icons() {
    prune();
    return m_icons;
}

BOOL Tray::notify(DWORD message, const NOTIFYICONDATA& data) {
    if (data.cbSize != sizeof(NOTIFYICONDATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Pruning erases entries, so it has to come before the search whose iterator is used below. It
    // also takes effect when the request itself then fails.
    prune();
    auto existing = findIcon(data.hWnd, data.uID);
    switch (message) {
    case NIM_ADD: {
        if (!IsWindow(data.hWnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (existing != m_icons.end()) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        TrayIcon icon;
        icon.owner = data.hWnd;
        icon.id = data.uID;
        icon.flags = data.uFlags & (NIF_MESSAGE | NIF_ICON);
        icon.callbackMessage = (data.uFlags & NIF_MESSAGE) ? data.uCallbackMessage : 0;
        // NIF_ICON with a null handle is accepted and adds an icon without a picture.
        if ((data.uFlags & NIF_ICON) && data.hIcon) {
            icon.picture = copyIcon(data.hIcon);
            if (!icon.picture) {
                SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            }
            // The origin is looked up by the program's own handle, as the copy was built from bare
            // bitmaps.
            icon.origin = resources::iconOrigin(data.hIcon);
        }
        m_icons.push_back(std::move(icon));
        logEvent("add", m_icons.back(), true);
        break;
    }
    case NIM_MODIFY: {
        if (existing == m_icons.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (data.uFlags & NIF_ICON) {
            HICON picture = nullptr;
            if (data.hIcon) {
                // The new copy is made before the old picture is released, so a bad handle fails
                // with the icon unchanged. A null handle with NIF_ICON removes the picture.
                picture = copyIcon(data.hIcon);
                if (!picture) {
                    SetLastError(ERROR_INVALID_HANDLE);
                    return FALSE;
                }
            }
            release(*existing);
            existing->picture = picture;
            existing->origin = picture ? resources::iconOrigin(data.hIcon) : std::nullopt;
        }
        if (data.uFlags & NIF_MESSAGE) {
            existing->callbackMessage = data.uCallbackMessage;
        }
        // Flags add up: an icon added with NIF_MESSAGE and modified with NIF_ICON alone ends with
        // both, and its callback message is kept.
        existing->flags |= data.uFlags & (NIF_MESSAGE | NIF_ICON);
        logEvent("modify", *existing, true);
        break;
    }
    case NIM_DELETE: {
        if (existing == m_icons.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Logged first, because the line reads the entry that is erased below.
        logEvent("delete", *existing, false);
        release(*existing);
        m_icons.erase(existing);
        break;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Reached only after a successful change; the failing paths have returned by now.
    repaintTaskbar();
    return TRUE;
}

Tray& tray() {
    return kernel::runningKernel().attachment<Tray>([] { return std::make_unique<Tray>(); });
}

std::string ownerClassName(const TrayIcon& icon) {
    WCHAR name[256] = {};
    int length = GetClassName(icon.owner, name, 256);
    return length > 0 ? toUtf8(std::u16string_view(name, static_cast<std::size_t>(length)))
                      : std::string("?");
}

std::string describePicture(const TrayIcon& icon) {
    if (!icon.picture || !icon.origin) {
        return "none";
    }
    std::string number = std::to_string(icon.origin->resourceId);
    std::u16string program = programOfWindow(icon.owner);
    // Device paths are compared without regard to case. When the owner's program is unknown, the
    // longer form with the module is used.
    if (!program.empty() && equalsIgnoreCase(program, icon.origin->moduleDevicePath)) {
        return number;
    }
    return toUtf8(icon.origin->moduleDevicePath) + '#' + number;
}

} // namespace platform::shell

BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data) {
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return platform::shell::tray().notify(message, *data);
}
