// File Explorer: a window that lists the entries of \My Documents, folders first.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "device/programs/program_support.h"
#include "device/programs/programs.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/user.h"

namespace device::programs {

namespace {

constexpr const char16_t* kExplorerClass = u"FExplore";
constexpr const char16_t* kFolder = u"\\My Documents";
constexpr int kRowHeight = 18;

struct Entry {
    std::u16string name;
    bool folder = false;
};

struct ExplorerState {
    std::vector<Entry> entries;
};

std::vector<Entry> listFolder(const std::u16string& folder) {
    std::vector<Entry> entries;
    WIN32_FIND_DATA found{};
    std::u16string pattern = folder + u"\\*";
    HANDLE find = FindFirstFile(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        return entries;
    }
    do {
        entries.push_back(Entry{found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFile(find, &found));
    FindClose(find);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.folder != b.folder ? a.folder : a.name < b.name;
    });
    return entries;
}

void paintExplorer(HWND window, const ExplorerState& state) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    fillColor(dc, client, GetSysColor(COLOR_WINDOW));
    HFONT bold = createFont(12, FW_BOLD);
    drawTextLine(dc, u"My Documents", RECT{4, 0, client.right - 4, kRowHeight}, bold,
                 GetSysColor(COLOR_WINDOWTEXT), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DeleteObject(bold);
    HFONT normal = createFont(11, FW_NORMAL);
    int y = kRowHeight + 2;
    for (const Entry& entry : state.entries) {
        std::u16string line = entry.folder ? u"[" + entry.name + u"]" : entry.name;
        drawTextLine(dc, line, RECT{8, y, client.right - 4, y + kRowHeight}, normal,
                     GetSysColor(COLOR_WINDOWTEXT), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        y += kRowHeight;
    }
    DeleteObject(normal);
    EndPaint(window, &paint);
}

LRESULT explorerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ExplorerState* state = stateOf<ExplorerState>(window);
    switch (message) {
    case WM_CREATE: {
        auto created = std::make_unique<ExplorerState>();
        created->entries = listFolder(kFolder);
        attachState(window, std::move(created));
        return 0;
    }
    case WM_ACTIVATE:
        // Coming back to the front shows the folder as it is now.
        if (state && LOWORD(wParam) != WA_INACTIVE) {
            state->entries = listFolder(kFolder);
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_PAINT:
        if (state) {
            paintExplorer(window, *state);
            return 0;
        }
        break;
    case WM_DESTROY:
        detachState<ExplorerState>(window);
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

} // namespace

int fileExplorerMain(HINSTANCE instance, LPCWSTR) {
    if (bringExistingForward(kExplorerClass)) {
        return 0;
    }
    if (!registerProgramClass(instance, kExplorerClass, explorerProcedure, nullptr,
                              LoadIcon(instance, MAKEINTRESOURCE(kProgramIconId)))) {
        return 1;
    }
    RECT area = workArea();
    HWND window =
        CreateWindowEx(0, kExplorerClass, u"File Explorer", WS_POPUP | WS_VISIBLE, area.left, area.top,
                       area.right - area.left, area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    if (!window) {
        return 1;
    }
    SetForegroundWindow(window);
    UpdateWindow(window);
    return runMessageLoop();
}

} // namespace device::programs
