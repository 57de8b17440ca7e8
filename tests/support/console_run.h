// Running a script through the handset's console against a machine, and what it wrote.
#pragma once

#include <sstream>
#include <string>
#include <utility>

#include "handset/console.h"
#include "platform/host/machine.h"

namespace testing_support {

struct ScriptRun {
    int status = 0;
    std::string out;
    std::string err;
};

/// Runs the script in a fresh console on the machine: its exit status and both of its streams.
inline ScriptRun runScript(platform::Machine& machine, const std::string& script) {
    std::ostringstream out;
    std::ostringstream err;
    handset::Console console(machine, out, err);
    std::istringstream input(script);
    const int status = console.runScript(input);
    return ScriptRun{status, out.str(), err.str()};
}

/// The same, with the error stream's text after the output's.
inline std::pair<int, std::string> runScriptJoined(platform::Machine& machine, const std::string& script) {
    ScriptRun run = runScript(machine, script);
    return {run.status, run.out + run.err};
}

} // namespace testing_support
