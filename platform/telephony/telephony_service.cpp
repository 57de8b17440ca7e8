/*
 * Keeps the records behind telephony handles and turns events on the cellular network into
 * callbacks to applications. The network calls the observer methods, which translate its state
 * into a line message; post() queues it in the record of the application that owns the line, and
 * deliverNext() later takes it out and runs the callback. Open lines name their application by
 * handle, so removing an application also removes its lines. The remaining functions read the line
 * devices from the registry and give the host access to the network.
 */
#include "telephony/telephony_service.h"

#include <optional>

#include "kernel/kernel.h"
#include "platform/host/machine.h"
#include "platform/host/utf.h"
#include "platform/registry.h"

namespace platform::telephony {

namespace {

constexpr const char16_t* kTelephonyKey = u"Comm\\Telephony";
constexpr const char16_t* kLinesKey = u"Comm\\Telephony\\Lines";
// An image lists at most this many line devices; ids past it are not looked for.
constexpr int kMaxLineDevices = 16;

// A line that is in service reports LINE_LINEDEVSTATE with this state, one that lost the network
// the out-of-service state.
DWORD deviceStateOf(RadioService service) {
    return service == RadioService::On ? LINEDEVSTATE_INSERVICE : LINEDEVSTATE_OUTOFSERVICE;
}

} // namespace

// The network is shared and may outlive the service, so it has to drop its pointer to this
// observer first.
TelephonyService::~TelephonyService() {
    if (m_network) {
        m_network->setObserver(nullptr);
    }
}

void TelephonyService::setNetwork(std::shared_ptr<CellularNetwork> network) {
    // The old network is detached before it is let go, as another owner may keep it alive and it
    // would go on calling here. Passing null only detaches.
    if (m_network) {
        m_network->setObserver(nullptr);
    }
    m_network = std::move(network);
    if (m_network) {
        m_network->setObserver(this);
    }
}

LineApp* TelephonyService::app(HLINEAPP handle) {
    auto found = m_apps.find(handle);
    return found == m_apps.end() ? nullptr : &found->second;
}

OpenLine* TelephonyService::line(HLINE handle) {
    auto found = m_lines.find(handle);
    return found == m_lines.end() ? nullptr : &found->second;
}

LineApp& TelephonyService::addApp(LineApp app) {
    app.handle = m_nextApp++;
    // Copied out first, because the record is moved from in the same call that uses the handle as
    // key.
    HLINEAPP handle = app.handle;
    return m_apps.emplace(handle, std::move(app)).first->second;
}

void TelephonyService::removeApp(HLINEAPP handle) {
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        it = it->second.app == handle ? m_lines.erase(it) : std::next(it);
    }
    m_apps.erase(handle);
}

OpenLine& TelephonyService::addLine(OpenLine line) {
    line.handle = m_nextLine++;
    HLINE handle = line.handle;
    return m_lines.emplace(handle, line).first->second;
}

void TelephonyService::removeLine(HLINE handle) {
    m_lines.erase(handle);
}

DWORD TelephonyService::nextRequestId() {
    DWORD id = m_nextRequest++;
    // Request ids are positive results of a LONG call.
    if (m_nextRequest > 0x7FFFFFFF) {
        // After 0x7FFFFFFF has been given out the count starts again at 1, so zero and negative
        // LONG values do not occur.
        m_nextRequest = 1;
    }
    return id;
}

const std::shared_ptr<kernel::Process>& TelephonyService::serviceProcess() {
    if (!m_serviceProcess) {
        // Process id 0 is the system's; the process is listed nowhere and has no windows.
        m_serviceProcess = std::make_shared<kernel::Process>(0, u"telephony", u"");
    }
    return m_serviceProcess;
}

void TelephonyService::post(HLINEAPP handle, const CallbackMessage& message) {
    LineApp* target = app(handle);
    if (!target || !target->callback) {
        return;
    }
    // An application whose thread or process has gone has nobody left to tell.
    if (!IsWindow(target->hiddenWindow)) {
        removeApp(handle);
        return;
    }
    target->pending.push_back(message);
    // One window message is posted per queued entry, to match deliverNext(), which takes a single
    // entry per call.
    PostMessage(target->hiddenWindow, kDeliverMessage, handle, 0);
}

void TelephonyService::deliverNext(HLINEAPP handle) {
    LineApp* target = app(handle);
    if (!target || target->pending.empty()) {
        return;
    }
    // Copied and popped before the call, so that a callback which dispatches messages itself gets
    // the next entry and not this one again.
    CallbackMessage message = target->pending.front();
    target->pending.pop_front();
    LINECALLBACK callback = target->callback;
    // The callback may shut the application down; nothing of its record is used after the call.
    callback(message.device, message.message, message.instance, message.param1, message.param2,
             message.param3);
}

void TelephonyService::tellCellularLines(DWORD message, DWORD_PTR param1, DWORD_PTR param2) {
    // Copied before posting: post() may remove an application whose window is gone, and its lines
    // with it, which would break a loop over m_lines.
    std::vector<OpenLine> lines;
    for (const auto& [handle, line] : m_lines) {
        if (line.cellular) {
            lines.push_back(line);
        }
    }
    for (const OpenLine& line : lines) {
        post(line.app, CallbackMessage{line.handle, message, line.callbackInstance, param1, param2, 0});
    }
}

void TelephonyService::serviceChanged() {
    tellCellularLines(LINE_LINEDEVSTATE,
                      deviceStateOf(m_network ? m_network->service() : RadioService::Flight), 0);
}

void TelephonyService::forwardingChanged() {
    tellCellularLines(LINE_ADDRESSSTATE, 0, LINEADDRESSSTATE_FORWARD);
}

void TelephonyService::callChanged() {
    // Stays idle only when no network is set; a network whose call phase is Idle reports a
    // disconnected call instead.
    DWORD state = LINECALLSTATE_IDLE;
    if (m_network) {
        switch (m_network->call().phase) {
        case CallPhase::Ringing:
            state = LINECALLSTATE_OFFERING;
            break;
        case CallPhase::Connected:
            state = LINECALLSTATE_CONNECTED;
            break;
        case CallPhase::Idle:
            state = LINECALLSTATE_DISCONNECTED;
            break;
        }
    }
    tellCellularLines(LINE_CALLSTATE, state, 0);
}

TelephonyService& service() {
    return kernel::runningKernel().attachment<TelephonyService>([] { return new TelephonyService(); });
}

// The two empty results differ: no value means there is no telephony service, an empty vector
// means a service without line devices.
std::optional<std::vector<LineDevice>> imageLineDevices() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTelephonyKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD enabled = 1;
    DWORD size = sizeof(enabled);
    DWORD type = 0;
    if (RegQueryValueEx(key, u"Enabled", nullptr, &type, reinterpret_cast<BYTE*>(&enabled), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
        // A missing or wrongly typed value counts as enabled. The reset is needed because a query
        // that fails the type check may already have written to the variable.
        enabled = 1;
    }
    RegCloseKey(key);
    if (enabled == 0) {
        return std::nullopt;
    }
    std::vector<LineDevice> devices;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kLinesKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return devices;
    }
    for (int id = 0; id < kMaxLineDevices; ++id) {
        std::u16string valueName = platform::fromUtf8(std::to_string(id));
        WCHAR name[128] = {};
        // One WCHAR of the zeroed buffer is held back, so the name ends in a terminator even if
        // the stored string has none.
        DWORD nameSize = sizeof(name) - sizeof(WCHAR);
        if (RegQueryValueEx(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(name),
                            &nameSize) != ERROR_SUCCESS ||
            type != REG_SZ) {
            // Ids must run without gaps: with values 0, 1 and 3 the loop stops at 2 and device 3
            // is not listed. This keeps a device's position in the vector equal to its id.
            break;
        }
        LineDevice device;
        device.name = std::u16string(platform::view(name));
        device.cellular = device.name == kCellularLineName;
        devices.push_back(std::move(device));
    }
    RegCloseKey(key);
    return devices;
}

} // namespace platform::telephony

namespace platform {

void installCellularNetwork(Machine& machine, std::shared_ptr<CellularNetwork> network) {
    machine.execute([&] { telephony::service().setNetwork(std::move(network)); });
}

CellularNetwork* installedCellularNetwork(Machine& machine) {
    CellularNetwork* network = nullptr;
    machine.execute([&] { network = telephony::service().network(); });
    return network;
}

CellularNetwork* runningCellularNetwork() {
    // service() needs a running kernel, so a caller outside one gets null here instead.
    if (!kernel::currentKernel()) {
        return nullptr;
    }
    return telephony::service().network();
}

} // namespace platform
