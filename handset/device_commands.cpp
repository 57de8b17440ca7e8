// Commands on the device as a whole: its clock and its programs.
#include <string>

#include "device/image.h"
#include "handset/arguments.h"
#include "handset/clock_text.h"
#include "handset/handlers.h"
#include "handset/session.h"
#include "platform/host/utf.h"

namespace handset {

Outcome bootCommand(CommandContext& context, CommandArguments) {
    auto status = device::startShell(context.machine);
    if (!status) {
        // The command's name is put in front because the text from the shell start is passed on as
        // it is.
        return Outcome::error("boot: " + status.error());
    }
    context.out << "booted\n";
    return Outcome::done();
}

Outcome waitCommand(CommandContext& context, CommandArguments arguments) {
    auto ms = numberArgument(arguments[0], "MS");
    if (!ms) {
        return Outcome::error(ms.error());
    }
    // The session goes along because it carries the stream on which long waits draw their
    // progress.
    runDevice(context.machine, context.session, *ms);
    context.out << "waited " << *ms << " ms\n";
    return Outcome::done();
}

Outcome idleCommand(CommandContext& context, CommandArguments) {
    // No time limit is given, so the command lasts as long as the machine takes to return.
    context.machine.runUntilIdle();
    context.out << "idle\n";
    return Outcome::done();
}

Outcome timeCommand(CommandContext& context, CommandArguments) {
    context.out << formatDeviceTime(context.machine.deviceUnixMs()) << '\n';
    return Outcome::done();
}

Outcome dateCommand(CommandContext& context, CommandArguments arguments) {
    auto unixMs = parseDeviceTime(arguments[0].text);
    if (!unixMs) {
        return Outcome::error(unixMs.error());
    }
    context.machine.setDeviceUnixMs(*unixMs);
    // The clock is read back from the machine instead of echoing the argument, so the line shows
    // the time now in force.
    context.out << formatDeviceTime(context.machine.deviceUnixMs()) << '\n';
    return Outcome::done();
}

Outcome launchCommand(CommandContext& context, CommandArguments arguments) {
    // The words after the program make its command line, one space apart; a quoted word keeps
    // its spaces and quotes as they are.
    std::string commandLine;
    // The first word is the program, so the command needs at least one argument: both subspan(1)
    // and arguments[0] rely on it. The words "-a" and "-b" give "-a -b"; with no further words the
    // command line stays empty.
    for (const Word& word : arguments.subspan(1)) {
        if (!commandLine.empty()) {
            commandLine += ' ';
        }
        commandLine += word.text;
    }
    // Console words are UTF-8 while the machine takes UTF-16, so both strings are converted here
    // and paths are converted back for printing.
    auto pid = context.machine.launch(platform::fromUtf8(arguments[0].text), platform::fromUtf8(commandLine));
    if (!pid) {
        return Outcome::error("launch " + arguments[0].text + ": " + pid.error());
    }
    context.out << "pid " << *pid << '\n';
    return Outcome::done();
}

Outcome psCommand(CommandContext& context, CommandArguments) {
    // The list is held in a local, so the loop and the empty check below see the same processes.
    const auto processes = context.machine.processes();
    for (const auto& process : processes) {
        context.out << process.pid << ' ' << platform::toUtf8(process.path) << '\n';
    }
    if (processes.empty()) {
        context.out << "no processes\n";
    }
    return Outcome::done();
}

Outcome endedCommand(CommandContext& context, CommandArguments) {
    const auto processes = context.machine.endedProcesses();
    for (const auto& process : processes) {
        // The exit code is optional; a process without one is printed with 0.
        context.out << process.pid << ' ' << platform::toUtf8(process.path) << ' '
                    << process.exitCode.value_or(0) << '\n';
    }
    if (processes.empty()) {
        context.out << "no ended processes\n";
    }
    return Outcome::done();
}

} // namespace handset
