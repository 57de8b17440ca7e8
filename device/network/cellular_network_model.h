// The cellular network the handset is registered with, as a model with its own state that the
// platform's telephony service reads and changes.
//
// What it models
// - Service: registered (`on`) with an operator's long, short and numeric names; searching with no
//   network (`none`: the operator query answers with an empty name); the network not answering
//   (`unavailable`: the operator query fails with LINEERR_RESOURCEUNAVAIL); the radio off
//   (`flight`: it fails with LINEERR_OPERATIONFAILED). Default: on, "Norv Mobile".
// - Call forwarding per condition (unconditional, busy, no answer, unavailable), each off or on
//   with a destination number, held separately for two service classes (voice and data), so the
//   line reports one entry per class for every condition that is on: up to eight entries, voice
//   first, conditions in the order unconditional, busy, no answer, unavailable. A request of the
//   line replaces the forwarding of both classes with its entries (or cancels all of it); the
//   console (another phone, a service code) sets or clears one condition.
// - Requests take kRequestDelayMs of device time: the network takes a request at once and carries
//   it out after that delay; the state changes only when the request succeeds. Every request and
//   its outcome is an event line: `network forward busy "+4412345" ok`, `network forward cancel
//   ok`, `network forward all "123" failed`.
// - One call at a time: idle, ringing with the caller's number, or connected.
//
// What it faults
// - `gsm fail forward N`: the next N requests are refused at once (LINEERR_OPERATIONFAILED).
// - Any request while the service is not `on` is refused at once (LINEERR_OPERATIONUNAVAIL).
//
// What it leaves out: forwarding per caller, the no-answer ring count (the network keeps its own),
// service classes beyond voice and data, outgoing calls, and more than one call.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/cellular_network.h"

namespace platform {
class EventLog;
class Machine;
} // namespace platform

namespace device::network {

enum class ForwardCondition { Unconditional, Busy, NoAnswer, Unavailable };
inline constexpr std::size_t kForwardConditionCount = 4;

/// The LINEFORWARDMODE_* bit of a condition, and its name in the console and the event log
/// (all, busy, noanswer, unavailable).
DWORD forwardModeOf(ForwardCondition condition);
const char* conditionName(ForwardCondition condition);
std::optional<ForwardCondition> conditionOfName(std::string_view name);
std::optional<ForwardCondition> conditionOfMode(DWORD mode);

inline constexpr std::uint64_t kRequestDelayMs = 2000;

class CellularNetworkModel final : public platform::CellularNetwork {
  public:
    explicit CellularNetworkModel(platform::EventLog& events);

    // platform::CellularNetwork
    void setObserver(platform::NetworkObserver* observer) override { m_observer = observer; }
    platform::RadioService service() const override { return m_service; }
    platform::OperatorNames operatorNames() const override { return m_operator; }
    std::vector<platform::ForwardingEntry> forwarding() const override;
    platform::ForwardAcceptance acceptForward(const platform::ForwardRequest& request) override;
    LONG completeForward(const platform::ForwardRequest& request) override;
    platform::CallState call() const override { return m_call; }

    // What the console changes.
    void setOperator(platform::OperatorNames names);
    void setService(platform::RadioService service);
    /// Sets (number) or clears (nothing) one condition, for every service class.
    void setForwarding(ForwardCondition condition, std::optional<std::u16string> number);
    void clearForwarding();
    /// The number a condition forwards to, or nothing when it is off.
    const std::optional<std::u16string>& forwardingOf(ForwardCondition condition) const {
        return m_forwarding[static_cast<std::size_t>(condition)];
    }
    void failNextRequests(int count) { m_failuresLeft = count; }
    int failuresLeft() const { return m_failuresLeft; }

    /// A call comes in; false when a call is already there.
    bool incomingCall(std::u16string number);
    /// The ringing call is answered; false when none rings.
    bool answerCall();
    /// The call ends; false when there is none.
    bool endCall();

  private:
    void logRequest(const platform::ForwardRequest& request, const char* outcome) const;
    void tellForwarding();

    platform::EventLog& m_events;
    platform::NetworkObserver* m_observer = nullptr;
    platform::RadioService m_service = platform::RadioService::On;
    platform::OperatorNames m_operator;
    std::array<std::optional<std::u16string>, kForwardConditionCount> m_forwarding;
    int m_failuresLeft = 0;
    platform::CallState m_call;
};

/// Makes the network of a booted machine and installs it for the platform's telephony service.
void installNetwork(platform::Machine& machine);
/// The network installed on the machine by installNetwork, or null.
CellularNetworkModel* networkOf(platform::Machine& machine);

} // namespace device::network
