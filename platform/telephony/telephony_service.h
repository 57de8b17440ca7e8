// The machine's telephony service: the applications that initialised telephony, the lines they
// opened, the line devices of the image, and the bridge to the cellular network.
//
// Line devices are a setting of the image: HKLM\Comm\Telephony\Lines holds one REG_SZ value per
// device, named by its device id ("0", "1", ...), giving the line's name; a device named exactly
// "Cellular Line" is a line on the cellular network (any other is an inert line: no extension, no
// forwarding). HKLM\Comm\Telephony "Enabled" = 0 takes the service out of the image, so that
// lineInitializeEx fails. The settings are read by each lineInitializeEx.
//
// Callbacks go through a hidden window that lineInitializeEx makes on the calling thread: each
// message for an application is queued in its record and a window message is posted, so the
// callback runs only when that thread dispatches its messages, and never after lineShutdown.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/process.h"
#include "platform/host/cellular_network.h"
#include "platform/telephony.h"
#include "platform/user.h"

namespace platform::telephony {

inline constexpr DWORD kApiVersion = 0x00020000;
inline constexpr DWORD kExtVersion = 0x00010000;
inline constexpr const char16_t* kCellularLineName = u"Cellular Line";

struct LineDevice {
    std::u16string name;
    bool cellular = false;
};

struct CallbackMessage {
    DWORD device;
    DWORD message;
    DWORD_PTR instance;
    DWORD_PTR param1;
    DWORD_PTR param2;
    DWORD_PTR param3;
};

struct LineApp {
    HLINEAPP handle = 0;
    DWORD pid = 0;
    LINECALLBACK callback = nullptr;
    HWND hiddenWindow = nullptr;
    std::vector<LineDevice> devices; // as the image listed them at initialisation
    std::deque<CallbackMessage> pending;
};

struct OpenLine {
    HLINE handle = 0;
    HLINEAPP app = 0;
    DWORD deviceId = 0;
    bool cellular = false;
    DWORD_PTR callbackInstance = 0;
};

class TelephonyService final : public NetworkObserver {
  public:
    ~TelephonyService() override;

    void setNetwork(std::shared_ptr<CellularNetwork> network);
    CellularNetwork* network() const { return m_network.get(); }

    LineApp* app(HLINEAPP handle);
    OpenLine* line(HLINE handle);
    LineApp& addApp(LineApp app);
    void removeApp(HLINEAPP handle);
    OpenLine& addLine(OpenLine line);
    void removeLine(HLINE handle);
    DWORD nextRequestId();
    /// The process the service's own threads run in: the system's, outside every program, so that
    /// no program's end stops them.
    const std::shared_ptr<kernel::Process>& serviceProcess();

    /// Queues a callback message for the application and wakes its hidden window.
    void post(HLINEAPP handle, const CallbackMessage& message);
    /// Runs the oldest queued callback of the application (from its hidden window).
    void deliverNext(HLINEAPP handle);

    void serviceChanged() override;
    void forwardingChanged() override;
    void callChanged() override;

  private:
    /// Tells every open cellular line.
    void tellCellularLines(DWORD message, DWORD_PTR param1, DWORD_PTR param2);

    std::shared_ptr<CellularNetwork> m_network;
    std::map<HLINEAPP, LineApp> m_apps;
    std::map<HLINE, OpenLine> m_lines;
    HLINEAPP m_nextApp = 0x10001;
    HLINE m_nextLine = 0x20001;
    DWORD m_nextRequest = 1;
    std::shared_ptr<kernel::Process> m_serviceProcess;
};

/// The telephony service of the running machine.
TelephonyService& service();

/// The image's line devices; nothing when the image has no telephony service.
std::optional<std::vector<LineDevice>> imageLineDevices();

/// The hidden window's message that delivers one queued callback.
inline constexpr UINT kDeliverMessage = WM_USER + 0x700;
inline constexpr const char16_t* kHiddenWindowClass = u"TelephonyCallbackWindow";

} // namespace platform::telephony
