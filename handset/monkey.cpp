/*
 * Drives the device with random user actions and watches for programs that crash, hang or leak.
 * Monkey turns random numbers into console lines, Session feeds them to a console of its own and
 * checks the watched programs, and runMonkey ties the two together. It boots, launches the
 * programs, lets them settle and takes the resource counts that later ones are compared with.
 * After each line the programs are checked, and about once per device hour the counts are too. The
 * first failure ends the loop, and the report then lists the latest commands and a line to replay
 * the run.
 */
#include "handset/monkey.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "handset/console.h"
#include "platform/host/resource_counts.h"
#include "platform/host/utf.h"
#include "platform/user.h"

namespace handset {

namespace {

constexpr std::uint64_t kHourMs = std::uint64_t{3600} * 1000;
constexpr std::uint64_t kAnswerBoundMs = 1000;
// How many of the latest lines are kept for the failure report.
constexpr std::size_t kRecentLines = 24;
constexpr std::uint64_t kMegabyte = std::uint64_t{1024} * 1024;

/// What is counted for growth, with how far above its start-up count it may go: a dialog or a
/// menu open at the moment of counting is fine, and so is every program the user may open left
/// open (each keeps a window or two, with their icons); a leak of one per action is not.
struct Counts {
    std::size_t windows = 0;
    platform::ResourceCounts resources;
};
constexpr std::size_t kWindowSlack = 32;
constexpr std::size_t kHandleSlack = 64;
constexpr std::size_t kGdiSlack = 128;
constexpr std::size_t kIconSlack = 64;

std::string describe(const Counts& counts) {
    return "windows " + std::to_string(counts.windows) + ", handles " +
           std::to_string(counts.resources.kernelHandles) + ", GDI objects " +
           std::to_string(counts.resources.gdiObjects) + ", icons " + std::to_string(counts.resources.icons);
}

/// Whether two device paths name the same file: the device's names ignore ASCII case.
bool sameDevicePath(std::u16string_view a, std::u16string_view b) {
    // Only A to Z are folded; other letters must match exactly.
    auto lower = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    // The sizes are compared first because std::equal takes no end for b and would read past it if
    // b were shorter.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

/// The user's random choices; each gives one console line.
class Monkey {
  public:
    explicit Monkey(std::uint64_t seed) : m_random(seed) {}

    std::string nextLine(int width, int height) {
        // One draw from 0 to 99 selects the command, so the distance between neighbouring bounds
        // is its share in percent: below 30 is a tap (30), 30 to 34 a hold (5), 35 to 38 a double
        // tap (4). Changing a bound shifts the share of the command after it too, and changes what
        // a given seed produces.
        const std::uint64_t choice = pick(100);
        if (choice < 30) {
            return "tap " + point(width, height);
        }
        if (choice < 35) {
            return "hold " + point(width, height);
        }
        if (choice < 39) {
            return "dtap " + point(width, height);
        }
        if (choice < 49) {
            static const std::array keys{"up",     "down", "left",      "right", "enter",
                                         "escape", "tab",  "backspace", "space"};
            return std::string("key ") + keys[pick(keys.size())];
        }
        if (choice < 59) {
            // The resident program's tray icons (main, indicators, shortcuts), and an id no one has.
            static const std::array ids{3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3009, 3010, 3011, 77};
            return "trayclick " + std::to_string(ids[pick(ids.size())]);
        }
        if (choice < 61) {
            static const std::array degrees{"0", "90", "270"};
            return std::string("rotate ") + degrees[pick(degrees.size())];
        }
        if (choice < 64) {
            return "power battery " + std::to_string(pick(101));
        }
        if (choice < 66) {
            return pick(2) ? "power ac on" : "power ac off";
        }
        if (choice < 67) {
            static const std::array flags{"high", "low", "critical", "charging", "none"};
            return std::string("power flag ") + flags[pick(flags.size())];
        }
        if (choice < 69) {
            // A total of 8 to 63 MB. Dividing before multiplying keeps the second number from
            // exceeding the total: 8 MB is 8388608, a hundredth of it is 83886, and 100 of those
            // give 8388600.
            const std::uint64_t total = kMegabyte * (8 + pick(56));
            return "memory " + std::to_string(total) + ' ' + std::to_string(total / 100 * pick(101));
        }
        if (choice < 71) {
            // The same scheme with a total of 16 to 127 MB.
            const std::uint64_t total = kMegabyte * (16 + pick(112));
            return "storage " + std::to_string(total) + ' ' + std::to_string(total / 100 * pick(101));
        }
        if (choice < 74) {
            static const std::array phases{"up", "noaddress", "dialing", "down"};
            // pick(3) is nonzero for two values of three, so "gprs" comes twice as often as
            // "desktop".
            return std::string(pick(3) ? "gprs " : "desktop ") + phases[pick(phases.size())];
        }
        if (choice < 76) {
            return "alarm " + std::to_string(pick(3)) + (pick(2) ? " on" : " off");
        }
        if (choice < 79) {
            static const std::array buttons{"\"OK\"", "\"Cancel\"", "\"Yes\"", "\"No\"", "\"Retry\""};
            return std::string("button ") + buttons[pick(buttons.size())];
        }
        if (choice < 82) {
            return "ok";
        }
        if (choice < 90) {
            return telephonyLine();
        }
        if (choice < 93) {
            return inputPanelLine();
        }
        if (choice < 95) {
            return controlLine();
        }
        // Fewer waits than other commands, but longer ones: device time passes as fast as before.
        return "wait " + std::to_string(100 + pick(11000));
    }

  private:
    /// A control of the foreground window set as the user would: OK, Cancel and the ids the
    /// dialogs' controls use, with a state, an item, a path or a text (an id the window lacks is
    /// a tap that missed).
    std::string controlLine() {
        static const std::array values{
            "0", "1", "2", "7", "on", "off", "\"Programs\"", "\"\"", "\"+441234567890\""};
        // One time in eight the id is 1 or 2, otherwise it lies between 1000 and 1079.
        const std::uint64_t id = pick(8) == 0 ? 1 + pick(2) : 1000 + pick(80);
        return "control " + std::to_string(id) + " set " + values[pick(values.size())];
    }

    /// The soft input panel: up, down, and its keys (a name the page shown lacks is a tap that
    /// missed).
    std::string inputPanelLine() {
        static const std::array keys{"a",         "q",     "z",     "m",     "1",   "?",
                                     "backspace", "enter", "shift", "space", "123", "abc"};
        // A quarter of the lines raise the panel, a quarter lower it and half tap a key.
        switch (pick(4)) {
        case 0:
            return "sip up";
        case 1:
            return "sip down";
        default:
            return std::string("sip tap \"") + keys[pick(keys.size())] + '"';
        }
    }

    /// The cellular network and what comes over it.
    std::string telephonyLine() {
        static const std::array numbers{"\"+441234567890\"", "\"5551234\"", "\"\"", "\"*21#\"",
                                        "\"+999999999999999999999999999999\""};
        static const std::array conditions{"all", "busy", "noanswer", "unavailable"};
        // The number and the condition are drawn before the switch, even for cases that use
        // neither. Moving these draws into the cases would change each line that follows for the
        // same seed.
        const std::string number = numbers[pick(numbers.size())];
        const std::string condition = conditions[pick(conditions.size())];
        switch (pick(12)) {
        case 0: {
            // Registered most of the time, so that forwarding requests go through.
            static const std::array services{"on", "on", "on", "none", "unavailable", "flight"};
            return std::string("gsm service ") + services[pick(services.size())];
        }
        case 1: {
            static const std::array operators{"\"Palk Mobile\"", "\"Orbit\" \"ORB\" \"23410\"", "\"\"",
                                              "\"A very long operator name indeed\""};
            return std::string("gsm operator ") + operators[pick(operators.size())];
        }
        case 2:
            return "gsm forward set " + condition + ' ' + number;
        case 3:
            return pick(2) ? "gsm forward clear " + condition : "gsm forward clear";
        case 4:
            return "gsm fail forward " + std::to_string(1 + pick(3));
        case 5:
        // Shares its line with case 5, so an incoming call is twice as likely as a command with
        // one case.
        case 6:
            return "call incoming " + number;
        case 7:
            return "call answer";
        case 8:
            return "call end";
        case 9:
            return pick(3) ? "messenger signin" : "messenger signout";
        case 10: {
            // The messenger must run, with a saved sign-in, before it can sign in.
            static const std::array steps{"launch \"\\Windows\\instmsgr.exe\"", "messenger credentials on",
                                          "messenger credentials off"};
            return steps[pick(steps.size())];
        }
        default: {
            static const std::array texts{"\"hello\"", "\"Meet at 5?\"", "\"\"",
                                          "\"a rather longer text message that goes on and on for a while\""};
            return "sms " + number + ' ' + texts[pick(texts.size())];
        }
        }
    }

    // Gives 0 to count - 1; count must not be 0, as the remainder would be undefined. The standard
    // fixes the numbers std::mt19937_64 yields for a seed but leaves the algorithms of its
    // distributions to each library, which a plain remainder avoids. The slight bias towards low
    // values does not matter for counts this small.
    std::uint64_t pick(std::uint64_t count) { return m_random() % count; }
    std::string point(int width, int height) {
        // Width and height must be positive. The largest coordinates are width - 1 and height - 1,
        // so the point stays on the screen.
        return std::to_string(pick(static_cast<std::uint64_t>(width))) + ' ' +
               std::to_string(pick(static_cast<std::uint64_t>(height)));
    }

    std::mt19937_64 m_random;
};

// Runs lines through a private console whose output is thrown away, and remembers the latest ones.
// Restarts made by the checks go through run as well, so they show up in the recent lines and in
// the command count.
class Session {
  public:
    Session(platform::Machine& machine, std::ostream& out) : m_machine(machine), m_out(out) {}

    void run(const std::string& line) {
        // Recorded before it runs, so that the line that brings on a failure is in the report.
        m_recent.push_back(line);
        if (m_recent.size() > kRecentLines) {
            m_recent.pop_front();
        }
        ++m_lines;
        // The user does not read what the commands print; a line that fails (a button that is
        // not there) is a tap that missed.
        (void)m_console.runLine(line, static_cast<int>(m_lines));
        // Emptied after each line; otherwise the captured output would pile up over a run of many
        // device hours.
        m_discarded.str({});
        m_errors.str({});
    }

    Counts counts() {
        Counts counts;
        counts.windows = m_machine.topLevelWindows().size();
        m_machine.execute([&] { counts.resources = platform::resourceCounts(); });
        return counts;
    }

    /// Empty when each watched program's window answers within the bound, else what went wrong.
    std::string checkPrograms(const std::vector<WatchedProgram>& programs) {
        // Stops at the first failure, so the programs after it are not checked in that round.
        for (const WatchedProgram& program : programs) {
            if (std::string failure = checkProgram(program); !failure.empty()) {
                return failure;
            }
        }
        return {};
    }

    /// Starts a watched program as the user does.
    void launch(const WatchedProgram& program) { run("launch \"" + platform::toUtf8(program.path) + "\""); }

    void printRecent() {
        m_out << "last commands:\n";
        for (const std::string& line : m_recent) {
            m_out << "  " << line << '\n';
        }
    }

    std::uint64_t lines() const { return m_lines; }
    int restarts() const { return m_restarts; }

  private:
    std::string checkProgram(const WatchedProgram& program) {
        const std::string name = platform::toUtf8(program.path);
        const HWND window = m_machine.findWindow(program.windowClass, std::nullopt);
        if (window == nullptr) {
            // No window was found, so the ended processes tell a crash from a normal exit. A
            // nonzero exit code for this path is a failure; a missing code or 0 is not.
            for (const auto& process : m_machine.endedProcesses()) {
                if (sameDevicePath(process.path, program.path) && process.exitCode &&
                    *process.exitCode != 0) {
                    return name + " ended with exit code " + std::to_string(*process.exitCode);
                }
            }
            // It ended cleanly (the user chose to end it): the user starts it again.
            ++m_restarts;
            launch(program);
            return {};
        }
        // Time is taken from the device's clock, so a slow host does not look like a hang.
        const std::uint64_t sentAt = m_machine.uptimeMs();
        // WM_NULL asks for no action, so the send only shows whether the window still handles
        // messages.
        auto answer = m_machine.send(window, WM_NULL, 0, 0);
        const std::uint64_t tookMs = m_machine.uptimeMs() - sentAt;
        // A missing answer counts as a hang only if the same window is still found; a window that
        // closed during the send is dealt with in the next check. An answer that comes too late
        // fails in either case: 1000 ms passes, 1001 ms does not.
        if ((!answer && m_machine.findWindow(program.windowClass, std::nullopt) == window) ||
            tookMs > kAnswerBoundMs) {
            return "hang: the window " + platform::toUtf8(program.windowClass) + " of " + name +
                   " did not answer within " + std::to_string(kAnswerBoundMs) + " ms of device time (took " +
                   std::to_string(tookMs) + " ms)";
        }
        return {};
    }

    platform::Machine& m_machine;
    std::ostream& m_out;
    std::ostringstream m_discarded;
    std::ostringstream m_errors;
    // Must stay declared after the machine reference and the two streams, because members are
    // initialised in order of declaration and the console is constructed from all three.
    Console m_console{m_machine, m_discarded, m_errors};
    std::deque<std::string> m_recent;
    std::uint64_t m_lines = 0;
    int m_restarts = 0;
};

// Lists the counts that rose beyond their slack, separated by commas, or returns an empty string
// when none did.
std::string growth(const Counts& start, const Counts& now) {
    std::string grown;
    auto check = [&](const char* what, std::size_t before, std::size_t after, std::size_t slack) {
        // Adding the slack to the old count, instead of subtracting the counts, keeps the unsigned
        // arithmetic from wrapping when a count has fallen. With 10 windows at the start, 42 pass
        // and 43 give "windows 10 -> 43".
        if (after > before + slack) {
            grown += std::string(grown.empty() ? "" : ", ") + what + " " + std::to_string(before) + " -> " +
                     std::to_string(after);
        }
    };
    check("windows", start.windows, now.windows, kWindowSlack);
    check("handles", start.resources.kernelHandles, now.resources.kernelHandles, kHandleSlack);
    check("GDI objects", start.resources.gdiObjects, now.resources.gdiObjects, kGdiSlack);
    check("icons", start.resources.icons, now.resources.icons, kIconSlack);
    return grown;
}

} // namespace

// Returns 0 for a run without failures and 1 otherwise, after printing the reason.
int runMonkey(platform::Machine& machine, const MonkeyOptions& options, std::ostream& out) {
    out << "monkey: seed " << options.seed << ", " << options.hours << " hours of device time" << std::endl;
    const auto hostStart = std::chrono::steady_clock::now();
    Session session(machine, out);
    session.run("boot");
    for (const WatchedProgram& program : options.programs) {
        session.launch(program);
    }
    // The programs get time to finish starting before the baseline is taken; windows and handles
    // opened later would count as growth.
    session.run("wait 11000");
    const Counts start = session.counts();
    out << "start: " << describe(start) << std::endl;

    Monkey monkey(options.seed);
    // The time limit starts here, so booting and launching do not use up the requested hours.
    const std::uint64_t endMs = machine.uptimeMs() + static_cast<std::uint64_t>(options.hours * kHourMs);
    std::uint64_t nextCountMs = machine.uptimeMs() + kHourMs;
    std::string failure;
    while (failure.empty() && machine.uptimeMs() < endMs) {
        // Fetched for each line, so that points are drawn within the current screen even after a
        // rotation.
        const platform::ScreenImage screen = machine.screenImage();
        session.run(monkey.nextLine(screen.width, screen.height));
        failure = session.checkPrograms(options.programs);
        if (failure.empty() && machine.uptimeMs() >= nextCountMs) {
            // Advances from the planned time and not from the current one, so the delay of one
            // count does not push back the next.
            nextCountMs += kHourMs;
            const Counts now = session.counts();
            out << "hour " << (machine.uptimeMs() / kHourMs) << ": " << describe(now) << std::endl;
            // Compared with the start and not with the previous hour, so a slow leak adds up until
            // it exceeds the slack.
            if (std::string grown = growth(start, now); !grown.empty()) {
                failure = "growth: " + grown;
            }
        }
    }
    const Counts end = session.counts();
    // An earlier failure is kept as the reason. Otherwise this last comparison covers the time
    // since the latest hourly count, and the whole run if it was shorter than an hour.
    if (failure.empty()) {
        if (std::string grown = growth(start, end); !grown.empty()) {
            failure = "growth: " + grown;
        }
    }
    const double hostSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - hostStart).count();
    out << "end: " << describe(end) << std::endl;
    out << "monkey: " << session.lines() << " commands, " << session.restarts()
        << " restarts of watched programs, " << static_cast<double>(machine.uptimeMs()) / kHourMs
        << " hours of device time in " << hostSeconds << " s of host time" << std::endl;
    if (!failure.empty()) {
        out << "monkey failed: " << failure << '\n';
        session.printRecent();
        out << "replay: handset monkey --seed " << options.seed << " --hours " << options.hours << std::endl;
        return 1;
    }
    out << "monkey: ok (seed " << options.seed << ")" << std::endl;
    return 0;
}

} // namespace handset
