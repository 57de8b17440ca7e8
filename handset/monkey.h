// The monkey: a long random session of a user at the handset, in virtual time, watching for what
// must never happen however the device is used.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/machine.h"

namespace handset {

/// A program the monkey starts after boot and watches: its main window (the first of its class)
/// must keep answering, and the program may end only by a clean exit, after which the user starts
/// it again.
struct WatchedProgram {
    std::u16string path;
    std::u16string windowClass;
};

struct MonkeyOptions {
    std::uint64_t seed = 0;
    double hours = 1.0; // of device time
    std::vector<WatchedProgram> programs = {{u"\\Windows\\norvplus.exe", u"__NORVPLUS__"}};
};

/// Boots on the machine's image (which should be fresh), starts the shell and the watched programs
/// (the resident program), then drives random taps, holds, keys, turns of the display, hardware
/// changes, tray taps and the cellular network (service, operator, forwarding, calls, the
/// messenger, text messages), all chosen from the seed, until `hours` of device time have passed.
/// It stops early on a hang (a watched program's main window does not answer a sent message
/// within 1 s of device time), on a watched program ending other than by a clean exit, and on
/// growth (top level windows, kernel handles, graphics objects or icons, counted every hour of
/// device time and at the end, beyond their counts after start-up by more than a fixed slack). The same seed
/// replays the same session exactly. Prints the seed first, the counts at start and end, and on a failure the
/// last commands it ran. Returns 0 when the session ran to its end, 1 otherwise.
int runMonkey(platform::Machine& machine, const MonkeyOptions& options, std::ostream& out);

} // namespace handset
