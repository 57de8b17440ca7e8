// What a console keeps from one command to the next: where a long wait shows its progress, and
// the recording of the screen under way.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>

namespace platform {
class Machine;
}

namespace handset {

class ScreenRecorder;

struct ConsoleSession {
    ConsoleSession();
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    /// A terminal's stream for the progress bar of long waits; none when it is not a terminal.
    std::ostream* progress = nullptr;
    std::unique_ptr<ScreenRecorder> recorder;
};

/// Lets the device run for ms of its time. A recording under way takes a frame whenever the
/// screen has changed, and a progress stream shows a bar of device time for a long wait; the
/// device runs the same either way.
void runDevice(platform::Machine& machine, ConsoleSession* session, std::uint64_t ms);

} // namespace handset
