// The main window's switchboard: each message it handles, from its creation to its destruction,
// turns into a call to the module that does the work. Every handled message returns 0.
#include "main_window.h"

#include <vector>

#include "add_sender_contact.h"
#include "business_card.h"
#include "divert_list_dialog.h"
#include "divert_worker.h"
#include "line_monitor.h"
#include "options_dialog.h"
#include "phone_profile_apply.h"
#include "phone_profile_list.h"
#include "phone_window_hooks.h"
#include "program.h"
#include "settings_store.h"
#include "status_probes.h"
#include "tips_window.h"
#include "tray_icons.h"

bool cycleBusy = false;
bool firstCycle = true;
HWND foregroundBeforeSignIn = nullptr;
HWND inboxDialog = nullptr;
HWND forwardingPage = nullptr;

namespace {

// The alarm indicator's tap waits for the control panel's clock page, first for it to exist and
// then for it to be shown. Both waits together are cut off after this long, so that a control
// panel that does not open cannot hold the user-interface thread (and with it every timer and the
// tray) for good. Five seconds is far more than the page takes to open.
const DWORD ALARM_PAGE_WAIT_MS = 5000;

// Phase 1 of the messenger sign-in looks again for the messenger's sign-in dialog until it is
// there. It looks again from a short timer rather than by posting itself at once, which would
// keep the user-interface thread busy and starve the messenger that is to open the dialog; and it
// gives up after this many looks (ten seconds), so a dialog that never comes does not keep it
// going for the life of the messenger window.
const UINT SIGNIN_RETRY_MS = 250;
const int SIGNIN_RETRY_LIMIT = 40;
int signInRetryCount = 0;

const int INBOX_SENDER_CONTROL_ID = 33085;
const int FORWARDING_NUMBER_CONTROL_ID = 4553;
const int MESSENGER_SIGNIN_COMMAND = 204;
const int MESSENGER_DIALOG_CONTROL_ID = 1000;
const int QUICK_MENU_MIN_WIDTH = 140;
const int QUICK_MENU_MAX_HEIGHT = 140;
const int MENU_BAR_HEIGHT = 26;

bool isTrayTap(LPARAM lParam) {
    return lParam == WM_LBUTTONDOWN;
}

bool hasClassName(HWND window, const WCHAR* className) {
    WCHAR text[TEXT_BUFFER_UNITS] = {};
    GetClassName(window, text, TEXT_BUFFER_UNITS);
    return lstrcmpi(text, className) == 0;
}

// Puts a hook procedure in place of a window's own, keeping the own one for the hook. A window
// that already runs the hook keeps its saved procedure, so that the hook never calls itself.
void hookWindow(HWND window, WNDPROC hook, WNDPROC& previousProcedure) {
    if (GetWindowLongPtr(window, GWL_WNDPROC) == reinterpret_cast<LONG_PTR>(hook))
        return;
    previousProcedure =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(hook)));
}

// The modal dialogs run from here, innermost last. Their loops nest, so they end in reverse order.
struct RunningDialog {
    int templateId;
    DLGPROC dialogProc;
    HWND dialog;
};
std::vector<RunningDialog> runningDialogs;

// Hands each message to the procedure of its dialog. A dialog's first message comes while it is
// being created, before it has been matched to its entry, which is then the innermost one.
INT_PTR runningDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    for (RunningDialog& running : runningDialogs) {
        if (running.dialog == dialog)
            return running.dialogProc(dialog, message, wParam, lParam);
    }
    if (runningDialogs.empty() || runningDialogs.back().dialog != nullptr)
        return FALSE;
    runningDialogs.back().dialog = dialog;
    return runningDialogs.back().dialogProc(dialog, message, wParam, lParam);
}

// The modal dialogs end with 1 when they changed something; -1 means the dialog could not be
// created at all, which is treated like a dialog that changed nothing. A request for a dialog that
// is open already brings that one forward and changes nothing: its own ok will do what it does.
int runDialog(int templateId, HWND owner, DLGPROC dialogProc) {
    for (const RunningDialog& running : runningDialogs) {
        if (running.templateId == templateId) {
            if (running.dialog != nullptr)
                bringToForeground(running.dialog);
            return 0;
        }
    }
    runningDialogs.push_back(RunningDialog{templateId, dialogProc, nullptr});
    int result = DialogBoxParam(programInstance, MAKEINTRESOURCE(templateId), owner, runningDialogProc, 0);
    runningDialogs.pop_back();
    return result == -1 ? 0 : result;
}

void showTipsWindow(int kind, const WCHAR* text) {
    HWND tips = CreateWindowEx(0, u"PALKAOTips", nullptr, WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr,
                               programInstance, nullptr);
    if (tips == nullptr)
        return;
    SendMessage(tips, MSG_TIPS_SHOW, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(text));
    ShowWindow(tips, SW_SHOW);
    UpdateWindow(tips);
    bringToForeground(tips);
}

void openQuickMenu() {
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int width = screenWidth / 2;
    if (width < QUICK_MENU_MIN_WIDTH)
        width = QUICK_MENU_MIN_WIDTH;
    int height = screenHeight / 2;
    if (height > QUICK_MENU_MAX_HEIGHT)
        height = QUICK_MENU_MAX_HEIGHT;

    HWND menu = CreateWindowEx(0, u"PALKAOMenu", nullptr, WS_VISIBLE, screenWidth - width,
                               screenHeight - height - MENU_BAR_HEIGHT, width, height, nullptr, nullptr,
                               programInstance, nullptr);
    if (menu == nullptr)
        return;
    ShowWindow(menu, SW_SHOW);
    UpdateWindow(menu);
    bringToForeground(menu);
}

void onStartDelay(HWND window) {
    KillTimer(window, TIMER_START_DELAY);
    SetTimer(window, TIMER_FIRST_CYCLE, FIRST_CYCLE_MS, nullptr);
    SetTimer(window, TIMER_WINDOW_WATCH, WINDOW_WATCH_MS, nullptr);
}

// Starts the messenger when a data connection has just come up, and signs it in.
void signInMessengerOnNewConnection(HWND window, bool wasGprsConnected) {
    bool connectionCameUp = statusRecord.gprsConnected && statusRecord.gprsConnected != wasGprsConnected;
    if (!messengerHasCredentials() || !appSettings.messengerOnGprs)
        return;

    if (!IsWindow(messengerWindow) && connectionCameUp) {
        HWND previousForeground = GetForegroundWindow();
        startProgram(u"\\Windows\\instmsgr.exe", nullptr);
        Sleep(500);
        HWND found = FindWindow(u"MSIM_WNDCLASSNAME", nullptr);
        if (found != nullptr) {
            messengerWindow = found;
            hookMessengerWindow(found);
            SetForegroundWindow(previousForeground);
        }
    }
    if (connectionCameUp && !messengerSignedIn && messengerHasCredentials() && IsWindow(messengerWindow))
        SendMessage(window, MSG_MESSENGER_SIGNIN, 0, 0);
}

void onStatusCycle(HWND window, UINT_PTR timerId) {
    if (cycleBusy)
        return;
    cycleBusy = true;

    if (!phoneWindowHooked && !watcherStarted)
        startPhoneWindowWatcher();
    if (phoneWindowHooked && timerId == TIMER_FIRST_CYCLE) {
        KillTimer(window, TIMER_FIRST_CYCLE);
        SetTimer(window, TIMER_STATUS_CYCLE, STATUS_CYCLE_MS, nullptr);
    }

    if (firstCycle && !phoneWindowHooked)
        PostMessage(window, MSG_REFRESH_LINE, 0, 0);

    if (appSettings.phoneProfile != -1) {
        checkPhoneProfile();
        if (appSettings.phoneProfile == -1 && !firstCycle)
            saveSettings();
    }
    firstCycle = false;

    statusRecord.alarmSet = probeAlarm();
    statusRecord.batteryPercent = probeBattery(statusRecord.charging);
    statusRecord.memoryFreePercent = probeMemory(&statusRecord.freeBytes);
    bool wasGprsConnected = statusRecord.gprsConnected;
    statusRecord.gprsConnected = probeGprs();

    publishStatus();
    signInMessengerOnNewConnection(window, wasGprsConnected);

    cycleBusy = false;
}

void watchInboxDialog() {
    if (!appSettings.saveSmsSender) {
        inboxDialog = nullptr;
        return;
    }
    HWND inbox = FindWindow(u"Inbox.MainWnd", nullptr);
    if (inbox == nullptr)
        return;
    WCHAR caption[TEXT_BUFFER_UNITS] = {};
    GetWindowText(inbox, caption, TEXT_BUFFER_UNITS);
    HWND dialog = FindWindow(u"Dialog", caption);
    if (dialog == nullptr) {
        inboxDialog = nullptr;
        return;
    }
    if (dialog != inboxDialog && GetDlgItem(dialog, INBOX_SENDER_CONTROL_ID) != nullptr) {
        inboxDialog = dialog;
        hookWindow(dialog, inboxMessageHook, inboxPreviousProcedure);
        inboxHookedWindow = dialog;
    }
}

void watchMessengerWindow() {
    if (!messengerHasCredentials())
        return;
    if (!appSettings.messengerOnGprs && !appSettings.showMessenger && !appSettings.messengerAfterCall)
        return;

    HWND known = messengerWindow;
    if (known == nullptr) {
        HWND found = FindWindow(u"MSIM_WNDCLASSNAME", nullptr);
        if (found != nullptr) {
            messengerWindow = found;
            hookMessengerWindow(found);
        }
        return;
    }
    if (IsWindow(known)) {
        messengerSignedIn = GetWindow(known, GW_CHILD) != nullptr;
    } else {
        messengerSignedIn = false;
        messengerWindow = nullptr;
        messengerSignInPending = false;
    }
    if (appSettings.showMessenger)
        updateIndicators();
}

void watchForwardingPage() {
    if (!appSettings.divertProfilesEnabled || FindWindow(u"CPL_Phone", nullptr) == nullptr)
        return;
    HWND page = FindWindow(u"Dialog", nullptr);
    if (page == nullptr || page == forwardingPage)
        return;
    HWND numberField = GetDlgItem(page, FORWARDING_NUMBER_CONTROL_ID);
    if (numberField == nullptr || !hasClassName(numberField, u"sbedit"))
        return;
    forwardingPage = page;
    if (appSettings.divertInProgress)
        forwardingDialogOpened = true;
    hookWindow(page, forwardingPageHook, forwardingPagePreviousProcedure);
}

void onWindowWatch() {
    if (appSettings.divertInProgress)
        animateMainIcon();
    else if (iconFrame >= 0)
        restoreMainIcon();
    watchInboxDialog();
    watchMessengerWindow();
    watchForwardingPage();
}

void onSignInRetry(HWND window) {
    KillTimer(window, TIMER_SIGNIN_RETRY);
    PostMessage(window, MSG_MESSENGER_SIGNIN, 1, 0);
}

void onTimer(HWND window, UINT_PTR timerId) {
    switch (timerId) {
    case TIMER_START_DELAY:
        onStartDelay(window);
        break;
    case TIMER_FIRST_CYCLE:
    case TIMER_STATUS_CYCLE:
        onStatusCycle(window, timerId);
        break;
    case TIMER_WINDOW_WATCH:
        onWindowWatch();
        break;
    case TIMER_SIGNIN_RETRY:
        onSignInRetry(window);
        break;
    }
}

void onCommand(WORD command) {
    if (command == CMD_CARD_INFRARED)
        sendCardByInfrared();
    else if (command == CMD_CARD_BLUETOOTH)
        startProgram(u"\\Windows\\BTBusinessCard.exe", nullptr);
}

void onRefreshLine(WPARAM withForwarding) {
    if (lineRefreshThread != nullptr)
        return;
    // The new thread runs only once this thread gives the CPU up, so the handle is stored before
    // the worker can reach its end and empty it.
    lineRefreshThread =
        CreateThread(nullptr, 0, lineRefreshWorker, reinterpret_cast<LPVOID>(withForwarding), 0, nullptr);
}

void onCallVibrate() {
    if (appSettings.vibrateOnAnswer)
        vibratePulse();
}

void onOptions(HWND owner) {
    if (runDialog(IDD_OPTIONS, owner, optionsDialog) != 0)
        updateIndicators();
}

void onMessengerSignInStart(HWND window) {
    HWND messenger = messengerWindow;
    if (!IsWindow(messenger) || messengerSignInPending)
        return;
    foregroundBeforeSignIn = GetForegroundWindow();
    signInRetryCount = 0;
    KillTimer(window, TIMER_SIGNIN_RETRY);
    PostMessage(messenger, WM_COMMAND, MESSENGER_SIGNIN_COMMAND, 0);
    PostMessage(window, MSG_MESSENGER_SIGNIN, 1, 0);
}

void onMessengerSignInDialog(HWND window) {
    HWND messenger = messengerWindow;
    if (!IsWindow(messenger))
        return;
    WCHAR caption[TEXT_BUFFER_UNITS] = {};
    GetWindowText(messenger, caption, TEXT_BUFFER_UNITS);
    HWND dialog = FindWindow(u"Dialog", caption);
    if (dialog == nullptr) {
        if (signInRetryCount < SIGNIN_RETRY_LIMIT) {
            ++signInRetryCount;
            SetTimer(window, TIMER_SIGNIN_RETRY, SIGNIN_RETRY_MS, nullptr);
        }
        return;
    }
    HWND control = GetDlgItem(dialog, MESSENGER_DIALOG_CONTROL_ID);
    SendMessage(dialog, WM_COMMAND, MESSENGER_DIALOG_CONTROL_ID, reinterpret_cast<LPARAM>(control));
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    bringToForeground(foregroundBeforeSignIn);
}

void onMessengerSignIn(HWND window, WPARAM phase) {
    if (!appSettings.messengerAfterCall && !appSettings.messengerOnGprs)
        return;
    if (phase == 0)
        onMessengerSignInStart(window);
    else if (phase == 1)
        onMessengerSignInDialog(window);
}

void onDivertFailed() {
    WCHAR text[TEXT_BUFFER_UNITS] = {};
    LoadString(programInstance, IDS_DIVERT_FAILED, text, TEXT_BUFFER_UNITS);
    int answer = MessageBox(GetForegroundWindow(), text, programCaption,
                            MB_RETRYCANCEL | MB_ICONINFORMATION | MB_TOPMOST);
    if (answer == IDRETRY) {
        startDivertWorker();
        return;
    }
    appSettings.divertProfile = 255;
    saveSettings();
    updateIndicators();
}

void onTrayMenu() {
    HWND menu = FindWindow(u"PALKAOMenu", nullptr);
    if (menu != nullptr) {
        DestroyWindow(menu);
        return;
    }
    openQuickMenu();
}

void onTrayAlarm() {
    openClockPage(80, ALARM_PAGE_WAIT_MS);
}

void onTrayDivertProfile() {
    if (appSettings.divertInProgress) {
        MessageBox(nullptr, u"Cannot access divert profile while call divert in progress, please wait.",
                   programCaption, MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    std::int32_t previousDivertProfile = appSettings.divertProfile;
    if (runDialog(IDD_DIVERT_LIST, GetForegroundWindow(), divertListDialog) == 0)
        return;
    if (networkAvailable) {
        startDivertWorker();
    } else {
        appSettings.divertProfile = previousDivertProfile;
        saveSettings();
    }
}

void onTrayPhoneProfile() {
    if (runDialog(IDD_PHONE_PROFILE_LIST, GetForegroundWindow(), phoneProfileListDialog) != 0)
        applyPhoneProfile();
}

void onTrayBattery() {
    WCHAR text[TEXT_BUFFER_UNITS] = {};
    _snwprintf(text, TEXT_BUFFER_UNITS, u"Battery: %d%%", statusRecord.batteryPercent);
    showTipsWindow(0, text);
}

void onTrayMemory() {
    WCHAR text[TEXT_BUFFER_UNITS] = {};
    formatMemoryText(text, TEXT_BUFFER_UNITS, statusRecord.memoryFreePercent, statusRecord.freeBytes);
    showTipsWindow(1, text);
}

void onTrayMessenger() {
    HWND messenger = FindWindow(u"MSIM_WNDCLASSNAME", nullptr);
    if (messenger != nullptr)
        bringToForeground(messenger);
}

void onTrayTap(UINT message) {
    switch (message) {
    case MSG_TRAY_MENU:
        onTrayMenu();
        break;
    case MSG_TRAY_ALARM:
        onTrayAlarm();
        break;
    case MSG_TRAY_GPRS:
        hangUpDataConnection();
        break;
    case MSG_TRAY_DIVERT_PROFILE:
        onTrayDivertProfile();
        break;
    case MSG_TRAY_PHONE_PROFILE:
        onTrayPhoneProfile();
        break;
    case MSG_TRAY_CARD:
        showCardMenu(0, 0);
        break;
    case MSG_TRAY_EXPLORER:
        startProgram(u"fexplore.exe", nullptr);
        break;
    case MSG_TRAY_BATTERY:
        onTrayBattery();
        break;
    case MSG_TRAY_MEMORY:
        onTrayMemory();
        break;
    case MSG_TRAY_CALCULATOR:
        startProgram(u"calc.exe", nullptr);
        break;
    case MSG_TRAY_MESSENGER:
        onTrayMessenger();
        break;
    }
}

void onCreate(HWND window) {
    INITCOMMONCONTROLSEX init = {};
    init.dwSize = sizeof(init);
    init.dwICC = ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES;
    InitCommonControlsEx(&init);
    addMainIcon(window);
    SetTimer(window, TIMER_START_DELAY, START_DELAY_MS, nullptr);
}

void onDestroy(HWND window) {
    KillTimer(window, TIMER_START_DELAY);
    KillTimer(window, TIMER_STATUS_CYCLE);
    KillTimer(window, TIMER_FIRST_CYCLE);
    KillTimer(window, TIMER_WINDOW_WATCH);
    KillTimer(window, TIMER_SIGNIN_RETRY);
    removeWindowHooks();
    removeAllIcons();
    PostQuitMessage(0);
}

void onPaint(HWND window) {
    PAINTSTRUCT paint = {};
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
}

} // namespace

LRESULT mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        onCreate(window);
        return 0;
    case WM_DESTROY:
        onDestroy(window);
        return 0;
    case WM_PAINT:
        onPaint(window);
        return 0;
    case WM_COMMAND:
        onCommand(LOWORD(wParam));
        return 0;
    case WM_TIMER:
        onTimer(window, wParam);
        return 0;
    case MSG_REFRESH_LINE:
        onRefreshLine(wParam);
        return 0;
    case MSG_CALL_VIBRATE:
        onCallVibrate();
        return 0;
    case MSG_OPTIONS_FOREGROUND:
        onOptions(GetForegroundWindow());
        return 0;
    case MSG_OPTIONS:
        onOptions(reinterpret_cast<HWND>(lParam));
        return 0;
    case MSG_MESSENGER_SIGNIN:
        onMessengerSignIn(window, wParam);
        return 0;
    case MSG_DIVERT_FAILED:
        onDivertFailed();
        return 0;
    case MSG_TRAY_FORWARD:
        // Taps on the call-forward indicator do not come here (it has no callback); anything that
        // posts this opens the call forwarding settings, whatever lParam holds.
        startProgram(u"ctlpnl", u"cplmain.cpl,20,1");
        return 0;
    case MSG_TRAY_MENU:
    case MSG_TRAY_ALARM:
    case MSG_TRAY_GPRS:
    case MSG_TRAY_DIVERT_PROFILE:
    case MSG_TRAY_PHONE_PROFILE:
    case MSG_TRAY_CARD:
    case MSG_TRAY_EXPLORER:
    case MSG_TRAY_BATTERY:
    case MSG_TRAY_MEMORY:
    case MSG_TRAY_CALCULATOR:
    case MSG_TRAY_MESSENGER:
        // A tap is the stylus going down and then up; acting on the down only makes one tap act once.
        if (isTrayTap(lParam))
            onTrayTap(message);
        return 0;
    case MSG_CARD_MENU_AT:
        showCardMenu(LOWORD(lParam), HIWORD(lParam));
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void formatMemoryText(WCHAR* text, std::size_t count, std::int32_t freePercent, std::int32_t freeBytes) {
    const std::int32_t oneMegabyte = 1048576;
    const std::int32_t oneKilobyte = 1024;
    if (freeBytes > oneMegabyte)
        _snwprintf(text, count, u"Memory: %d%% %0.1fM", freePercent,
                   static_cast<double>(freeBytes) * (1.0 / 1048576.0));
    else if (freeBytes > oneKilobyte)
        _snwprintf(text, count, u"Memory: %d%% %0.1fK", freePercent,
                   static_cast<double>(freeBytes) * (1.0 / 1024.0));
    else
        _snwprintf(text, count, u"Memory: %d%% %d", freePercent, freeBytes);
}
