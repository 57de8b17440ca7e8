// The library entry, the two ordinal exports and the item window's procedure.
#include "today_item.h"

#include "../shortcuts/launch.h"
#include "../shortcuts/shortcut_resolution.h"
#include "resource.h"

// This code connects the item to the Today screen. The screen calls the first ordinal export to
// create the item window, whose procedure then passes painting, stylus, refresh and icon messages
// to the functions that do the work; the second export serves the options dialog. The two pending
// flags and the shortcut list belong to the library, not to a window, so they outlive a window
// that is destroyed and made again.
HWND itemWindow = nullptr;
HINSTANCE libraryInstance = nullptr;
std::int32_t fontHeight = 11;
bool firstRefreshPending = true;
bool listLoadPending = true;

namespace {

const WCHAR* const ITEM_CLASS_NAME = u"PALKToday";
const WCHAR* const ITEM_WINDOW_TITLE = u"PALKTodayScreen";
const WCHAR* const RESIDENT_CLASS_NAME = u"__NORVPLUS__";
const WCHAR* const RESIDENT_PROGRAM = u"\\Windows\\norvplus.exe";
const DWORD RESIDENT_START_WAIT_MS = 250;
const int DEFAULT_FONT_HEIGHT = 11;
const int CLASS_NAME_UNITS = 256;

void onCreate(HWND window) {
    fontHeight = DEFAULT_FONT_HEIGHT;
    rememberToday();
    readIconSizeOption();
    resetTodayTexts();
    // The list is loaded once for the library; a window made later finds it in place. The icon
    // size must be read before this, because loadRowIcons picks the icons and the slot count by
    // it.
    if (firstRefreshPending && listLoadPending) {
        loadShortcutList(&todayShortcutList);
        SendMessage(window, MSG_LOAD_ROW_ICONS, 1, 0);
        listLoadPending = false;
    }
}

void onDestroy() {
    destroyRowIcons();
    releaseStripPictures();
}

// The Today screen draws its background behind the item.
void onEraseBackground(HWND window, HDC dc) {
    TODAYDRAWWATERMARKINFO watermark = {};
    watermark.hdc = dc;
    GetClientRect(window, &watermark.rc);
    watermark.hwnd = window;
    SendMessage(GetParent(window), TODAYM_DRAWWATERMARK, 0, reinterpret_cast<LPARAM>(&watermark));
}

void onWindowPosChanged(HWND window) {
    // Up to the first refresh the icons come from onCreate. Later position changes load them
    // again, since the slot count follows the screen width: a turn from 240 to 320 pixels raises
    // the large icons from 6 to 8.
    if (!firstRefreshPending)
        SendMessage(window, MSG_LOAD_ROW_ICONS, 1, 0);
}

LRESULT itemWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        onCreate(window);
        return 0;
    case WM_DESTROY:
        onDestroy();
        return 0;
    case WM_PAINT:
        paintTodayItem(window);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ERASEBKGND:
        onEraseBackground(window, reinterpret_cast<HDC>(wParam));
        // A nonzero answer tells the system that the background is done, so it erases nothing
        // itself.
        return 1;
    // Not passed on to DefWindowProc, which would otherwise derive WM_SIZE and WM_MOVE from it;
    // size changes must be handled here.
    case WM_WINDOWPOSCHANGED:
        onWindowPosChanged(window);
        return 0;
    case WM_LBUTTONDOWN:
        // The casts to short keep the sign: a coordinate of -1 arrives as 65535 in its word and
        // would otherwise land far to the right or below.
        onStylusDown(window, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        onStylusUp(window, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    // Neither parameter is read, so the sent and the posted form of this message do the same.
    case MSG_LOAD_ROW_ICONS:
        loadRowIcons(window);
        return 0;
    case WM_TODAYCUSTOM_CLEARCACHE:
        return 0;
    case WM_TODAYCUSTOM_QUERYREFRESHCACHE:
        return queryRefresh(reinterpret_cast<TODAYLISTITEM*>(wParam));
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Destroys the first child of parent whose class is the item window's: what an earlier call left.
void destroyEarlierItemWindow(HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr && GetParent(child) == parent;
         child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR className[CLASS_NAME_UNITS] = {};
        GetClassName(child, className, CLASS_NAME_UNITS);
        if (lstrcmpi(className, ITEM_CLASS_NAME) == 0) {
            DestroyWindow(child);
            // The search must end here, because the destroyed child can no longer lead to its next
            // sibling.
            return;
        }
    }
}

void registerItemClass() {
    WNDCLASS windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = itemWindowProc;
    windowClass.hInstance = libraryInstance;
    windowClass.lpszClassName = ITEM_CLASS_NAME;
    RegisterClass(&windowClass);
}

// Ordinal 240: makes the item's window on the Today screen.
HWND initializeCustomItem(TODAYLISTITEM* item, HWND parent) {
    // A null result means no window: for a missing or disabled item, and also when the creation
    // below fails.
    if (item == nullptr || !item->fEnabled)
        return nullptr;
    destroyEarlierItemWindow(parent);
    // Must be set before the class is registered and the window created, as both use it.
    libraryInstance = item->hinstDLL;
    registerItemClass();
    fontHeight = DEFAULT_FONT_HEIGHT;
    // WM_CREATE runs inside this call, before itemWindow is assigned, so onCreate has to work with
    // the handle passed to it.
    itemWindow = CreateWindowEx(0, ITEM_CLASS_NAME, ITEM_WINDOW_TITLE, WS_CHILD | WS_VISIBLE, CW_USEDEFAULT,
                                CW_USEDEFAULT, GetSystemMetrics(SM_CXSCREEN), ITEM_HEIGHT, parent, nullptr,
                                libraryInstance, nullptr);
    if (itemWindow == nullptr)
        return nullptr;
    ShowWindow(itemWindow, SW_SHOWNORMAL);
    UpdateWindow(itemWindow);
    return itemWindow;
}

// Ordinal 241: the options dialog hands over to the resident program's Options dialog and closes.
INT_PTR customItemOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG)
        return DefWindowProc(dialog, message, wParam, lParam);
    HWND resident = findResidentProgram();
    // Posted, so this dialog closes without waiting for the other program. The message carries the
    // parent window, since this dialog ends right below.
    if (resident != nullptr)
        PostMessage(resident, MSG_OPTIONS, 0, reinterpret_cast<LPARAM>(GetParent(dialog)));
    EndDialog(dialog, IDOK);
    return 1;
}

} // namespace

// Starts the program if its window is not found, then waits 250 ms and looks once more. This
// blocks the calling thread for that time, and the result can still be null, so callers must check
// it.
HWND findResidentProgram() {
    HWND resident = FindWindow(RESIDENT_CLASS_NAME, nullptr);
    if (resident != nullptr)
        return resident;
    startProgram(RESIDENT_PROGRAM, nullptr);
    Sleep(RESIDENT_START_WAIT_MS);
    return FindWindow(RESIDENT_CLASS_NAME, nullptr);
}

HINSTANCE shortcutResourceInstance() {
    return libraryInstance;
}

UINT localizedLinkNameString(LocalizedLinkName name) {
    // Every name other than the File Explorer one gives the calculator's string.
    return name == LINK_NAME_FILE_EXPLORER ? IDS_FILE_EXPLORER_LINK : IDS_CALCULATOR_LINK;
}

MODULE_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        // Thread starts and ends need no work here, so their notices are switched off.
        DisableThreadLibraryCalls(instance);
        break;
    case DLL_PROCESS_DETACH:
        // The list outlives re-created item windows; its texts go with the library.
        freeShortcutList(&todayShortcutList);
        break;
    default:
        break;
    }
    return TRUE;
}

// The library's exports: by ordinal only, with no names.
MODULE_EXPORT const ModuleOrdinalExport ModuleOrdinalExports[] = {
    {ORDINAL_INITIALIZEITEM, nullptr, reinterpret_cast<FARPROC>(&initializeCustomItem)},
    {ORDINAL_OPTIONSDIALOGPROC, nullptr, reinterpret_cast<FARPROC>(&customItemOptionsDlgProc)},
    {0, nullptr, nullptr},
};
