// The `expect` commands: each passes quietly with `ok`, or reports what it wanted and found.
#include <string>

#include "handset/arguments.h"
#include "handset/handlers.h"
#include "handset/registry_access.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"

namespace handset {

namespace {

Outcome passed(CommandContext& context) {
    context.out << "ok\n";
    return Outcome::done();
}

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string describeWindow(const platform::WindowInfo& info) {
    return formatWindowHandle(info.window) + ' ' + platform::toUtf8(info.className) + ' ' +
           platform::quoted(platform::toUtf8(info.title));
}

/// A program named by its full device path, or by its file name alone when no folder is given.
bool isProgram(std::u16string_view processPath, std::u16string_view wanted) {
    if (wanted.find(u'\\') == std::u16string_view::npos) {
        const auto slash = processPath.rfind(u'\\');
        if (slash != std::u16string_view::npos) {
            processPath.remove_prefix(slash + 1);
        }
    }
    return platform::equalsIgnoreCase(processPath, wanted);
}

} // namespace

Outcome expectRegCommand(CommandContext& context, CommandArguments arguments) {
    auto path = parseRegistryPath(arguments[0].text);
    if (!path) {
        return Outcome::error(path.error());
    }
    const std::u16string name = parseValueName(arguments[1]);
    const CommandArguments rest = arguments.subspan(2);
    enum class Wanted { Absent, Present, Value } wanted = Wanted::Value;
    RegValue wantedValue;
    const std::string first = lowerAscii(rest[0].text);
    if (rest.size() == 1 && !rest[0].quoted && (first == "absent" || first == "present")) {
        wanted = first == "absent" ? Wanted::Absent : Wanted::Present;
    } else {
        auto value = parseTypedValue(rest);
        if (!value) {
            return Outcome::error(value.error());
        }
        wantedValue = std::move(*value);
    }
    auto found = RegistryAccess(context.machine).get(*path, name);
    if (!found) {
        return Outcome::error(found.error());
    }
    const std::string foundText = found->has_value() ? formatValue(**found) : "absent";
    switch (wanted) {
    case Wanted::Absent:
        return found->has_value() ? Outcome::expectFailed("absent", foundText) : passed(context);
    case Wanted::Present:
        return found->has_value() ? passed(context) : Outcome::expectFailed("present", foundText);
    case Wanted::Value:
        if (found->has_value() && valueMatches(wantedValue, **found)) {
            return passed(context);
        }
        return Outcome::expectFailed(formatValue(wantedValue), foundText);
    }
    return Outcome::error("unreachable expectation");
}

Outcome expectWindowCommand(CommandContext& context, CommandArguments arguments) {
    const WindowTarget target = windowTarget(arguments);
    if (target.find(context.machine) != nullptr) {
        return passed(context);
    }
    // Windows of the same class with other titles are the likeliest near miss; name them.
    std::string others;
    for (const auto& info : context.machine.topLevelWindows()) {
        if (platform::equalsIgnoreCase(info.className, target.className)) {
            others += (others.empty() ? "" : "; ") + describeWindow(info);
        }
    }
    return Outcome::expectFailed("a window of " + target.describe(),
                                 others.empty() ? "no window of class " + platform::toUtf8(target.className)
                                                : others);
}

Outcome expectNoWindowCommand(CommandContext& context, CommandArguments arguments) {
    const WindowTarget target = windowTarget(arguments);
    const HWND window = target.find(context.machine);
    if (window == nullptr) {
        return passed(context);
    }
    for (const auto& info : context.machine.topLevelWindows()) {
        if (info.window == window) {
            return Outcome::expectFailed("no window of " + target.describe(), describeWindow(info));
        }
    }
    return Outcome::expectFailed("no window of " + target.describe(), formatWindowHandle(window));
}

Outcome expectEventCommand(CommandContext& context, CommandArguments arguments) {
    const std::string& text = arguments[0].text;
    const auto snapshot = snapshotEvents(context.machine);
    for (std::size_t i = snapshot.expectCursor; i < snapshot.entries.size(); ++i) {
        if (snapshot.entries[i].text.find(text) != std::string::npos) {
            context.machine.execute([&] { context.machine.events().setExpectCursor(i + 1); });
            return passed(context);
        }
    }
    const std::size_t looked =
        snapshot.entries.size() - std::min(snapshot.expectCursor, snapshot.entries.size());
    std::string found = "no such line among " + std::to_string(looked) + " new lines";
    if (looked > 0) {
        found += ", the last: " + platform::quoted(snapshot.entries.back().text);
    }
    return Outcome::expectFailed("event " + platform::quoted(text), found);
}

Outcome expectExitCommand(CommandContext& context, CommandArguments arguments) {
    auto code = numberArgument(arguments[1], "CODE", UINT32_MAX);
    if (!code) {
        return Outcome::error(code.error());
    }
    const std::u16string program = platform::fromUtf8(arguments[0].text);
    std::string endedCodes;
    for (const auto& process : context.machine.endedProcesses()) {
        if (!isProgram(process.path, program)) {
            continue;
        }
        if (process.exitCode == static_cast<DWORD>(*code)) {
            return passed(context);
        }
        endedCodes += (endedCodes.empty() ? "" : "; ") + std::string("pid ") + std::to_string(process.pid) +
                      " ended with " + std::to_string(process.exitCode.value_or(0));
    }
    std::string found = endedCodes;
    if (found.empty()) {
        bool running = false;
        for (const auto& process : context.machine.processes()) {
            running = running || isProgram(process.path, program);
        }
        found = running ? "still running" : "no process of that program has ended";
    }
    return Outcome::expectFailed("exit " + arguments[0].text + ' ' + std::to_string(*code), found);
}

} // namespace handset
