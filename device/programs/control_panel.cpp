// The control panel: "\Windows\ctlpnl.exe" opens the settings page its command line names, as
// "cplmain.cpl,PAGE[,TAB]". Each page is a top-level window of the system's dialog class titled
// with the page's name. The clock page carries a tab strip (control 40640) along its bottom whose
// tabs switch between the clock and the alarms; the strip's window text is the chosen tab.
//
// A page that is already open is brought forward instead of opened twice; a command line that
// names no known page opens nothing.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "device/programs/program_support.h"
#include "device/programs/programs.h"
#include "platform/gdi.h"
#include "platform/host/utf.h"
#include "platform/user.h"

namespace device::programs {

namespace {

constexpr const char16_t* kTabStripClass = u"CplClockTabs";

struct Page {
    int number;
    const char16_t* title;
    const char16_t* text; // the page's one line of content
};

// Pages of the control panel's main module that the device offers.
constexpr std::array kPages{
    Page{3, u"Power", u"Main battery and external power."},
    Page{4, u"Memory", u"Storage and program memory."},
    Page{16, u"Clock & Alarms", u"Home time zone and time."},
    Page{20, u"Phone", u"Call forwarding."},
};

constexpr std::array<const char16_t*, 3> kClockTabs{u"Time", u"Alarms", u"More"};

struct PageState {
    const Page* page = nullptr;
    WNDPROC dialogProcedure = nullptr; // the system dialog class's procedure, called for the rest
};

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

LRESULT pageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PageState* state = stateOf<PageState>(window);
    if (!state) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            DestroyWindow(window);
            return 0;
        }
        break;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintPage(window, *state->page);
        return 0;
    case WM_DESTROY: {
        std::unique_ptr<PageState> ended = detachState<PageState>(window);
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
    HWND window = createWorkAreaWindow(instance, u"Dialog", page.title, WS_POPUP | WS_CAPTION | WS_VISIBLE);
    if (!window) {
        return nullptr;
    }
    auto state = std::make_unique<PageState>();
    state->page = &page;
    state->dialogProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWL_WNDPROC));
    attachState(window, std::move(state));
    SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&pageProcedure));
    if (page.number == 16) {
        RECT client{};
        GetClientRect(window, &client);
        CreateWindowEx(0, kTabStripClass, nullptr, WS_CHILD | WS_VISIBLE, 0, client.bottom - kClockTabsHeight,
                       client.right, kClockTabsHeight, window,
                       reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kClockTabsControlId)), instance,
                       nullptr);
    }
    SetForegroundWindow(window);
    UpdateWindow(window);
    return window;
}

} // namespace

int controlPanelMain(HINSTANCE instance, LPCWSTR commandLine) {
    std::optional<int> number = pageNumber(commandLine ? platform::view(commandLine) : std::u16string_view());
    const Page* page = number ? findPage(*number) : nullptr;
    if (!page) {
        return 0;
    }
    if (bringExistingForward(u"Dialog", page->title)) {
        return 0;
    }
    if (!registerProgramClass(instance, kTabStripClass, programProcedure<ClockTabs, OnDestroy::KeepRunning>,
                              nullptr) ||
        !openPage(instance, *page)) {
        return 1;
    }
    return runMessageLoop();
}

} // namespace device::programs
