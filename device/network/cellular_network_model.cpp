/*
 * Plays the network's side of the phone: service, operator names, call forwarding and a single
 * call. A forwarding request passes through acceptForward, which may refuse it or give a delay,
 * and then completeForward, which applies it. The other changing methods act at once. State is
 * always updated before the observer, if there is one, is told, so an observer that reads back
 * sees the new state. A call goes from Idle to Ringing to Connected, and endCall clears it from
 * either of the last two.
 */
#include "device/network/cellular_network_model.h"

#include <memory>

#include "platform/host/event_log.h"
#include "platform/host/machine.h"
#include "platform/host/utf.h"
#include "platform/telephony.h"

namespace device::network {

namespace {

// Sets the order in which forwarding() reports, and is the list that both reverse lookups search.
// A condition missing here could be stored but neither reported nor found by name or mode.
constexpr std::array kConditions{ForwardCondition::Unconditional, ForwardCondition::Busy,
                                 ForwardCondition::NoAnswer, ForwardCondition::Unavailable};
// The service classes the network keeps forwarding for, each reported as entries of its own.
constexpr int kServiceClassCount = 2;

} // namespace

DWORD forwardModeOf(ForwardCondition condition) {
    switch (condition) {
    case ForwardCondition::Unconditional:
        return LINEFORWARDMODE_UNCOND;
    case ForwardCondition::Busy:
        return LINEFORWARDMODE_BUSY;
    case ForwardCondition::NoAnswer:
        return LINEFORWARDMODE_NOANSW;
    case ForwardCondition::Unavailable:
        return LINEFORWARDMODE_BUSYNA;
    }
    return 0;
}

// These words serve both as the text in the event lines and as the names conditionOfName accepts,
// so changing one changes both.
const char* conditionName(ForwardCondition condition) {
    switch (condition) {
    case ForwardCondition::Unconditional:
        return "all";
    case ForwardCondition::Busy:
        return "busy";
    case ForwardCondition::NoAnswer:
        return "noanswer";
    case ForwardCondition::Unavailable:
        return "unavailable";
    }
    return "";
}

std::optional<ForwardCondition> conditionOfName(std::string_view name) {
    for (ForwardCondition condition : kConditions) {
        if (name == conditionName(condition)) {
            return condition;
        }
    }
    return std::nullopt;
}

// The match is exact: a mode that combines the busy and no-answer flags matches no condition.
std::optional<ForwardCondition> conditionOfMode(DWORD mode) {
    for (ForwardCondition condition : kConditions) {
        if (mode == forwardModeOf(condition)) {
            return condition;
        }
    }
    return std::nullopt;
}

CellularNetworkModel::CellularNetworkModel(platform::EventLog& events) : m_events(events) {
    m_operator = {u"Norv Mobile", u"Norv", u"23499"};
}

// Each number set appears once per service class. With only unconditional and busy set, the result
// has four entries: unconditional, busy, unconditional, busy.
std::vector<platform::ForwardingEntry> CellularNetworkModel::forwarding() const {
    std::vector<platform::ForwardingEntry> entries;
    for (int serviceClass = 0; serviceClass < kServiceClassCount; ++serviceClass) {
        for (ForwardCondition condition : kConditions) {
            if (const auto& number = forwardingOf(condition)) {
                entries.push_back({forwardModeOf(condition), *number});
            }
        }
    }
    return entries;
}

platform::ForwardAcceptance CellularNetworkModel::acceptForward(const platform::ForwardRequest& request) {
    // Service is tested before the failure counter, so a request made without service does not use
    // up one of the failures still due.
    if (m_service != platform::RadioService::On) {
        logRequest(request, "failed");
        return {LINEERR_OPERATIONUNAVAIL, 0};
    }
    // With m_failuresLeft at 2, the next two requests made in service fail and the third is
    // accepted.
    if (m_failuresLeft > 0) {
        --m_failuresLeft;
        logRequest(request, "failed");
        return {LINEERR_OPERATIONFAILED, 0};
    }
    // Nothing is stored or logged yet; completeForward does both when the request finishes.
    return {0, kRequestDelayMs};
}

LONG CellularNetworkModel::completeForward(const platform::ForwardRequest& request) {
    // The network may have been lost while the request travelled.
    if (m_service != platform::RadioService::On) {
        logRequest(request, "failed");
        return LINEERR_OPERATIONUNAVAIL;
    }
    // A request replaces the whole set instead of adding to it: conditions it does not mention are
    // switched off, and one without entries clears them all.
    for (auto& number : m_forwarding) {
        number.reset();
    }
    for (const auto& entry : request.entries) {
        // An entry whose mode matches no condition stores nothing. If two entries share a mode,
        // the later one stands.
        if (auto condition = conditionOfMode(entry.mode)) {
            m_forwarding[static_cast<std::size_t>(*condition)] = entry.destination;
        }
    }
    logRequest(request, "ok");
    tellForwarding();
    return 0;
}

void CellularNetworkModel::setOperator(platform::OperatorNames names) {
    m_operator = std::move(names);
    if (m_observer) {
        m_observer->serviceChanged();
    }
}

// Stored forwarding numbers are left alone, so they survive a loss of service. The observer is
// told even when the value is the same as before.
void CellularNetworkModel::setService(platform::RadioService service) {
    m_service = service;
    if (m_observer) {
        m_observer->serviceChanged();
    }
}

// Changes the network's setting directly, without the service check, delay or event line of a
// request. An empty optional switches the condition off.
void CellularNetworkModel::setForwarding(ForwardCondition condition, std::optional<std::u16string> number) {
    m_forwarding[static_cast<std::size_t>(condition)] = std::move(number);
    tellForwarding();
}

void CellularNetworkModel::clearForwarding() {
    for (auto& number : m_forwarding) {
        number.reset();
    }
    tellForwarding();
}

bool CellularNetworkModel::incomingCall(std::u16string number) {
    // There is room for one call only; a second is turned away while the first rings or is
    // connected, and nothing is logged.
    if (m_call.phase != platform::CallPhase::Idle) {
        return false;
    }
    m_call = {platform::CallPhase::Ringing, std::move(number)};
    // Read from m_call because the parameter has just been moved from.
    m_events.add("network call incoming " + platform::quoted(platform::toUtf8(m_call.number)));
    if (m_observer) {
        m_observer->callChanged();
    }
    return true;
}

// Only a ringing call can be answered, so a repeated answer returns false and the observer is not
// told twice.
bool CellularNetworkModel::answerCall() {
    if (m_call.phase != platform::CallPhase::Ringing) {
        return false;
    }
    m_call.phase = platform::CallPhase::Connected;
    m_events.add("network call answered");
    if (m_observer) {
        m_observer->callChanged();
    }
    return true;
}

bool CellularNetworkModel::endCall() {
    if (m_call.phase == platform::CallPhase::Idle) {
        return false;
    }
    m_call = {};
    m_events.add("network call ended");
    if (m_observer) {
        m_observer->callChanged();
    }
    return true;
}

// A busy forward to 555 that succeeds is logged as: network forward busy "555" ok. A cancel
// without entries gives "network forward cancel ok", and a request with neither gives "network
// forward none ok".
void CellularNetworkModel::logRequest(const platform::ForwardRequest& request, const char* outcome) const {
    std::string line = "network forward";
    if (request.cancelAll) {
        line += " cancel";
    }
    for (const auto& entry : request.entries) {
        auto condition = conditionOfMode(entry.mode);
        line += ' ';
        // An unmatched mode is still logged, under the word "mode", so the line shows each entry
        // that was asked for.
        line += condition ? conditionName(*condition) : "mode";
        line += ' ' + platform::quoted(platform::toUtf8(entry.destination));
    }
    if (!request.cancelAll && request.entries.empty()) {
        line += " none";
    }
    line += ' ';
    line += outcome;
    m_events.add(std::move(line));
}

void CellularNetworkModel::tellForwarding() {
    if (m_observer) {
        m_observer->forwardingChanged();
    }
}

void installNetwork(platform::Machine& machine) {
    platform::installCellularNetwork(machine, std::make_shared<CellularNetworkModel>(machine.events()));
}

// The pointer is borrowed: installNetwork gives its shared_ptr to the machine and keeps none. The
// cast is not checked at run time, so a network of another class installed by other means would be
// misread.
CellularNetworkModel* networkOf(platform::Machine& machine) {
    // installNetwork is the only place that gives a machine of the device its network.
    return static_cast<CellularNetworkModel*>(platform::installedCellularNetwork(machine));
}

} // namespace device::network
