// The cellular network as the platform's telephony service sees it: the radio's service state,
// the operator, the call forwarding the network holds for the subscriber, and the call on the
// line. The device supplies the network (a model of it) at boot; the telephony calls of the
// platform read it and send it requests, and hear of its changes through an observer.
//
// Every member is called on the device's side: from a device thread, or from the host inside
// Machine::execute.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

class Machine;

/// The radio's service: registered with an operator, searching without one, the network not
/// answering, or the radio switched off.
enum class RadioService { On, NoNetwork, Unavailable, Flight };

struct OperatorNames {
    std::u16string longName;
    std::u16string shortName;
    std::u16string numericName;
};

/// One forwarding entry as the line reports it: a LINEFORWARDMODE_* mode and its destination.
struct ForwardingEntry {
    DWORD mode = 0;
    std::u16string destination;
};

/// What a request of the line asks of the network: the new forwarding, or to cancel all of it.
struct ForwardRequest {
    bool cancelAll = false;
    std::vector<ForwardingEntry> entries;
};

/// The network's answer when a request is handed to it: refused at once (an error result), or
/// taken, to be carried out after delayMs of device time.
struct ForwardAcceptance {
    LONG result = 0;
    std::uint64_t delayMs = 0;
};

enum class CallPhase { Idle, Ringing, Connected };

struct CallState {
    CallPhase phase = CallPhase::Idle;
    std::u16string number; // the caller's number while ringing or connected
};

/// What the network tells the telephony service of its own accord.
class NetworkObserver {
  public:
    virtual ~NetworkObserver() = default;
    /// Registration or service changed (the operator, the radio's state).
    virtual void serviceChanged() = 0;
    /// The forwarding the network holds changed, whatever changed it.
    virtual void forwardingChanged() = 0;
    /// A call came, was answered or ended.
    virtual void callChanged() = 0;
};

class CellularNetwork {
  public:
    virtual ~CellularNetwork() = default;
    /// The one observer (the telephony service), or null to stop telling.
    virtual void setObserver(NetworkObserver* observer) = 0;
    virtual RadioService service() const = 0;
    virtual OperatorNames operatorNames() const = 0;
    /// The forwarding entries the network holds, in the order it reports them (possibly more
    /// than one per condition).
    virtual std::vector<ForwardingEntry> forwarding() const = 0;
    /// Hands a request to the network.
    virtual ForwardAcceptance acceptForward(const ForwardRequest& request) = 0;
    /// Carries out a request the network took; 0 when done, else a LINEERR_* result. The state
    /// changes only when it succeeds.
    virtual LONG completeForward(const ForwardRequest& request) = 0;
    virtual CallState call() const = 0;
};

/// Gives the machine's telephony service its network; without one the telephony service offers
/// no cellular line.
PLATFORM_API void installCellularNetwork(Machine& machine, std::shared_ptr<CellularNetwork> network);
/// The network installed on the machine, or null.
PLATFORM_API CellularNetwork* installedCellularNetwork(Machine& machine);
/// The network of the machine the calling device thread belongs to, or null.
PLATFORM_API CellularNetwork* runningCellularNetwork();

} // namespace platform
