// The phone application "\Windows\cprog.exe": its main window of class "MSCprog", titled "Phone",
// hidden until a call comes, with a first child that shows the call; and its dialog (class
// "Dialog", the same title) that command 22303 brings up.
//
// It keeps the cellular line open for as long as it runs and hears the network through the line's
// callback. What other programs see of it, as window messages to its main window:
// - 32775 (posted to itself) every kStatusPeriodMs while the radio is registered with an operator;
// - 32777 on a change of registration or service, 32793 on a change of the network's forwarding,
//   whatever made it; a forwarding change that turns the unconditional forward on or off is also
//   shown on its forwarding indicator by sending itself PHONE_MSG_FORWARD_STATE (wParam 1 on, 2
//   off) with lParam 0;
// - during a call, its timers: 1 when the call comes, 5 when it is answered (then message 1026 at
//   the first child every second while it lasts), 4 when it ends, 10 a moment after that;
// - PHONE_MSG_FORWARD_STATE from anyone sets the forwarding indicator.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/programs/cellular_line.h"
#include "device/programs/program_support.h"
#include "device/programs/programs.h"
#include "platform/gdi.h"
#include "platform/host/cellular_network.h"
#include "platform/host/utf.h"
#include "platform/telephony.h"
#include "platform/user.h"

namespace device::programs {

namespace {

constexpr const char16_t* kPhoneClass = u"MSCprog";
constexpr const char16_t* kCallViewClass = u"MSCprogCall";
constexpr const char16_t* kPhoneTitle = u"Phone";

constexpr UINT kForwardStateMessage = 0x8006;
constexpr UINT kStatusMessage = 0x8007;
constexpr UINT kServiceEventMessage = 0x8009;
constexpr UINT kForwardEventMessage = 0x8019;
constexpr UINT kCallTickMessage = 0x0402;
constexpr WORD kShowDialogCommand = 22303;

// The call's timers, at the moments other programs rely on.
constexpr UINT_PTR kCallStartTimer = 1;
constexpr UINT_PTR kCallEndTimer = 4;
constexpr UINT_PTR kCallAnsweredTimer = 5;
constexpr UINT_PTR kAfterCallTimer = 10;
// The phone's own timers: the registration status, the call's one-second tick, and the retry of a
// line that could not be opened.
constexpr UINT_PTR kStatusTimer = 20;
constexpr UINT_PTR kCallTickTimer = 21;
constexpr UINT_PTR kLineRetryTimer = 22;

constexpr UINT kStatusPeriodMs = 10000;
constexpr UINT kCallTimerMs = 100;
constexpr UINT kAfterCallMs = 3000;
constexpr UINT kCallTickMs = 1000;
constexpr UINT kLineRetryMs = 5000;

void onLineEvent(DWORD device, DWORD message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2,
                 DWORD_PTR);

/// The child that shows the call: the caller's number and the call's state.
class CallView {
  public:
    explicit CallView(HWND) {}

    void paint(const PaintSession& paint) const {
        HDC dc = paint.dc();
        fillColor(dc, paint.client(), GetSysColor(COLOR_WINDOW));
        HFONT font = createFont(14, FW_BOLD);
        drawTextLine(dc, m_caption, RECT{8, 4, paint.client().right - 8, 24}, font,
                     GetSysColor(COLOR_WINDOWTEXT), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        drawTextLine(dc, m_number, RECT{8, 26, paint.client().right - 8, 46}, font, RGB(0, 0, 156),
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DeleteObject(font);
    }

    std::optional<LRESULT> onMessage(HWND, UINT, WPARAM, LPARAM) { return std::nullopt; }

    void show(HWND window, std::u16string caption, std::u16string number) {
        m_caption = std::move(caption);
        m_number = std::move(number);
        InvalidateRect(window, nullptr, TRUE);
    }

  private:
    std::u16string m_caption;
    std::u16string m_number;
};

enum class CallStage { None, Ringing, Connected };

/// The phone's main window: the line, the registration, the forwarding indicator and the call.
class PhoneWindow {
  public:
    explicit PhoneWindow(HWND window) : m_window(window) {
        RECT client{};
        GetClientRect(window, &client);
        m_callView = CreateWindowEx(0, kCallViewClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 40, client.right,
                                    60, window, nullptr, nullptr, nullptr);
        SetTimer(window, kStatusTimer, kStatusPeriodMs, nullptr);
    }

    PhoneWindow(const PhoneWindow&) = delete;
    PhoneWindow& operator=(const PhoneWindow&) = delete;

    /// Opens the cellular line; a line that cannot be opened is tried again later.
    void start() {
        if (!openLine()) {
            SetTimer(m_window, kLineRetryTimer, kLineRetryMs, nullptr);
        }
    }

    void paint(const PaintSession& paint) const {
        HDC dc = paint.dc();
        const RECT& client = paint.client();
        fillColor(dc, client, GetSysColor(COLOR_WINDOW));
        HFONT font = createFont(11, FW_NORMAL);
        std::u16string status = m_registered ? m_operator : std::u16string(u"No service");
        drawTextLine(dc, status, RECT{8, 4, client.right - 8, 20}, font, GetSysColor(COLOR_WINDOWTEXT),
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        drawTextLine(dc, m_forwardingShown ? u"Call forwarding on" : u"Call forwarding off",
                     RECT{8, 20, client.right - 8, 36}, font, GetSysColor(COLOR_WINDOWTEXT),
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DeleteObject(font);
    }

    std::optional<LRESULT> onMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
        switch (message) {
        case WM_TIMER:
            onTimer(window, wParam);
            return 0;
        case kForwardStateMessage:
            onForwardState(wParam);
            return 0;
        case WM_CLOSE:
            // The phone application runs for the life of the device; closing it hides it.
            ShowWindow(window, SW_HIDE);
            return 0;
        default:
            return std::nullopt;
        }
    }

    void onLine(DWORD message, DWORD_PTR param1, DWORD_PTR param2) {
        switch (message) {
        case LINE_LINEDEVSTATE:
            onServiceEvent();
            break;
        case LINE_ADDRESSSTATE:
            if (param2 & LINEADDRESSSTATE_FORWARD) {
                onForwardingEvent();
            }
            break;
        case LINE_CALLSTATE:
            onCallState(static_cast<DWORD>(param1));
            break;
        }
    }

  private:
    bool openLine() {
        auto line = std::make_unique<CellularLine>(LINECALLPRIVILEGE_MONITOR, onLineEvent,
                                                   reinterpret_cast<DWORD_PTR>(m_window));
        if (!line->open()) {
            return false;
        }
        m_line = std::move(line);
        readOperator();
        m_forwardingOnNetwork = unconditionalOnNetwork();
        return true;
    }

    void readOperator() {
        LINEOPERATOR record{};
        m_registered = lineGetCurrentOperator(m_line->line(), &record) == 0 && record.lpszLongName[0] != 0;
        m_operator = m_registered ? std::u16string(platform::view(record.lpszLongName)) : std::u16string();
        InvalidateRect(m_window, nullptr, TRUE);
    }

    bool unconditionalOnNetwork() const {
        auto entries = m_line->forwarding();
        return entries && std::any_of(entries->begin(), entries->end(), [](const LineForwarding& entry) {
                   return (entry.mode & LINEFORWARDMODE_UNCOND) != 0 && !entry.destination.empty();
               });
    }

    void onServiceEvent() {
        readOperator();
        PostMessage(m_window, kServiceEventMessage, 0, 0);
    }

    void onForwardingEvent() {
        bool on = unconditionalOnNetwork();
        m_forwardingOnNetwork = on;
        if (on != m_forwardingShown) {
            SendMessage(m_window, kForwardStateMessage, on ? 1 : 2, 0);
        }
        PostMessage(m_window, kForwardEventMessage, 0, 0);
    }

    void onForwardState(WPARAM state) {
        if (state == 1 || state == 2) {
            m_forwardingShown = state == 1;
            InvalidateRect(m_window, nullptr, TRUE);
        }
    }

    void onCallState(DWORD state) {
        switch (state) {
        case LINECALLSTATE_OFFERING:
            m_stage = CallStage::Ringing;
            m_number = callerNumber();
            showCall(u"Incoming call");
            SetTimer(m_window, kCallStartTimer, kCallTimerMs, nullptr);
            break;
        case LINECALLSTATE_CONNECTED:
            m_stage = CallStage::Connected;
            showCall(u"Connected");
            SetTimer(m_window, kCallAnsweredTimer, kCallTimerMs, nullptr);
            break;
        case LINECALLSTATE_DISCONNECTED:
        case LINECALLSTATE_IDLE:
            if (m_stage == CallStage::None) {
                break;
            }
            m_stage = CallStage::None;
            KillTimer(m_window, kCallTickTimer);
            showCall(u"Call ended");
            SetTimer(m_window, kCallEndTimer, kCallTimerMs, nullptr);
            break;
        }
    }

    // The number of the call on the line, as the network gives it with the call.
    std::u16string callerNumber() const;

    void showCall(const char16_t* caption) {
        if (auto* view = stateOf<CallView>(m_callView)) {
            view->show(m_callView, caption, m_number);
        }
        if (m_stage != CallStage::None) {
            ShowWindow(m_window, SW_SHOW);
            SetForegroundWindow(m_window);
        }
    }

    void onTimer(HWND window, UINT_PTR timerId) {
        switch (timerId) {
        case kStatusTimer:
            if (m_registered) {
                PostMessage(window, kStatusMessage, 0, 0);
            }
            break;
        case kLineRetryTimer:
            if (openLine()) {
                KillTimer(window, kLineRetryTimer);
            }
            break;
        case kCallStartTimer:
            KillTimer(window, kCallStartTimer);
            break;
        case kCallAnsweredTimer:
            KillTimer(window, kCallAnsweredTimer);
            SetTimer(window, kCallTickTimer, kCallTickMs, nullptr);
            PostMessage(m_callView, kCallTickMessage, 0, 0);
            break;
        case kCallTickTimer:
            PostMessage(m_callView, kCallTickMessage, 0, 0);
            break;
        case kCallEndTimer:
            KillTimer(window, kCallEndTimer);
            SetTimer(window, kAfterCallTimer, kAfterCallMs, nullptr);
            break;
        case kAfterCallTimer:
            KillTimer(window, kAfterCallTimer);
            m_number.clear();
            ShowWindow(window, SW_HIDE);
            break;
        }
    }

    HWND m_window;
    HWND m_callView = nullptr;
    std::unique_ptr<CellularLine> m_line;
    bool m_registered = false;
    std::u16string m_operator;
    bool m_forwardingOnNetwork = false;
    bool m_forwardingShown = false;
    CallStage m_stage = CallStage::None;
    std::u16string m_number;
};

std::u16string PhoneWindow::callerNumber() const {
    platform::CellularNetwork* network = platform::runningCellularNetwork();
    return network ? network->call().number : std::u16string();
}

void onLineEvent(DWORD, DWORD message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2, DWORD_PTR) {
    HWND window = reinterpret_cast<HWND>(instance);
    if (auto* phone = stateOf<PhoneWindow>(window)) {
        phone->onLine(message, param1, param2);
    }
}

/// The phone's dialog: hidden until command 22303 brings it up; ok or close hides it again.
struct PhoneDialogState {
    WNDPROC dialogProcedure = nullptr;
};

LRESULT phoneDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PhoneDialogState* state = stateOf<PhoneDialogState>(window);
    if (!state) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kShowDialogCommand) {
            ShowWindow(window, SW_SHOW);
            SetForegroundWindow(window);
            return 0;
        }
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            ShowWindow(window, SW_HIDE);
            return 0;
        }
        break;
    case WM_CLOSE:
        ShowWindow(window, SW_HIDE);
        return 0;
    case WM_SETTINGCHANGE:
        followScreenTurn(window);
        break;
    case WM_PAINT: {
        PaintSession paint(window);
        fillColor(paint.dc(), paint.client(), GetSysColor(COLOR_WINDOW));
        HFONT font = createFont(11, FW_NORMAL);
        drawTextLine(paint.dc(), u"Enter a number to call.", RECT{8, 8, paint.client().right - 8, 26}, font,
                     GetSysColor(COLOR_WINDOWTEXT), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DeleteObject(font);
        return 0;
    }
    case WM_DESTROY:
        return endDialogWindowSubclass<PhoneDialogState>(window, message, wParam, lParam);
    default:
        break;
    }
    return CallWindowProc(state->dialogProcedure, window, message, wParam, lParam);
}

HWND createPhoneDialog(HINSTANCE instance) {
    RECT area = workArea();
    HWND dialog =
        CreateWindowEx(0, u"Dialog", kPhoneTitle, WS_POPUP | WS_CAPTION, area.left, area.top,
                       area.right - area.left, area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    if (!dialog) {
        return nullptr;
    }
    subclassDialogWindow(dialog, std::make_unique<PhoneDialogState>(), phoneDialogProcedure);
    return dialog;
}

} // namespace

int phoneMain(HINSTANCE instance, LPCWSTR) {
    if (FindWindow(kPhoneClass, nullptr)) {
        return 0;
    }
    if (!registerProgramClass(instance, kPhoneClass, programProcedure<PhoneWindow>, nullptr) ||
        !registerProgramClass(instance, kCallViewClass, programProcedure<CallView, OnDestroy::KeepRunning>,
                              nullptr, nullptr)) {
        return 1;
    }
    RECT area = workArea();
    HWND window =
        CreateWindowEx(0, kPhoneClass, kPhoneTitle, WS_POPUP, area.left, area.top, area.right - area.left,
                       area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    if (!window) {
        return 1;
    }
    HWND dialog = createPhoneDialog(instance);
    if (auto* phone = stateOf<PhoneWindow>(window)) {
        phone->start();
    }
    int code = runMessageLoop();
    if (IsWindow(dialog)) {
        DestroyWindow(dialog);
    }
    return code;
}

} // namespace device::programs
