// File Explorer: a window that lists the entries of \My Documents, folders first.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "device/programs/program_support.h"
#include "device/programs/programs.h"
#include "platform/files.h"
#include "platform/gdi.h"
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

// Lists one level of the folder, without descending into subfolders. When the search cannot start,
// the list is empty and the window shows only its heading.
std::vector<Entry> listFolder(const std::u16string& folder) {
    std::vector<Entry> entries;
    WIN32_FIND_DATA found{};
    std::u16string pattern = folder + u"\\*";
    HANDLE find = FindFirstFile(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        return entries;
    }
    // FindFirstFile has already filled in the first entry, so it is stored before FindNextFile
    // overwrites the buffer.
    do {
        entries.push_back(Entry{found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFile(find, &found));
    FindClose(find);
    // Folders sort ahead of files, then names go by plain code unit value, so case matters: folder
    // z comes first, then file B.txt, then a.txt, as B is 0x42 and a is 0x61.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.folder != b.folder ? a.folder : a.name < b.name;
    });
    return entries;
}

/// File Explorer's window: the entries of the folder, listed again whenever it comes to the front.
class ExplorerWindow {
  public:
    explicit ExplorerWindow(HWND) : m_entries(listFolder(kFolder)) {}

    void paint(const PaintSession& paint) const {
        HDC dc = paint.dc();
        const RECT& client = paint.client();
        fillColor(dc, client, GetSysColor(COLOR_WINDOW));
        HFONT bold = createFont(12, FW_BOLD);
        drawTextLine(dc, u"My Documents", RECT{4, 0, client.right - 4, kRowHeight}, bold,
                     GetSysColor(COLOR_WINDOWTEXT), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DeleteObject(bold);
        HFONT normal = createFont(11, FW_NORMAL);
        // Rows start two pixels below the heading, so their tops lie at 20, 38, 56 and so on.
        int y = kRowHeight + 2;
        for (const Entry& entry : m_entries) {
            // The brackets that mark a folder are added only to the drawn text; the stored name
            // stays as found.
            std::u16string line = entry.folder ? u"[" + entry.name + u"]" : entry.name;
            drawTextLine(dc, line, RECT{8, y, client.right - 4, y + kRowHeight}, normal,
                         GetSysColor(COLOR_WINDOWTEXT),
                         DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
            y += kRowHeight;
        }
        DeleteObject(normal);
    }

    std::optional<LRESULT> onMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
        switch (message) {
        case WM_ACTIVATE:
            // The low word holds the activation state and the high word the minimized flag, so
            // only the low one is compared.
            if (LOWORD(wParam) != WA_INACTIVE) {
                onActivate(window);
            }
            return 0;
        default:
            return std::nullopt;
        }
    }

  private:
    // Coming back to the front shows the folder as it is now.
    void onActivate(HWND window) {
        // paint draws from m_entries without reading the folder, so the list is refreshed here and
        // the window invalidated to replace the old rows.
        m_entries = listFolder(kFolder);
        InvalidateRect(window, nullptr, TRUE);
    }

    std::vector<Entry> m_entries;
};

} // namespace

int fileExplorerMain(HINSTANCE instance, LPCWSTR) {
    return runProgram(instance, {kExplorerClass, u"File Explorer", programProcedure<ExplorerWindow>});
}

} // namespace device::programs
