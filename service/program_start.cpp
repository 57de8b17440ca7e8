// The program's entry point: the single instance, the saved state, the window classes and the
// hidden main window, then the message loop.
#include "program_start.h"

#include "../shortcuts/shortcut_list.h"
#include "add_sender_contact.h"
#include "divert_profiles.h"
#include "main_window.h"
#include "phone_profile_apply.h"
#include "phone_profiles.h"
#include "quick_menu.h"
#include "resource.h"
#include "settings_store.h"
#include "tips_window.h"

namespace {

const int SINGLE_INSTANCE_ATTEMPTS = 5;
const DWORD SINGLE_INSTANCE_RETRY_MS = 500;
const int MAIN_WINDOW_SIZE = 10;

// Tells whether this copy may go on. Gives S_OK with alreadyRunning clear for the first copy,
// whose mutex handle then stays open for the life of the process; S_OK with alreadyRunning set
// when another copy's window was found and brought forward; E_FAIL otherwise.
HRESULT checkSingleInstance(const WCHAR* className, const WCHAR* caption, bool* alreadyRunning) {
    *alreadyRunning = false;
    for (int attempt = 0; attempt < SINGLE_INSTANCE_ATTEMPTS; ++attempt) {
        HANDLE mutex = CreateMutex(nullptr, FALSE, className);
        if (mutex == nullptr)
            return E_FAIL;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return S_OK;
        CloseHandle(mutex);

        HWND running = FindWindow(className, caption);
        if (running == nullptr) {
            Sleep(SINGLE_INSTANCE_RETRY_MS);
            running = FindWindow(className, caption);
        }
        if (running != nullptr) {
            bringToForeground(running);
            *alreadyRunning = true;
            return S_OK;
        }
    }
    return E_FAIL;
}

void restoreState() {
    loadRingToneDirectory();
    loadSettings();
    readContactsDatabaseName();
    if (phoneProfilesMissing())
        createDefaultProfiles();
    loadPhoneProfile(appSettings.phoneProfile);
    if (appSettings.divertProfile != -1)
        loadDivertProfile(appSettings.divertProfile);
}

ATOM registerWindowClass(const WCHAR* className, WNDPROC windowProc) {
    WNDCLASS windowClass = {};
    windowClass.style = 0;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = programInstance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = className;
    return RegisterClass(&windowClass);
}

} // namespace

HINSTANCE shortcutResourceInstance() {
    return programInstance;
}

UINT localizedLinkNameString(LocalizedLinkName name) {
    return name == LINK_NAME_FILE_EXPLORER ? IDS_FILE_EXPLORER_LINK : IDS_CALCULATOR_LINK;
}

MODULE_EXPORT int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    programInstance = instance;
    lstrcpy(mainClassName, u"__NORVPLUS__");
    lstrcpy(programCaption, u"Norv Plus for Palk");

    bool alreadyRunning = false;
    if (FAILED(checkSingleInstance(mainClassName, programCaption, &alreadyRunning)) || alreadyRunning)
        return 0;

    restoreState();

    // Only the last registration is checked: the first two cannot fail where the third succeeds.
    registerWindowClass(mainClassName, mainWindowProc);
    registerWindowClass(u"PALKAOTips", tipsWindowProc);
    if (registerWindowClass(u"PALKAOMenu", quickMenuWindowProc) == 0)
        return 0;

    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int offScreen = 2 * (screenWidth > screenHeight ? screenWidth : screenHeight);
    mainWindow =
        CreateWindowEx(WS_EX_NOACTIVATE, mainClassName, nullptr, WS_POPUP, offScreen, offScreen,
                       MAIN_WINDOW_SIZE, MAIN_WINDOW_SIZE, nullptr, nullptr, programInstance, nullptr);
    if (mainWindow == nullptr)
        return 0;
    ShowWindow(mainWindow, SW_HIDE);
    UpdateWindow(mainWindow);

    MSG message = {};
    while (GetMessage(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return static_cast<int>(message.wParam);
}
