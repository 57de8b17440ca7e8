// The `expect` commands: each passes quietly with `ok`, or reports what it wanted and found.
#include <cstdint>
#include <string>
#include <vector>

#include "handset/arguments.h"
#include "handset/handlers.h"
#include "handset/numbers.h"
#include "handset/registry_access.h"
#include "handset/window_text.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"

namespace handset {

namespace {

// The shared ending for an expectation that holds: the handlers below return through here, so a
// pass prints the same single line whichever check was made.
Outcome passed(CommandContext& context) {
    context.out << "ok\n";
    return Outcome::done();
}

// Builds the "found" half of window failures as handle, class and quoted title, converting the
// UTF-16 names to UTF-8 for output.
std::string describeWindow(const platform::WindowInfo& info) {
    return formatWindowHandle(info.window) + ' ' + platform::toUtf8(info.className) + ' ' +
           platform::quoted(platform::toUtf8(info.title));
}

/// A program named by its full device path, or by its file name alone when no folder is given.
bool isProgram(std::u16string_view processPath, std::u16string_view wanted) {
    // The form of the wanted name decides the comparison. `app.exe` matches `\Windows\app.exe` by
    // its last component, while `Windows\app.exe` contains a backslash and so must equal the whole
    // path, which it does not here.
    if (wanted.find(u'\\') == std::u16string_view::npos) {
        const auto slash = processPath.rfind(u'\\');
        if (slash != std::u16string_view::npos) {
            processPath.remove_prefix(slash + 1);
        }
    }
    return platform::equalsIgnoreCase(processPath, wanted);
}

} // namespace

// Needs at least three words: path, value name, then the expectation, whose first word is read
// without a size check. All parsing comes before the registry read, so a malformed expectation is
// an error and not a failed expectation.
Outcome expectRegCommand(CommandContext& context, CommandArguments arguments) {
    auto path = parseRegistryPath(arguments[0].text);
    if (!path) {
        return Outcome::error(path.error());
    }
    auto name = parseValueName(arguments[1]);
    if (!name) {
        return Outcome::error(name.error());
    }
    const CommandArguments rest = arguments.subspan(2);
    enum class Wanted { Absent, Present, Value } wanted = Wanted::Value;
    RegValue wantedValue;
    const std::string first = lowerAscii(rest[0].text);
    // The keywords count only as a lone, unquoted word, in any letter case. A quoted "absent" goes
    // to parseTypedValue instead, so a value with that text can still be expected.
    if (rest.size() == 1 && !rest[0].quoted && (first == "absent" || first == "present")) {
        wanted = first == "absent" ? Wanted::Absent : Wanted::Present;
    } else {
        auto value = parseTypedValue(rest);
        if (!value) {
            return Outcome::error(value.error());
        }
        wantedValue = std::move(*value);
    }
    // The result has two layers: the outer one fails when the read itself fails, and the inner one
    // is empty when there is no such value. Only the first is an error; the second is a finding to
    // compare.
    auto found = RegistryAccess(context.machine).get(*path, *name);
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
        // A missing value must be ruled out before it is dereferenced. The values themselves are
        // compared by valueMatches; their formatted text serves only for the report.
        if (found->has_value() && valueMatches(wantedValue, **found)) {
            return passed(context);
        }
        return Outcome::expectFailed(formatValue(wantedValue), foundText);
    }
    // Each case above returns, so control gets here only if the enum holds something other than
    // its three named values.
    return Outcome::error("unreachable expectation");
}

/// X,Y,W,H: four numbers, the first two possibly negative.
platform::Result<RECT> rectangleArgument(const Word& word) {
    std::vector<std::int64_t> numbers;
    std::string_view text = word.text;
    while (numbers.size() < 4) {
        const auto comma = text.find(',');
        // Halving the range keeps the later sums within a LONG: the largest X plus the largest
        // width is 1073741823 + 1073741823 = 2147483646. On the last number there is no comma, and
        // substr then takes the rest of the text.
        auto number = parseSigned(text.substr(0, comma), INT32_MIN / 2, INT32_MAX / 2);
        if (!number) {
            return platform::Error{"X,Y,W,H: " + number.error()};
        }
        numbers.push_back(*number);
        // A comma must follow the first three numbers and must not follow the fourth. `1,2,3`
        // fails at its third number, where the comma is missing too early, and `1,2,3,4,` fails at
        // its fourth, where one is left over.
        if ((comma == std::string_view::npos) != (numbers.size() == 4)) {
            return platform::Error{"X,Y,W,H must be four numbers: " + word.text};
        }
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    if (numbers[2] < 0 || numbers[3] < 0) {
        return platform::Error{"X,Y,W,H: a width or height cannot be negative: " + word.text};
    }
    // RECT holds edges and not sizes, so 10,20,100,50 becomes left 10, top 20, right 110, bottom
    // 70.
    return RECT{static_cast<LONG>(numbers[0]), static_cast<LONG>(numbers[1]),
                static_cast<LONG>(numbers[0] + numbers[2]), static_cast<LONG>(numbers[1] + numbers[3])};
}

/// `expect window CLASS ["TITLE"] at X,Y,W,H`: the window exists and has that place and size.
Outcome expectWindowAt(CommandContext& context, CommandArguments arguments) {
    // Relies on expectWindowCommand having checked for three or four words. The last is the
    // rectangle and the one before it is `at`, so dropping two leaves the class and the optional
    // title.
    auto wanted = rectangleArgument(arguments.back());
    if (!wanted) {
        return Outcome::error(wanted.error());
    }
    const WindowTarget target = windowTarget(arguments.first(arguments.size() - 2));
    const HWND window = target.find(context.machine);
    // The search yields just a handle, so the window list is walked to get its rectangle. If no
    // entry has that handle, the loop runs out and the failure below reports no window.
    for (const auto& info : context.machine.topLevelWindows()) {
        if (info.window != window) {
            continue;
        }
        const RECT& rect = info.rect;
        // All four edges must agree exactly; there is no tolerance, and a window of the right size
        // one pixel away fails.
        if (rect.left == wanted->left && rect.top == wanted->top && rect.right == wanted->right &&
            rect.bottom == wanted->bottom) {
            return passed(context);
        }
        return Outcome::expectFailed("a window of " + target.describe() + " at " + formatRectangle(*wanted),
                                     describeWindow(info) + " at " + formatRectangle(rect));
    }
    return Outcome::expectFailed("a window of " + target.describe() + " at " + formatRectangle(*wanted),
                                 "no window of " + target.describe());
}

Outcome expectWindowCommand(CommandContext& context, CommandArguments arguments) {
    const std::size_t count = arguments.size();
    // The keyword is looked for second from the end and must be unquoted. That accepts `CLASS at
    // X,Y,W,H` with three words and `CLASS "TITLE" at X,Y,W,H` with four, while a quoted "at"
    // remains a title.
    if (count >= 3 && !arguments[count - 2].quoted && arguments[count - 2].text == "at") {
        return count <= 4 ? expectWindowAt(context, arguments)
                          : Outcome::error("usage: expect window CLASS [\"TITLE\"] [at X,Y,W,H]");
    }
    if (count > 2) {
        return Outcome::error("usage: expect window CLASS [\"TITLE\"] [at X,Y,W,H]");
    }
    const WindowTarget target = windowTarget(arguments);
    if (target.find(context.machine) != nullptr) {
        return passed(context);
    }
    // Windows of the same class with other titles are the likeliest near miss; name them.
    std::string others;
    for (const auto& info : context.machine.topLevelWindows()) {
        // Only the class is compared, since the full target, title included, has already failed to
        // match.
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
    // The list supplies the class and title for the report. If the window found above is not in
    // it, the last line still fails the expectation, naming the bare handle.
    for (const auto& info : context.machine.topLevelWindows()) {
        if (info.window == window) {
            return Outcome::expectFailed("no window of " + target.describe(), describeWindow(info));
        }
    }
    return Outcome::expectFailed("no window of " + target.describe(), formatWindowHandle(window));
}

// A match consumes log lines and a miss does not, so the same expectation can be tried again after
// more events have arrived.
Outcome expectEventCommand(CommandContext& context, CommandArguments arguments) {
    const std::string& text = arguments[0].text;
    // The search runs in the log, from the cursor on, so a check costs the same however long the
    // device has run.
    platform::EventLog& log = context.machine.events();
    const std::size_t cursor = log.expectCursor();
    if (auto index = log.find(cursor, text)) {
        // The cursor goes just past the match: a hit at index 7 leaves it at 8. Lines skipped on
        // the way are consumed too, so successive expectations must follow log order, and two
        // equal ones need two lines.
        log.setExpectCursor(*index + 1);
        return passed(context);
    }
    const auto unseen = log.entriesSince(cursor);
    std::string found = "no such line among " + std::to_string(unseen.size()) + " new lines";
    // back() may not be called on an empty list, which is what a log with nothing new gives.
    if (!unseen.empty()) {
        found += ", the last: " + platform::quoted(unseen.back().text);
    }
    return Outcome::expectFailed("event " + platform::quoted(text), found);
}

// Checks the lines from the cursor to the present end of the log and leaves the cursor where it
// is, so a later `expect event` can still match those lines.
Outcome expectNoEventCommand(CommandContext& context, CommandArguments arguments) {
    const std::string& text = arguments[0].text;
    platform::EventLog& log = context.machine.events();
    if (auto index = log.find(log.expectCursor(), text)) {
        // Starting at the hit's own index makes the matching line the first entry returned, ready
        // to be quoted with its time.
        const auto from = log.entriesSince(*index);
        // The line can only be missing when the log dropped it meanwhile.
        const std::string line = from.empty()
                                     ? std::string("a line dropped since")
                                     : '[' + std::to_string(from.front().timeMs) + "] " + from.front().text;
        return Outcome::expectFailed("no event " + platform::quoted(text), line);
    }
    return passed(context);
}

// A running match passes at once. Ended processes are searched only to explain a failure, so an
// earlier run of the program never satisfies this check.
Outcome expectRunningCommand(CommandContext& context, CommandArguments arguments) {
    const std::u16string program = platform::fromUtf8(arguments[0].text);
    for (const auto& process : context.machine.processes()) {
        if (isProgram(process.path, program)) {
            return passed(context);
        }
    }
    std::string ended;
    for (const auto& process : context.machine.endedProcesses()) {
        if (isProgram(process.path, program)) {
            // Each match overwrites the last, so the final one in the list is reported. An absent
            // exit code is shown as 0.
            ended = "pid " + std::to_string(process.pid) + " ended with " +
                    std::to_string(process.exitCode.value_or(0));
        }
    }
    return Outcome::expectFailed("a running process of " + arguments[0].text,
                                 ended.empty() ? "none has run" : "none running; " + ended);
}

Outcome expectExitCommand(CommandContext& context, CommandArguments arguments) {
    // The limit is the largest 32-bit value, so the cast to DWORD below loses nothing.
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
        // One matching ended process is enough, even if others ended differently. An empty exit
        // code equals no number, so such a process does not pass for code 0 although the report
        // prints it as 0.
        if (process.exitCode == static_cast<DWORD>(*code)) {
            return passed(context);
        }
        // The explicit std::string is needed because two character pointers cannot be added
        // together.
        endedCodes += (endedCodes.empty() ? "" : "; ") + std::string("pid ") + std::to_string(process.pid) +
                      " ended with " + std::to_string(process.exitCode.value_or(0));
    }
    std::string found = endedCodes;
    // No ended process matched by name, so the report tells apart a program that is still running
    // from one found in neither list.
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
