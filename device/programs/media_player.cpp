// The media player: a hidden window that plays one sound file and goes away when it has ended.
// The sound plays on a worker thread (a synchronous play), so that the window stays free to be
// closed; closing stops the sound, which releases the worker. One player plays at a time: a new
// one closes the running one before it starts its own sound.
#include <string>
#include <string_view>

#include "device/programs/media.h"
#include "device/programs/program_support.h"
#include "platform/errors.h"
#include "platform/kernel.h"
#include "platform/sound.h"
#include "platform/user.h"

namespace device::programs {

namespace {

// Posted by the worker when the sound has ended: wParam 1 when it played, 0 when it could not.
constexpr UINT kSoundEnded = WM_APP + 1;

struct Player {
    std::u16string file;
    HWND window = nullptr;
    bool closing = false; // set once the window is asked to close: the worker must not start
    int exitCode = 0;
};

std::u16string fileOfCommandLine(LPCWSTR commandLine) {
    std::u16string_view text = commandLine ? std::u16string_view(commandLine) : std::u16string_view();
    while (!text.empty() && text.front() == u' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == u' ') {
        text.remove_suffix(1);
    }
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') {
        text = text.substr(1, text.size() - 2);
    }
    return std::u16string(text);
}

DWORD playOnWorker(LPVOID parameter) {
    auto* player = static_cast<Player*>(parameter);
    // The window may have been closed before this thread first ran; then nothing is played.
    if (player->closing) {
        return 0;
    }
    BOOL played = PlaySound(player->file.c_str(), nullptr, SND_FILENAME | SND_NODEFAULT | SND_SYNC);
    PostMessage(player->window, kSoundEnded, played ? 1 : 0, 0);
    return 0;
}

LRESULT playerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* player = reinterpret_cast<Player*>(GetWindowLongPtr(window, GWL_USERDATA));
    switch (message) {
    case kSoundEnded:
        if (player) {
            player->exitCode = wParam ? 0 : 1;
        }
        DestroyWindow(window);
        return 0;
    case WM_CLOSE:
        if (player) {
            player->closing = true;
        }
        // Stops only this process's sound, so a sound that already replaced it plays on.
        PlaySound(nullptr, nullptr, 0);
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace

int mediaPlayerMain(HINSTANCE instance, LPCWSTR commandLine) {
    Player player;
    player.file = fileOfCommandLine(commandLine);
    if (player.file.empty()) {
        return 1;
    }
    // The speaker plays one sound: the player that plays it now gives way to this one.
    if (HWND running = FindWindow(kMediaPlayerClass, nullptr)) {
        SendMessage(running, WM_CLOSE, 0, 0);
    }
    if (!registerProgramClass(instance, kMediaPlayerClass, playerProcedure, nullptr) &&
        GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return 1;
    }
    // Hidden: the player has nothing to show and must not take the foreground from its caller.
    player.window = CreateWindowEx(0, kMediaPlayerClass, u"Media Player", WS_POPUP, 0, 0, 0, 0, nullptr,
                                   nullptr, instance, nullptr);
    if (!player.window) {
        return 1;
    }
    SetWindowLongPtr(player.window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&player));
    HANDLE worker = CreateThread(nullptr, 0, playOnWorker, &player, 0, nullptr);
    if (!worker) {
        DestroyWindow(player.window);
        return 1;
    }
    runMessageLoop();
    // The worker reads the player's record until its sound has ended; the window's end stopped it.
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    return player.exitCode;
}

} // namespace device::programs
