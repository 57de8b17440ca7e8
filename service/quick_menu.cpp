// The quick menu: a borderless window in the lower right corner that lists the running programs
// (the task list) and offers the Options line. The task list is filled on a worker thread, one
// fill at a time; the worker builds its rows and icons apart and hands them to the window's own
// thread, so the painter never sees a half-filled list.
#include "quick_menu.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "main_window.h"
#include "program.h"
#include "resource.h"
#include "settings_store.h"

namespace {

// The fill hands its results in by this message; the window answers 1 when it took them.
const UINT MSG_MENU_FILLED = WM_USER + 1;

const int TITLES_LIST_ID = 1;
const int CLASSES_LIST_ID = 2;
const int HIDDEN_LIST_PLACE = 2048;
const int HIDDEN_LIST_SIZE = 10;
const int MODULE_NAME_UNITS = 260;
// How long the fill waits for a task's icon and Close and Close All for a task's WM_CLOSE; a task
// that has stopped serving its messages is not waited for at all.
const UINT TASK_ANSWER_MS = 3000;
const int ICON_SIZE = 16;

const int MARGIN = 7;
const int ROW_HEIGHT = 16;
const int ROW_TEXT_LEFT = 24;
const int SEPARATOR_OFFSET = 28;
const int OPTIONS_OFFSET = 24;
const int NOTICE_OFFSET = 12;
const int NOTICE_BOTTOM_OFFSET = 4;
const int NOTICE_SIDE = 6;
const int ROWS_END_OFFSET = 44;
const int BORDER = 4;
const int LONG_NOTICE_MIN_WIDTH = 121;
const int POINTS_PER_INCH = 72;
const COLORREF BORDER_DARK = RGB(128, 128, 128);
const COLORREF BORDER_LIGHT = RGB(192, 192, 192);
const COLORREF NOTICE_COLOR = RGB(128, 128, 200);

const WCHAR* const LONG_NOTICE = u"Norv Plus for Palk, by Norv";
const WCHAR* const SHORT_NOTICE = u"Norv Plus";

const WCHAR* const OUTLOOK_RESOURCES = u"\\windows\\outres.dll";
const int CONTACTS_ICON_ID = 10000;
const int CALENDAR_ICON_ID = 10002;

// Windows of these classes are parts of the shell or of the phone, never tasks to switch to.
const WCHAR* const EXCLUDED_CLASSES[] = {
    u"IA_CallerID_Main", u"Worker",         u"TMAIL.Note.StdWnd",
    u"IMWindowClass",    u"MS_PHONEIMEUI",  u"Ime",
    u"static",           u"gweWinCENotify", u"MS_SIPBUTTON",
    u"Explore",          u"Dialog",         u"MSCprog",
    u"MSCLog",           u"MSScut",         u"MSStart",
    u"ActiveSync",
};
const WCHAR* const EXCLUDED_TITLES[] = {u"Tray", u"Desktop"};

// What one fill found, in z-order: a row's icon is its index in the image list, or -1 for none.
struct TaskFill {
    std::vector<std::u16string> titles;
    std::vector<std::u16string> classes;
    std::vector<int> iconIndexes;
    HIMAGELIST icons = nullptr;
};

// The quick menu's state; one quick menu exists at a time, and all of it belongs to the
// user-interface thread except `fillRunning`, which the fill clears when its results found no
// window to take them.
HWND taskTitles = nullptr;
HWND taskClasses = nullptr;
HIMAGELIST taskIcons = nullptr;
std::vector<int> taskIconIndexes;
int firstRow = 0;
int heldRow = 0;
bool taskMenuOpen = false;
HWND refreshTarget = nullptr;
std::atomic<bool> fillRunning = false;
bool refillPending = false;

bool inList(const WCHAR* text, const WCHAR* const* list, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (lstrcmpi(text, list[i]) == 0)
            return true;
    }
    return false;
}

// The window's small icon by the sources in order of preference. `fromFile` says the caller owns
// the icon and destroys it after copying.
HICON taskIcon(HWND window, const WCHAR* className, bool& fromFile) {
    HICON icon = nullptr;
    fromFile = true;
    if (lstrcmpi(className, u"Contacts") == 0) {
        ExtractIconEx(OUTLOOK_RESOURCES, -CONTACTS_ICON_ID, nullptr, &icon, 1);
        return icon;
    }
    if (lstrcmpi(className, u"Calendar") == 0) {
        ExtractIconEx(OUTLOOK_RESOURCES, -CALENDAR_ICON_ID, nullptr, &icon, 1);
        return icon;
    }
    // A task that does not answer counts as having no icon of its own.
    DWORD_PTR ownIcon = 0;
    if (SendMessageTimeout(window, WM_GETICON, ICON_SMALL, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, TASK_ANSWER_MS,
                           &ownIcon) != 0)
        icon = reinterpret_cast<HICON>(ownIcon);
    if (icon != nullptr) {
        fromFile = false;
        return icon;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(0, FALSE, processId);
    if (process == nullptr)
        return nullptr;
    WCHAR fileName[MODULE_NAME_UNITS] = {};
    if (GetModuleFileName(reinterpret_cast<HMODULE>(process), fileName, MODULE_NAME_UNITS) != 0)
        ExtractIconEx(fileName, 0, nullptr, &icon, 1);
    CloseHandle(process);
    return icon;
}

void addTask(TaskFill& fill, HWND window) {
    if ((GetWindowLong(window, GWL_STYLE) & WS_VISIBLE) == 0)
        return;
    WCHAR className[TEXT_BUFFER_UNITS] = {};
    WCHAR title[TEXT_BUFFER_UNITS] = {};
    GetClassName(window, className, TEXT_BUFFER_UNITS);
    GetWindowText(window, title, TEXT_BUFFER_UNITS);
    if (title[0] == 0)
        return;
    if (window == mainWindow || !IsWindowVisible(window))
        return;
    if (inList(className, EXCLUDED_CLASSES, std::size(EXCLUDED_CLASSES)) ||
        inList(title, EXCLUDED_TITLES, std::size(EXCLUDED_TITLES)))
        return;

    bool fromFile = false;
    HICON icon = taskIcon(window, className, fromFile);
    int iconIndex = -1;
    if (icon != nullptr) {
        iconIndex = ImageList_AddIcon(fill.icons, icon);
        if (fromFile)
            DestroyIcon(icon);
    }
    fill.iconIndexes.push_back(iconIndex);
    fill.titles.emplace_back(title);
    fill.classes.emplace_back(className);
}

// The fill thread: walks the top-level windows from the topmost down and hands what it found to
// the quick menu. When the menu has gone meanwhile, the results are dropped here.
DWORD fillTaskList(LPVOID) {
    auto fill = std::make_unique<TaskFill>();
    fill->icons = ImageList_Create(ICON_SIZE, ICON_SIZE, ILC_MASK, 1, 0);
    HWND target = refreshTarget;
    HWND foreground = GetForegroundWindow();
    HWND window = GetWindow(foreground != nullptr ? foreground : target, GW_HWNDFIRST);
    for (; window != nullptr; window = GetWindow(window, GW_HWNDNEXT))
        addTask(*fill, window);
    // The window that answers 1 owns the results from then on.
    if (SendMessage(target, MSG_MENU_FILLED, 0, reinterpret_cast<LPARAM>(fill.get())) != 0) {
        static_cast<void>(fill.release());
        return 0;
    }
    if (fill->icons != nullptr)
        ImageList_Destroy(fill->icons);
    fillRunning = false;
    return 0;
}

void startFill(HWND window) {
    refreshTarget = window;
    if (fillRunning) {
        refillPending = true;
        return;
    }
    fillRunning = true;
    HANDLE thread = CreateThread(nullptr, 0, fillTaskList, nullptr, 0, nullptr);
    if (thread == nullptr) {
        fillRunning = false;
        return;
    }
    CloseHandle(thread);
}

// Takes a fill's rows into the list boxes and its image list in place of the old one, then
// repaints; a refresh asked for while that fill ran starts now.
LRESULT onMenuFilled(HWND window, TaskFill* fill) {
    std::unique_ptr<TaskFill> owned(fill);
    SendMessage(taskTitles, LB_RESETCONTENT, 0, 0);
    SendMessage(taskClasses, LB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < owned->titles.size(); ++i) {
        SendMessage(taskTitles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(owned->titles[i].c_str()));
        SendMessage(taskClasses, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(owned->classes[i].c_str()));
    }
    if (taskIcons != nullptr)
        ImageList_Destroy(taskIcons);
    taskIcons = owned->icons;
    taskIconIndexes = std::move(owned->iconIndexes);
    fillRunning = false;
    InvalidateRect(window, nullptr, FALSE);
    if (refillPending) {
        refillPending = false;
        startFill(window);
    }
    return 1;
}

int taskCount() {
    return static_cast<int>(SendMessage(taskTitles, LB_GETCOUNT, 0, 0));
}

// The top-level window of a row, found again by its class and title; null when it is gone.
HWND findTaskWindow(int row) {
    if (row < 0 || row >= taskCount())
        return nullptr;
    if (SendMessage(taskTitles, LB_GETTEXTLEN, row, 0) >= TEXT_BUFFER_UNITS ||
        SendMessage(taskClasses, LB_GETTEXTLEN, row, 0) >= TEXT_BUFFER_UNITS)
        return nullptr;
    WCHAR title[TEXT_BUFFER_UNITS] = {};
    WCHAR className[TEXT_BUFFER_UNITS] = {};
    SendMessage(taskTitles, LB_GETTEXT, row, reinterpret_cast<LPARAM>(title));
    SendMessage(taskClasses, LB_GETTEXT, row, reinterpret_cast<LPARAM>(className));
    return FindWindow(className, title);
}

// Another program's window cannot be destroyed from this thread; it is asked to close, which its
// default handling does by destroying itself, and the answer is awaited so that the refill that
// follows no longer finds it. A program that does not answer within the bound, or has stopped
// serving its messages, is left as it is, so a hung program cannot freeze the quick menu.
void closeTask(int row) {
    HWND task = findTaskWindow(row);
    if (task != nullptr)
        SendMessageTimeout(task, WM_CLOSE, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, TASK_ANSWER_MS, nullptr);
}

HWND createHiddenList(HWND window, int id) {
    return CreateWindowEx(0, u"LISTBOX", nullptr, WS_CHILD | WS_VISIBLE, HIDDEN_LIST_PLACE, HIDDEN_LIST_PLACE,
                          HIDDEN_LIST_SIZE, HIDDEN_LIST_SIZE, window,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), programInstance, nullptr);
}

LRESULT onCreate(HWND window) {
    taskTitles = createHiddenList(window, TITLES_LIST_ID);
    taskClasses = createHiddenList(window, CLASSES_LIST_ID);
    firstRow = 0;
    taskMenuOpen = false;
    SendMessage(window, MSG_MENU_REFRESH, 0, 0);
    return 0;
}

void onDestroy() {
    DestroyWindow(taskTitles);
    DestroyWindow(taskClasses);
    taskTitles = nullptr;
    taskClasses = nullptr;
    if (taskIcons != nullptr) {
        ImageList_Destroy(taskIcons);
        taskIcons = nullptr;
    }
    taskIconIndexes.clear();
    refreshTarget = nullptr;
    refillPending = false;
}

HFONT createMenuFont(HDC dc, int points, LONG weight, BYTE quality) {
    LOGFONT font = {};
    font.lfHeight = -(points * GetDeviceCaps(dc, LOGPIXELSY)) / POINTS_PER_INCH;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = quality;
    lstrcpy(font.lfFaceName, u"Tahoma");
    return CreateFontIndirect(&font);
}

void drawLine(HDC dc, int x1, int y1, int x2, int y2) {
    POINT points[2] = {{x1, y1}, {x2, y2}};
    Polyline(dc, points, 2);
}

void paintBackground(HDC dc, const RECT& client) {
    HBITMAP background = LoadBitmap(programInstance, MAKEINTRESOURCE(IDB_QUICK_MENU_BACKGROUND));
    if (background == nullptr)
        return;
    BITMAP size = {};
    GetObject(background, sizeof(size), &size);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, background);
    BitBlt(dc, 0, 0, client.right, client.bottom, source, size.bmWidth - client.right,
           size.bmHeight - client.bottom, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
    DeleteObject(background);
}

void paintBorders(HDC dc, const RECT& client) {
    int right = client.right;
    int bottom = client.bottom;
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, right, bottom);
    SelectObject(dc, previousBrush);

    HPEN dark = CreatePen(PS_SOLID, 1, BORDER_DARK);
    HGDIOBJ previousPen = SelectObject(dc, dark);
    drawLine(dc, BORDER, BORDER, right - 5, BORDER);
    drawLine(dc, BORDER, BORDER, BORDER, bottom - 5);
    drawLine(dc, 5, bottom - SEPARATOR_OFFSET, right - 6, bottom - SEPARATOR_OFFSET);
    HPEN light = CreatePen(PS_SOLID, 1, BORDER_LIGHT);
    SelectObject(dc, light);
    drawLine(dc, BORDER, bottom - 5, right - 5, bottom - 5);
    drawLine(dc, right - 5, BORDER, right - 5, bottom - 5);
    drawLine(dc, 5, bottom - SEPARATOR_OFFSET + 1, right - 6, bottom - SEPARATOR_OFFSET + 1);
    SelectObject(dc, previousPen);
    DeleteObject(dark);
    DeleteObject(light);
}

void paintRows(HDC dc, const RECT& client) {
    HFONT font = createMenuFont(dc, 9, FW_NORMAL, DEFAULT_QUALITY);
    HGDIOBJ previousFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    int count = taskCount();
    for (int k = firstRow; k < count; ++k) {
        int offset = MARGIN + ROW_HEIGHT * (k - firstRow);
        if (offset >= client.bottom - ROWS_END_OFFSET)
            break;
        if (taskIcons != nullptr && k < static_cast<int>(taskIconIndexes.size()) && taskIconIndexes[k] >= 0)
            ImageList_Draw(taskIcons, taskIconIndexes[k], dc, MARGIN, offset, ILD_TRANSPARENT);
        if (SendMessage(taskTitles, LB_GETTEXTLEN, k, 0) >= TEXT_BUFFER_UNITS)
            continue;
        WCHAR title[TEXT_BUFFER_UNITS] = {};
        SendMessage(taskTitles, LB_GETTEXT, k, reinterpret_cast<LPARAM>(title));
        RECT row = {ROW_TEXT_LEFT, offset, client.right - MARGIN, offset + ROW_HEIGHT};
        DrawText(dc, title, -1, &row, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

void paintOptionsLine(HDC dc, const RECT& client) {
    HICON icon =
        static_cast<HICON>(LoadImage(programInstance, MAKEINTRESOURCE(IDI_OPTIONS), IMAGE_ICON, 0, 0, 0));
    if (icon != nullptr) {
        DrawIcon(dc, MARGIN, client.bottom - OPTIONS_OFFSET, icon);
        DestroyIcon(icon);
    }
    HFONT font = createMenuFont(dc, 8, FW_BOLD, DEFAULT_QUALITY);
    HGDIOBJ previousFont = SelectObject(dc, font);
    RECT line = {ROW_TEXT_LEFT, client.bottom - OPTIONS_OFFSET, client.right - NOTICE_SIDE,
                 client.bottom - NOTICE_OFFSET};
    DrawText(dc, u"Options", -1, &line, DT_LEFT | DT_TOP | DT_NOPREFIX);
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

void paintNotice(HDC dc, const RECT& client) {
    HFONT font = createMenuFont(dc, 5, FW_NORMAL, CLEARTYPE_QUALITY);
    HGDIOBJ previousFont = SelectObject(dc, font);
    COLORREF previousColor = SetTextColor(dc, NOTICE_COLOR);
    RECT line = {NOTICE_SIDE, client.bottom - NOTICE_OFFSET, client.right - NOTICE_SIDE,
                 client.bottom - NOTICE_BOTTOM_OFFSET};
    const WCHAR* notice = line.right - line.left >= LONG_NOTICE_MIN_WIDTH ? LONG_NOTICE : SHORT_NOTICE;
    DrawText(dc, notice, -1, &line, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, previousColor);
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

void onPaint(HWND window) {
    PAINTSTRUCT paint = {};
    HDC dc = BeginPaint(window, &paint);
    RECT client = {};
    GetClientRect(window, &client);
    paintBackground(dc, client);
    paintBorders(dc, client);
    paintRows(dc, client);
    paintOptionsLine(dc, client);
    paintNotice(dc, client);
    EndPaint(window, &paint);
}

// The task menu sits with its bottom right corner on the held point. It takes activation while it
// is open, which must not close the quick menu.
void openTaskMenu(HWND window, int row, int x, int y) {
    heldRow = row;
    HMENU menu = LoadMenu(programInstance, MAKEINTRESOURCE(IDR_POPUP_MENUS));
    if (menu == nullptr)
        return;
    HMENU popup = GetSubMenu(menu, TASK_POPUP_INDEX);
    RECT place = {};
    GetWindowRect(window, &place);
    taskMenuOpen = true;
    TrackPopupMenu(popup, TPM_BOTTOMALIGN | TPM_RIGHTALIGN, place.left + x, place.top + y, 0, window,
                   nullptr);
    taskMenuOpen = false;
    DestroyMenu(menu);
}

void onTap(HWND window, int x, int y) {
    RECT client = {};
    GetClientRect(window, &client);
    if (x < MARGIN || x > client.right - MARGIN)
        return;
    if (y >= MARGIN && y <= client.bottom - SEPARATOR_OFFSET) {
        int row = firstRow + (y - MARGIN) / ROW_HEIGHT;
        if (row >= taskCount())
            return;
        SHRGINFO gesture = {sizeof(SHRGINFO), window, {x, y}, SHRG_RETURNCMD};
        if (SHRecognizeGesture(&gesture) == GN_CONTEXTMENU) {
            openTaskMenu(window, row, x, y);
            return;
        }
        HWND task = findTaskWindow(row);
        if (task != nullptr)
            bringToForeground(task);
        return;
    }
    if (y >= client.bottom - OPTIONS_OFFSET && y < client.bottom - NOTICE_OFFSET) {
        DestroyWindow(window);
        PostMessage(mainWindow, MSG_OPTIONS_FOREGROUND, 0, 0);
    }
}

void onCommand(HWND window, int command) {
    switch (command) {
    case IDM_TASK_CLOSE:
        if (findTaskWindow(heldRow) != nullptr) {
            closeTask(heldRow);
            PostMessage(window, MSG_MENU_REFRESH, 0, 0);
        }
        return;
    case IDM_TASK_CLOSE_ALL: {
        int count = taskCount();
        for (int i = 0; i < count; ++i)
            closeTask(i);
        PostMessage(window, MSG_MENU_REFRESH, 0, 0);
        return;
    }
    case IDM_TASK_ACTIVATE: {
        HWND task = findTaskWindow(heldRow);
        if (task != nullptr)
            bringToForeground(task);
        return;
    }
    case IDM_TASK_REFRESH:
        PostMessage(window, MSG_MENU_REFRESH, 0, 0);
        return;
    }
}

} // namespace

LRESULT quickMenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return onCreate(window);
    case WM_DESTROY:
        onDestroy();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE && !taskMenuOpen)
            DestroyWindow(window);
        return 0;
    case WM_WININICHANGE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT:
        onPaint(window);
        return 0;
    case WM_LBUTTONDOWN:
        onTap(window, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_COMMAND:
        onCommand(window, LOWORD(wParam));
        return 0;
    case MSG_MENU_REFRESH:
        startFill(window);
        return 0;
    case MSG_MENU_FILLED:
        return onMenuFilled(window, reinterpret_cast<TaskFill*>(lParam));
    }
    return DefWindowProc(window, message, wParam, lParam);
}
