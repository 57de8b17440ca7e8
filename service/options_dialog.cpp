// The Options dialog: five pages over a tab strip at the bottom. The first three pages are check
// boxes bound to the settings; "Applications" edits the Today item's shortcut list; "About" shows
// the program's name and version. Nothing takes effect before OK: the check boxes are read only
// then, and the shortcut list changes only in memory until it is saved.
#include "options_dialog.h"

#include "../shortcuts/shortcut_list.h"
#include "../shortcuts/shortcut_pages.h"
#include "dialog_look.h"
#include "program.h"
#include "settings_store.h"

namespace {

// A check box and the setting it edits.
struct CheckBoxBinding {
    int controlId;
    bool AppSettings::*field;
};

const CheckBoxBinding CHECK_BOXES[] = {
    {IDC_SHOW_ALARM, &AppSettings::showAlarm},
    {IDC_SHOW_GPRS, &AppSettings::showGprs},
    {IDC_SHOW_FORWARD, &AppSettings::showForward},
    {IDC_SHORTCUT_DIVERT_PROFILE, &AppSettings::shortcutDivertProfile},
    {IDC_SHORTCUT_PHONE_PROFILE, &AppSettings::shortcutPhoneProfile},
    {IDC_SHOW_BATTERY, &AppSettings::showBattery},
    {IDC_SHOW_MEMORY, &AppSettings::showMemory},
    {IDC_SHORTCUT_CARD_EXCHANGE, &AppSettings::shortcutCardExchange},
    {IDC_SHORTCUT_EXPLORER, &AppSettings::shortcutExplorer},
    {IDC_SHORTCUT_CALCULATOR, &AppSettings::shortcutCalculator},
    {IDC_VIBRATE_ON_ANSWER, &AppSettings::vibrateOnAnswer},
    {IDC_SAVE_SMS_SENDER, &AppSettings::saveSmsSender},
    {IDC_SHOW_DATE, &AppSettings::showDate},
    {IDC_MESSENGER_AFTER_CALL, &AppSettings::messengerAfterCall},
    {IDC_DIVERT_PROFILES_ENABLED, &AppSettings::divertProfilesEnabled},
    {IDC_SHOW_MESSENGER, &AppSettings::showMessenger},
    {IDC_MESSENGER_ON_GPRS, &AppSettings::messengerOnGprs},
    {IDC_LARGE_ICONS, &AppSettings::largeIcons},
};

// The pages by tab index: the tab's text and the controls it shows (the list ends with 0).
const int PAGE_CONTROLS_MAX = 8;
struct OptionsPage {
    const WCHAR* tabText;
    int controls[PAGE_CONTROLS_MAX];
};
enum OptionsPageIndex { PAGE_INDICATORS, PAGE_SHORTCUTS, PAGE_OTHERS, PAGE_APPLICATIONS, PAGE_ABOUT };
const OptionsPage PAGES[] = {
    {u"Indicators",
     {IDC_INDICATORS_HINT, IDC_SHOW_ALARM, IDC_SHOW_GPRS, IDC_SHOW_FORWARD, IDC_SHOW_BATTERY, IDC_SHOW_MEMORY,
      IDC_SHOW_MESSENGER}},
    {u"Shortcuts",
     {IDC_SHORTCUTS_HINT, IDC_SHORTCUT_CARD_EXCHANGE, IDC_SHORTCUT_EXPLORER, IDC_SHORTCUT_CALCULATOR,
      IDC_SHORTCUT_DIVERT_PROFILE, IDC_SHORTCUT_PHONE_PROFILE}},
    {u"Others",
     {IDC_OTHERS_TITLE, IDC_VIBRATE_ON_ANSWER, IDC_SAVE_SMS_SENDER, IDC_SHOW_DATE, IDC_MESSENGER_AFTER_CALL,
      IDC_MESSENGER_ON_GPRS, IDC_DIVERT_PROFILES_ENABLED}},
    {u"Applications",
     {IDC_APPLICATIONS_HINT, IDC_APPLICATION_LIST, IDC_ADD_APPLICATION, IDC_DELETE_APPLICATION,
      IDC_LARGE_ICONS}},
    // The icon stands in the text's upper right corner, so it is shown (and painted) after it.
    {u"About", {IDC_ABOUT_TEXT, IDC_ABOUT_ICON}},
};
const int PAGE_COUNT = sizeof(PAGES) / sizeof(PAGES[0]);

// The controls whose width follows the screen's, at their own place and height.
const int WIDENED_CONTROLS[] = {
    IDC_INDICATORS_HINT,
    IDC_SHORTCUTS_HINT,
    IDC_OTHERS_TITLE,
    IDC_APPLICATIONS_HINT,
    IDC_SHOW_ALARM,
    IDC_SHOW_GPRS,
    IDC_SHOW_FORWARD,
    IDC_SHORTCUT_DIVERT_PROFILE,
    IDC_SHORTCUT_PHONE_PROFILE,
    IDC_SHOW_BATTERY,
    IDC_SHOW_MEMORY,
    IDC_SHORTCUT_CARD_EXCHANGE,
    IDC_SHORTCUT_EXPLORER,
    IDC_SHORTCUT_CALCULATOR,
    IDC_SHOW_MESSENGER,
};
// The "Others" check boxes from top to bottom, and the "Indicators" boxes of the same rows, whose
// places they take in landscape.
const int OTHERS_STACK[] = {IDC_VIBRATE_ON_ANSWER,       IDC_SHOW_DATE,
                            IDC_DIVERT_PROFILES_ENABLED, IDC_SAVE_SMS_SENDER,
                            IDC_MESSENGER_AFTER_CALL,    IDC_MESSENGER_ON_GPRS};
const int INDICATOR_ROWS[] = {IDC_SHOW_ALARM,   IDC_SHOW_GPRS,   IDC_SHOW_FORWARD,
                              IDC_SHOW_BATTERY, IDC_SHOW_MEMORY, IDC_SHOW_MESSENGER};
const int OTHERS_COUNT = sizeof(OTHERS_STACK) / sizeof(OTHERS_STACK[0]);

const DWORD TAB_FLAT_SEPARATORS = 1;
const WPARAM TAB_CONTROL_VERSION = 0x20C;
const int APPLICATION_COLUMN_MARGIN = 40;
const int ABOUT_TEXT_UNITS = 260;
const int WIDTH_MARGIN = 40;
const int STACK_GAP = 2;
const int TITLE_LINE_Y = 20;

// Cleared when the dialog opens; set when a shortcut is added or deleted or the icon size changes.
bool shortcutsChanged = false;
// The page on show, for painting.
int currentPage = PAGE_INDICATORS;

HWND control(HWND dialog, int id) {
    return GetDlgItem(dialog, id);
}

HWND applicationList(HWND dialog) {
    return control(dialog, IDC_APPLICATION_LIST);
}

bool landscape() {
    return GetSystemMetrics(SM_CXSCREEN) > GetSystemMetrics(SM_CYSCREEN);
}

void showPage(HWND dialog, int page) {
    for (int other = 0; other < PAGE_COUNT; ++other) {
        if (other == page)
            continue;
        for (int id : PAGES[other].controls) {
            if (id != 0)
                ShowWindow(control(dialog, id), SW_HIDE);
        }
    }
    // Each control is painted as it is shown, so that one standing on another (the About icon in
    // its text's corner) is drawn over it.
    for (int id : PAGES[page].controls) {
        if (id == 0)
            continue;
        ShowWindow(control(dialog, id), SW_SHOW);
        UpdateWindow(control(dialog, id));
    }
    currentPage = page;
}

void createListFont(HWND list) {
    LOGFONT description = {};
    description.lfHeight = -11;
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfPitchAndFamily = FF_SWISS;
    lstrcpy(description.lfFaceName, u"Tahoma");
    applicationListFont = CreateFontIndirect(&description);
    if (applicationListFont != nullptr)
        SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(applicationListFont), TRUE);
}

// Gives back what the dialog made: the shortcut texts, the list's icons and its font. Safe to
// call twice.
void releaseOptionsResources(HWND dialog) {
    freeShortcutList(&shortcutList);
    HWND list = applicationList(dialog);
    if (applicationImageList != nullptr) {
        if (list != nullptr)
            ListView_SetImageList(list, nullptr, LVSIL_SMALL);
        ImageList_Destroy(applicationImageList);
        applicationImageList = nullptr;
    }
    if (applicationListFont != nullptr) {
        // The list goes back to the dialog's font, so that it never holds a deleted one.
        if (list != nullptr)
            SendMessage(list, WM_SETFONT, static_cast<WPARAM>(SendMessage(dialog, WM_GETFONT, 0, 0)), FALSE);
        DeleteObject(applicationListFont);
        applicationListFont = nullptr;
    }
}

BOOL onInitDialog(HWND dialog) {
    shortcutsChanged = false;
    freeShortcutList(&shortcutList);
    loadShortcutList(&shortcutList);
    if (!initDialogLook(dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN)) {
        releaseOptionsResources(dialog);
        EndDialog(dialog, 0);
        return TRUE;
    }
    markStatic(dialog, IDC_OPTIONS_TITLE, STATIC_HEADING);
    for (const CheckBoxBinding& box : CHECK_BOXES)
        CheckDlgButton(dialog, box.controlId, appSettings.*box.field ? BST_CHECKED : BST_UNCHECKED);

    HWND tabs = control(dialog, IDC_OPTIONS_TABS);
    for (int page = 0; page < PAGE_COUNT; ++page) {
        TCITEM tab = {};
        tab.mask = TCIF_TEXT;
        tab.pszText = const_cast<WCHAR*>(PAGES[page].tabText);
        TabCtrl_InsertItem(tabs, page, &tab);
    }
    SendMessage(tabs, TCM_SETEXTENDEDSTYLE, 0, TAB_FLAT_SEPARATORS);
    SendMessage(tabs, CCM_SETVERSION, TAB_CONTROL_VERSION, 0);

    HWND list = applicationList(dialog);
    LVCOLUMN column = {};
    column.mask = LVCF_WIDTH;
    column.cx = GetSystemMetrics(SM_CXSCREEN) - APPLICATION_COLUMN_MARGIN;
    ListView_InsertColumn(list, 0, &column);
    fillApplicationList(list);
    if (currentUiLanguage() == LANGUAGE_CHINESE_TAIWAN)
        createListFont(list);

    WCHAR about[ABOUT_TEXT_UNITS] = {};
    LoadString(programInstance, IDS_ABOUT, about, ABOUT_TEXT_UNITS);
    SetDlgItemText(dialog, IDC_ABOUT_TEXT, about);

    currentPage = PAGE_INDICATORS;
    SetFocus(control(dialog, IDC_SHOW_ALARM));
    return FALSE;
}

void onPageChanged(HWND dialog) {
    int page = TabCtrl_GetCurSel(control(dialog, IDC_OPTIONS_TABS));
    if (page < 0 || page >= PAGE_COUNT)
        return;
    // The dialog is marked for repainting first: the page's controls then paint as they are shown.
    InvalidateRect(dialog, nullptr, TRUE);
    showPage(dialog, page);
}

void onOk(HWND dialog) {
    for (const CheckBoxBinding& box : CHECK_BOXES) {
        bool ticked = IsDlgButtonChecked(dialog, box.controlId) == BST_CHECKED;
        if (box.field == &AppSettings::largeIcons && ticked != appSettings.largeIcons)
            shortcutsChanged = true;
        appSettings.*box.field = ticked;
    }
    saveSettings();
    if (shortcutsChanged) {
        saveShortcutList(&shortcutList);
        if (HWND today = FindWindow(u"DesktopExplorerWindow", nullptr)) {
            markShortcutListChanged();
            InvalidateRect(today, nullptr, TRUE);
        }
    }
    releaseOptionsResources(dialog);
    EndDialog(dialog, 1);
}

void onCancel(HWND dialog) {
    releaseOptionsResources(dialog);
    EndDialog(dialog, 0);
}

void onAdd(HWND dialog) {
    INT_PTR added =
        DialogBoxParam(programInstance, MAKEINTRESOURCE(IDD_ADD_SHORTCUT), dialog, addShortcutDialog, 0);
    // -1: the dialog could not be opened, so nothing was added.
    if (added == 0 || added == -1)
        return;
    shortcutsChanged = true;
    fillApplicationList(applicationList(dialog));
}

void onDelete(HWND dialog) {
    HWND list = applicationList(dialog);
    int mark = ListView_GetSelectionMark(list);
    if (mark < 0)
        return;
    LVITEM row = {};
    row.mask = LVIF_PARAM;
    row.iItem = mark;
    if (!ListView_GetItem(list, &row))
        return;
    std::int32_t deleted = static_cast<std::int32_t>(row.lParam);
    if (deleted < 0 || deleted >= shortcutList.count || deleted >= SHORTCUT_LIST_CAPACITY)
        return;
    shortcutsChanged = true;
    ListView_DeleteItem(list, mark);
    if (shortcutList.entries[deleted] != nullptr)
        LocalFree(shortcutList.entries[deleted]);
    for (std::int32_t position = deleted; position + 1 < shortcutList.count; ++position)
        shortcutList.entries[position] = shortcutList.entries[position + 1];
    shortcutList.entries[shortcutList.count - 1] = nullptr;
    --shortcutList.count;
    // Every row stays bound to its own entry: those after the deleted one moved one place forward.
    int rows = ListView_GetItemCount(list);
    for (int index = 0; index < rows; ++index) {
        LVITEM bound = {};
        bound.mask = LVIF_PARAM;
        bound.iItem = index;
        if (!ListView_GetItem(list, &bound) || bound.lParam <= deleted)
            continue;
        --bound.lParam;
        ListView_SetItem(list, &bound);
    }
}

RECT windowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

void moveControl(HWND dialog, int id, int x, int y, int width, int height) {
    if (HWND window = control(dialog, id))
        MoveWindow(window, x, y, width, height, TRUE);
}

// Stacks the "Others" check boxes under each other, 2 pixels apart.
void layoutOthers(HWND dialog, const RECT& alarm, int screenWidth, bool turned) {
    int a = alarm.bottom - alarm.top;
    int y = turned ? alarm.top - a - 25 : alarm.top - 27;
    for (int i = 0; i < OTHERS_COUNT; ++i) {
        int id = OTHERS_STACK[i];
        RECT own = windowRect(control(dialog, id));
        int x = alarm.left - 1;
        int height = own.bottom - own.top;
        if (turned) {
            RECT beside = windowRect(control(dialog, INDICATOR_ROWS[i]));
            x = beside.left - 1;
            height = id == IDC_MESSENGER_ON_GPRS ? 2 * (a - 2) : beside.bottom - beside.top;
        } else if (id == IDC_SAVE_SMS_SENDER || id == IDC_MESSENGER_AFTER_CALL) {
            height = 2 * (a - 2);
        } else if (id == IDC_MESSENGER_ON_GPRS) {
            height = a + 2 * (a - 2);
        }
        moveControl(dialog, id, x, y, screenWidth - WIDTH_MARGIN, height);
        y += height + STACK_GAP;
    }
}

void onSize(HWND dialog) {
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    bool turned = landscape();
    RECT client = {};
    GetClientRect(dialog, &client);
    RECT alarm = windowRect(control(dialog, IDC_SHOW_ALARM));
    int a = alarm.bottom - alarm.top;

    for (int id : WIDENED_CONTROLS) {
        HWND window = control(dialog, id);
        RECT own = windowRect(window);
        SetWindowPos(window, nullptr, 0, 0, screenWidth - WIDTH_MARGIN, own.bottom - own.top,
                     SWP_NOMOVE | SWP_NOZORDER);
    }
    moveControl(dialog, IDC_OPTIONS_TABS, -2, client.bottom - 24, screenWidth + 4, 23);
    moveControl(dialog, IDC_OPTIONS_SEPARATOR, 0, client.bottom - 24, screenWidth, 3);

    RECT list = windowRect(applicationList(dialog));
    int listY = turned ? alarm.top - (a + 2) - 27 : alarm.top - 27;
    // The height runs from the screen top the list is given, not the one it had: measured from
    // the old top, a turn and back would leave the list reaching over "Use Large Icons".
    POINT origin = {0, 0};
    ClientToScreen(dialog, &origin);
    int listTop = listY + origin.y;
    int listHeight = turned ? client.bottom - listTop - 20 : client.bottom - listTop - 48;
    moveControl(dialog, IDC_APPLICATION_LIST, 8, listY, screenWidth - list.left - 8, listHeight);

    RECT largeIcons = windowRect(control(dialog, IDC_LARGE_ICONS));
    moveControl(dialog, IDC_LARGE_ICONS, 8, turned ? client.bottom - 44 : client.bottom - 69,
                largeIcons.right - largeIcons.left, largeIcons.bottom - largeIcons.top);
    // The text moves before the icon that stands in its corner, so that it also repaints first.
    moveControl(dialog, IDC_ABOUT_TEXT, 8, client.top + 25, screenWidth - 16,
                client.bottom - client.top - 66);
    RECT icon = windowRect(control(dialog, IDC_ABOUT_ICON));
    moveControl(dialog, IDC_ABOUT_ICON, screenWidth - 42, client.top + 27, icon.right - icon.left,
                icon.bottom - icon.top);
    moveControl(dialog, IDC_ADD_APPLICATION, client.right - 110, client.bottom - 46, 50, 20);
    moveControl(dialog, IDC_DELETE_APPLICATION, client.right - 58, client.bottom - 46, 50, 20);
    layoutOthers(dialog, alarm, screenWidth, turned);
}

void drawLine(HDC dc, int left, int right, int y) {
    MoveToEx(dc, left, y, nullptr);
    LineTo(dc, right, y);
}

void onPaint(HWND dialog) {
    PAINTSTRUCT paint = {};
    HDC dc = BeginPaint(dialog, &paint);
    if (dc != nullptr) {
        RECT client = {};
        GetClientRect(dialog, &client);
        drawLine(dc, client.left, client.right, client.top + TITLE_LINE_Y);
        drawLine(dc, client.left, client.right, client.bottom - 1);
        bool turned = landscape();
        if (currentPage == PAGE_INDICATORS || currentPage == PAGE_SHORTCUTS || currentPage == PAGE_OTHERS) {
            int top = currentPage == PAGE_OTHERS && turned ? client.top + 38 : client.top + 52;
            Rectangle(dc, client.left + 8, top, client.right - 8, client.bottom - 27 + (turned ? 3 : 0));
        }
    }
    EndPaint(dialog, &paint);
}

} // namespace

INT_PTR optionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInitDialog(dialog);
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header != nullptr && header->idFrom == IDC_OPTIONS_TABS && header->code == TCN_SELCHANGE) {
            onPageChanged(dialog);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            onOk(dialog);
            return TRUE;
        case IDCANCEL:
            onCancel(dialog);
            return TRUE;
        case IDC_ADD_APPLICATION:
            if (HIWORD(wParam) == BN_CLICKED)
                onAdd(dialog);
            return TRUE;
        case IDC_DELETE_APPLICATION:
            if (HIWORD(wParam) == BN_CLICKED)
                onDelete(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLORSTATIC:
        return onCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_PAINT:
        onPaint(dialog);
        return TRUE;
    case WM_SIZE:
        onSize(dialog);
        return TRUE;
    case WM_SETTINGCHANGE:
        resizeDialogToScreen(dialog);
        return TRUE;
    case WM_DESTROY:
        // A dialog ended some other way still gives back its list, icons and fonts.
        releaseOptionsResources(dialog);
        releaseDialogLook(dialog);
        return FALSE;
    }
    return FALSE;
}
