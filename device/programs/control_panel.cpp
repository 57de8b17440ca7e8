// The control panel: "\Windows\ctlpnl.exe" opens the settings page its command line names, as
// "cplmain.cpl,PAGE[,TAB]". Each page is a top-level window of the system's dialog class titled
// with the page's name. The clock page carries a tab strip (control 40640) along its bottom whose
// tabs switch between the clock and the alarms; the strip's window text is the chosen tab. The
// pages follow the screen as it turns.
//
// The Owner page ("cplmain.cpl,2") edits the owner information (owner_page.h); ok keeps it.
// Remove Programs ("cplmain.cpl,10,0") removes installed packages (remove_programs_page.h).
//
// The phone page ("cplmain.cpl,20,1") is the call forwarding page: a hidden frame window of class
// "CPL_Phone" and the page with a check box and a number field (class "sbedit") for each kind of
// forwarding, filled from the network's forwarding when it opens; ok asks the network for what the
// boxes then say (all calls to one number, or the checked conditions; nothing checked cancels all
// forwarding), through the telephony interface.
//
// Without a command line the control panel opens its Settings window (class "CplSettings"): the
// pages listed by name, in as many columns as the screen's height needs; a tap on a name starts the
// control panel on that page. The Settings window follows the screen as it turns.
//
// A page that is already open is brought forward instead of opened twice; a command line that
// names no known page opens nothing.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/programs/cellular_line.h"
#include "device/programs/owner_page.h"
#include "device/programs/program_support.h"
#include "device/programs/programs.h"
#include "device/programs/remove_programs_page.h"
#include "device/shell/today_items.h"
#include "platform/gdi.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/user.h"

namespace device::programs {

namespace {

constexpr const char16_t* kTabStripClass = u"CplClockTabs";
constexpr const char16_t* kPhoneFrameClass = u"CPL_Phone";
constexpr const char16_t* kNumberFieldClass = u"sbedit";
constexpr int kPhonePage = 20;

/// One kind of forwarding on the phone page: its check box, its number field, its line mode.
struct ForwardControl {
    int checkId;
    int editId;
    DWORD mode;
    const char16_t* label;
    int top;
};
constexpr std::array kForwardControls{
    ForwardControl{4551, 4553, LINEFORWARDMODE_UNCOND, u"Forward all incoming calls", 52},
    ForwardControl{4555, 4556, LINEFORWARDMODE_BUSYNA, u"Unavailable:", 130},
    ForwardControl{4560, 4561, LINEFORWARDMODE_BUSY, u"Busy:", 156},
    ForwardControl{4562, 4563, LINEFORWARDMODE_NOANSW, u"No answer:", 182},
};
constexpr int kForwardRowHeight = 20;

struct Page {
    int number;
    const char16_t* title;
    const char16_t* text;        // the page's one line of content
    const char16_t* commandLine; // what starts the control panel on the page
};

// Pages of the control panel's main module that the device offers.
constexpr std::array kPages{
    Page{2, u"Owner Information", u"Name, company, address, telephone and e-mail.", u"cplmain.cpl,2"},
    Page{3, u"Power", u"Main battery and external power.", u"cplmain.cpl,3"},
    Page{4, u"Memory", u"Storage and program memory.", u"cplmain.cpl,4"},
    Page{7, u"Screen", u"Alignment, text size and orientation.", u"cplmain.cpl,7"},
    Page{10, u"Remove Programs", u"Programs in storage memory.", u"cplmain.cpl,10,0"},
    Page{13, u"Today", u"Items shown on the Today screen.", u"cplmain.cpl,13,0"},
    Page{15, u"Beam", u"Receive all incoming beams.", u"cplmain.cpl,15,0"},
    Page{16, u"Clock & Alarms", u"Home time zone and time.", u"cplmain.cpl,16,1"},
    Page{18, u"Regional Settings", u"Region, number and date formats.", u"cplmain.cpl,18"},
    Page{19, u"Connections", u"Internet, work and modem connections.", u"cplmain.cpl,19,0"},
    Page{20, u"Phone", u"Call forwarding.", u"cplmain.cpl,20,1"},
};

constexpr std::array<const char16_t*, 3> kClockTabs{u"Time", u"Alarms", u"More"};

struct PageState {
    const Page* page = nullptr;
    WNDPROC dialogProcedure = nullptr; // the system dialog class's procedure, called for the rest
    HWND frame = nullptr;              // the phone page's CPL_Phone window
    HANDLE removal = nullptr;          // the installer removing a package from Remove Programs
};

/// Remove Programs looks this often whether its removal has ended.
constexpr UINT kRemovalTimer = 1;
constexpr UINT kRemovalTimerMs = 500;

LRESULT phoneFrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

HWND itemOf(HWND page, int id) {
    return GetDlgItem(page, id);
}

HWND createControl(HINSTANCE instance, HWND page, const char16_t* className, const char16_t* text,
                   DWORD style, RECT place, int id) {
    return CreateWindowEx(0, className, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                          place.right - place.left, place.bottom - place.top, page,
                          reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), instance, nullptr);
}

/// The number fields are the system's edit under a class name of their own.
bool registerNumberFieldClass(HINSTANCE instance) {
    WNDCLASS edit{};
    if (!GetClassInfo(nullptr, u"EDIT", &edit)) {
        return false;
    }
    edit.hInstance = instance;
    edit.lpszClassName = kNumberFieldClass;
    return RegisterClass(&edit) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void addForwardControls(HINSTANCE instance, HWND page) {
    RECT client{};
    GetClientRect(page, &client);
    for (const ForwardControl& control : kForwardControls) {
        bool allCalls = control.mode == LINEFORWARDMODE_UNCOND;
        RECT box = allCalls ? RECT{8, control.top, client.right - 8, control.top + kForwardRowHeight}
                            : RECT{8, control.top, 96, control.top + kForwardRowHeight};
        RECT field = allCalls
                         ? RECT{28, control.top + 24, client.right - 8, control.top + 24 + kForwardRowHeight}
                         : RECT{98, control.top, client.right - 8, control.top + kForwardRowHeight};
        createControl(instance, page, u"BUTTON", control.label, BS_AUTOCHECKBOX | WS_TABSTOP, box,
                      control.checkId);
        createControl(instance, page, kNumberFieldClass, u"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, field,
                      control.editId);
    }
}

/// Shows the network's forwarding in the boxes; a line that cannot be read leaves them empty.
void showForwarding(HWND page) {
    CellularLine line(LINECALLPRIVILEGE_MONITOR, nullptr, 0);
    auto entries = line.forwarding();
    if (!entries) {
        return;
    }
    for (const LineForwarding& entry : *entries) {
        for (const ForwardControl& control : kForwardControls) {
            if ((entry.mode & control.mode) != 0) {
                SendMessage(itemOf(page, control.checkId), BM_SETCHECK, BST_CHECKED, 0);
                SetWindowText(itemOf(page, control.editId), entry.destination.c_str());
                break;
            }
        }
    }
}

std::u16string fieldText(HWND page, int id) {
    WCHAR text[256] = {};
    GetWindowText(itemOf(page, id), text, 256);
    return std::u16string(platform::view(text));
}

bool isChecked(HWND page, int id) {
    return SendMessage(itemOf(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

/// Asks the network for what the page's boxes say.
void applyForwarding(HWND page) {
    std::vector<LineForwarding> entries;
    const ForwardControl& allCalls = kForwardControls[0];
    if (isChecked(page, allCalls.checkId) && !fieldText(page, allCalls.editId).empty()) {
        entries.push_back({allCalls.mode, fieldText(page, allCalls.editId)});
    } else {
        for (const ForwardControl& control : kForwardControls) {
            if (control.mode != LINEFORWARDMODE_UNCOND && isChecked(page, control.checkId) &&
                !fieldText(page, control.editId).empty()) {
                entries.push_back({control.mode, fieldText(page, control.editId)});
            }
        }
    }
    CellularLine line(LINECALLPRIVILEGE_OWNER, nullptr, 0);
    if (line.open()) {
        line.forward(entries);
    }
}

/// The page number of "cplmain.cpl,N[,...]"; nothing for any other command line.
std::optional<int> pageNumber(std::u16string_view commandLine) {
    while (!commandLine.empty() && (commandLine.front() == u' ' || commandLine.front() == u'"')) {
        commandLine.remove_prefix(1);
    }
    constexpr std::u16string_view module = u"cplmain.cpl,";
    if (commandLine.size() <= module.size() ||
        !platform::equalsIgnoreCase(commandLine.substr(0, module.size()), module)) {
        return std::nullopt;
    }
    commandLine.remove_prefix(module.size());
    int number = 0;
    std::size_t digits = 0;
    while (digits < commandLine.size() && digits < 4 && commandLine[digits] >= u'0' &&
           commandLine[digits] <= u'9') {
        number = number * 10 + (commandLine[digits] - u'0');
        ++digits;
    }
    if (digits == 0 || (digits < commandLine.size() && commandLine[digits] != u',' &&
                        commandLine[digits] != u'"' && commandLine[digits] != u' ')) {
        return std::nullopt;
    }
    return number;
}

const Page* findPage(int number) {
    auto found =
        std::find_if(kPages.begin(), kPages.end(), [&](const Page& page) { return page.number == number; });
    return found == kPages.end() ? nullptr : &*found;
}

/// The clock page's tab strip; its window text is the chosen tab.
class ClockTabs {
  public:
    explicit ClockTabs(HWND window) { SetWindowText(window, kClockTabs[0]); }

    void paint(const PaintSession& paint) const {
        HDC dc = paint.dc();
        fillColor(dc, paint.client(), GetSysColor(COLOR_BTNFACE));
        HFONT font = createFont(11, FW_NORMAL);
        for (int i = 0; i < static_cast<int>(kClockTabs.size()); ++i) {
            RECT tab{i * kClockTabWidth, 0, (i + 1) * kClockTabWidth, paint.client().bottom};
            if (i == m_selected) {
                fillColor(dc, tab, GetSysColor(COLOR_WINDOW));
            }
            drawTextLine(dc, kClockTabs[static_cast<std::size_t>(i)], tab, font, GetSysColor(COLOR_BTNTEXT),
                         DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        DeleteObject(font);
    }

    std::optional<LRESULT> onMessage(HWND window, UINT message, WPARAM, LPARAM lParam) {
        switch (message) {
        case WM_LBUTTONDOWN:
            onTap(window, static_cast<short>(LOWORD(lParam)));
            return 0;
        default:
            return std::nullopt;
        }
    }

  private:
    void onTap(HWND window, int x) {
        int tab = x / kClockTabWidth;
        if (x < 0 || tab >= static_cast<int>(kClockTabs.size()) || tab == m_selected) {
            return;
        }
        m_selected = tab;
        SetWindowText(window, kClockTabs[static_cast<std::size_t>(tab)]);
        InvalidateRect(window, nullptr, TRUE);
        InvalidateRect(GetParent(window), nullptr, TRUE);
    }

    int m_selected = 0;
};

void paintPage(HWND window, const Page& page) {
    PaintSession paint(window);
    HDC dc = paint.dc();
    const RECT& client = paint.client();
    fillColor(dc, client, GetSysColor(COLOR_WINDOW));
    HFONT bold = createFont(12, FW_BOLD);
    drawTextLine(dc, page.title, RECT{8, 4, client.right - 8, 22}, bold, RGB(0, 0, 156),
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DeleteObject(bold);
    fillColor(dc, RECT{0, 23, client.right, 24}, GetSysColor(COLOR_BTNTEXT));
    std::u16string text = page.text;
    if (HWND tabs = GetDlgItem(window, kClockTabsControlId)) {
        WCHAR tab[32] = {};
        GetWindowText(tabs, tab, 32);
        if (std::u16string_view(tab) == u"Alarms") {
            text = u"Alarms: none set.";
        }
    }
    HFONT normal = createFont(11, FW_NORMAL);
    drawTextLine(dc, text, RECT{8, 30, client.right - 8, 48}, normal, GetSysColor(COLOR_WINDOWTEXT),
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DeleteObject(normal);
}

/// The Today page's options button runs the options of the first enabled item that has them.
void openTodayItemOptions(HWND page) {
    for (const shell::TodayItemEntry& item : shell::readTodayItems()) {
        if (item.enabled && item.hasOptions) {
            shell::runTodayItemOptions(item, page);
            return;
        }
    }
}

LRESULT pageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PageState* state = stateOf<PageState>(window);
    if (!state) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            if (LOWORD(wParam) == IDOK && state->page->number == kPhonePage) {
                applyForwarding(window);
            }
            if (LOWORD(wParam) == IDOK && state->page->number == kOwnerPageNumber) {
                saveOwnerFields(window);
            }
            DestroyWindow(window);
            return 0;
        }
        if (LOWORD(wParam) == kTodayOptionsButtonId) {
            openTodayItemOptions(window);
            return 0;
        }
        if (LOWORD(wParam) == kRemoveButtonId && !state->removal) {
            state->removal = removeChosenProgram(window);
            if (state->removal) {
                SetTimer(window, kRemovalTimer, kRemovalTimerMs, nullptr);
            }
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kRemovalTimer && state->removal &&
            WaitForSingleObject(state->removal, 0) == WAIT_OBJECT_0) {
            CloseHandle(std::exchange(state->removal, nullptr));
            KillTimer(window, kRemovalTimer);
            fillProgramList(window);
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETTINGCHANGE:
        followScreenTurn(window);
        break;
    case WM_SIZE:
        // The clock page's tab strip stays along the bottom, across the page.
        if (HWND tabs = GetDlgItem(window, kClockTabsControlId)) {
            MoveWindow(tabs, 0, HIWORD(lParam) - kClockTabsHeight, LOWORD(lParam), kClockTabsHeight, TRUE);
        }
        InvalidateRect(window, nullptr, TRUE);
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintPage(window, *state->page);
        return 0;
    case WM_DESTROY: {
        std::unique_ptr<PageState> ended = detachState<PageState>(window);
        if (ended->frame) {
            DestroyWindow(ended->frame);
        }
        if (ended->removal) {
            CloseHandle(ended->removal);
        }
        SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ended->dialogProcedure));
        PostQuitMessage(0);
        return 0;
    }
    default:
        break;
    }
    return CallWindowProc(state->dialogProcedure, window, message, wParam, lParam);
}

HWND openPage(HINSTANCE instance, const Page& page) {
    HWND frame = nullptr;
    if (page.number == kPhonePage) {
        frame = CreateWindowEx(0, kPhoneFrameClass, page.title, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               instance, nullptr);
        if (!frame) {
            return nullptr;
        }
    }
    HWND window = createWorkAreaWindow(instance, u"Dialog", page.title, WS_POPUP | WS_CAPTION | WS_VISIBLE);
    if (!window) {
        return nullptr;
    }
    auto state = std::make_unique<PageState>();
    state->page = &page;
    state->frame = frame;
    state->dialogProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWL_WNDPROC));
    attachState(window, std::move(state));
    SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&pageProcedure));
    if (page.number == kTodayPageNumber) {
        CreateWindowEx(
            0, u"BUTTON", u"Options...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, kTodayOptionsButton.left,
            kTodayOptionsButton.top, kTodayOptionsButton.right - kTodayOptionsButton.left,
            kTodayOptionsButton.bottom - kTodayOptionsButton.top, window,
            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kTodayOptionsButtonId)), instance, nullptr);
    }
    if (page.number == 16) {
        RECT client{};
        GetClientRect(window, &client);
        CreateWindowEx(0, kTabStripClass, nullptr, WS_CHILD | WS_VISIBLE, 0, client.bottom - kClockTabsHeight,
                       client.right, kClockTabsHeight, window,
                       reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kClockTabsControlId)), instance,
                       nullptr);
    }
    if (page.number == kPhonePage || page.number == kOwnerPageNumber) {
        // The page is confirmed with the ok button in its title bar.
        SHINITDLGINFO look{SHIDIM_FLAGS, window, SHIDIF_DONEBUTTON};
        SHInitDialog(&look);
    }
    if (page.number == kPhonePage) {
        addForwardControls(instance, window);
        showForwarding(window);
    }
    if (page.number == kOwnerPageNumber) {
        addOwnerFields(instance, window);
    }
    if (page.number == kRemoveProgramsPageNumber) {
        addRemoveProgramsControls(instance, window);
    }
    SetForegroundWindow(window);
    UpdateWindow(window);
    return window;
}

/// The Settings window: the pages by name, a tap on one starts it.
class SettingsList {
  public:
    explicit SettingsList(HWND) {}

    void paint(const PaintSession& paint) const {
        HDC dc = paint.dc();
        const RECT& client = paint.client();
        fillColor(dc, client, GetSysColor(COLOR_WINDOW));
        HFONT bold = createFont(12, FW_BOLD);
        drawTextLine(dc, u"Settings", RECT{8, 4, client.right - 8, 22}, bold, RGB(0, 0, 156),
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DeleteObject(bold);
        fillColor(dc, RECT{0, 23, client.right, 24}, GetSysColor(COLOR_BTNTEXT));
        HFONT normal = createFont(11, FW_NORMAL);
        for (std::size_t i = 0; i < kPages.size(); ++i) {
            RECT row = rowRect(client, i);
            drawTextLine(dc, kPages[i].title, RECT{row.left + 8, row.top, row.right - 4, row.bottom}, normal,
                         GetSysColor(COLOR_WINDOWTEXT), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
        DeleteObject(normal);
    }

    std::optional<LRESULT> onMessage(HWND window, UINT message, WPARAM, LPARAM lParam) {
        switch (message) {
        case WM_LBUTTONDOWN:
            onTap(window, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            return 0;
        case WM_SIZE:
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        default:
            return std::nullopt;
        }
    }

  private:
    static constexpr int kFirstRowTop = 28;
    static constexpr int kRowHeight = 20;

    /// Where the i-th page's name goes: down the first column, then the next ones.
    static RECT rowRect(const RECT& client, std::size_t i) {
        int index = static_cast<int>(i);
        int perColumn = std::max(1, (client.bottom - kFirstRowTop) / kRowHeight);
        int count = static_cast<int>(kPages.size());
        int columns = (count + perColumn - 1) / perColumn;
        int width = client.right / columns;
        int column = index / perColumn;
        int top = kFirstRowTop + (index % perColumn) * kRowHeight;
        return RECT{column * width, top, (column + 1) * width, top + kRowHeight};
    }

    static void onTap(HWND window, POINT at) {
        RECT client{};
        GetClientRect(window, &client);
        for (std::size_t i = 0; i < kPages.size(); ++i) {
            RECT row = rowRect(client, i);
            if (at.x >= row.left && at.x < row.right && at.y >= row.top && at.y < row.bottom) {
                startPage(kPages[i]);
                return;
            }
        }
    }

    static void startPage(const Page& page) {
        PROCESS_INFORMATION started{};
        if (CreateProcess(kControlPanelProgram, page.commandLine, nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, nullptr, &started)) {
            CloseHandle(started.hThread);
            CloseHandle(started.hProcess);
        }
    }
};

constexpr const char16_t* kSettingsClass = u"CplSettings";

} // namespace

int controlPanelMain(HINSTANCE instance, LPCWSTR commandLine) {
    if (!commandLine || commandLine[0] == 0) {
        return runProgram(instance,
                          ProgramWindow{kSettingsClass, u"Settings", programProcedure<SettingsList>});
    }
    std::optional<int> number = pageNumber(commandLine ? platform::view(commandLine) : std::u16string_view());
    const Page* page = number ? findPage(*number) : nullptr;
    if (!page) {
        return 0;
    }
    // The phone application's own dialog carries the phone page's title too; the page is known by
    // its frame.
    if (page->number == kPhonePage
            ? FindWindow(kPhoneFrameClass, nullptr) != nullptr && bringExistingForward(u"Dialog", page->title)
            : bringExistingForward(u"Dialog", page->title)) {
        return 0;
    }
    if (!registerProgramClass(instance, kTabStripClass, programProcedure<ClockTabs, OnDestroy::KeepRunning>,
                              nullptr) ||
        !registerProgramClass(instance, kPhoneFrameClass, phoneFrameProcedure, nullptr, nullptr) ||
        !registerNumberFieldClass(instance) || !openPage(instance, *page)) {
        return 1;
    }
    return runMessageLoop();
}

} // namespace device::programs
