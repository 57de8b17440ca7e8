// The handset command: runs a simulated handset from a script or from standard input, and reads
// or edits an image's registry.
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "device/image.h"
#include "handset/command_table.h"
#include "handset/console.h"
#include "handset/line_editor.h"
#include "handset/monkey.h"
#include "handset/png_writer.h"
#include "handset/web/front_end.h"
#include "platform/host/event_log.h"
#include "platform/host/machine.h"

namespace {

namespace fs = std::filesystem;

/// A folder made for one run and removed with everything in it at the end. Its name carries the
/// process id ("handset-PID-XXXXXX"), so that what a killed run left behind is recognised and
/// removed by the next run: only folders of that form whose process no longer exists.
class TemporaryFolder {
  public:
    // Clears leftovers first, then makes this run's folder. mkdtemp replaces the six X characters
    // inside the string itself, so afterwards `pattern` holds the real name. Gives nothing when
    // the folder cannot be made.
    static std::optional<TemporaryFolder> create() {
        removeLeftovers();
        std::string pattern =
            (fs::temp_directory_path() / ("handset-" + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return std::nullopt;
        }
        return TemporaryFolder(pattern);
    }
    // The source's path is emptied, so that only the new owner removes the folder. Without that,
    // returning the object through an optional could delete the folder while it is still in use.
    TemporaryFolder(TemporaryFolder&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
    TemporaryFolder& operator=(TemporaryFolder&&) = delete;
    // An empty path marks an object that was moved from. A removal that fails is ignored, as a
    // destructor must not throw and the next run tries again.
    ~TemporaryFolder() {
        if (!m_path.empty()) {
            std::error_code ignored;
            fs::remove_all(m_path, ignored);
        }
    }
    const fs::path& path() const { return m_path; }

  private:
    explicit TemporaryFolder(fs::path path) : m_path(std::move(path)) {}

    // Goes through the temporary directory and removes folders whose owner is gone. Errors are
    // collected and not reported, since a leftover that stays does not stop this run.
    static void removeLeftovers() {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), error)) {
            std::string name = entry.path().filename().string();
            // "handset-" is 8 characters long, so the search starts where the process id does. For
            // handset-123-abcdef the dash is at 11 and substr(8, 3) gives 123. The tests below
            // want at least one digit, and only digits, before that dash, and they skip anything
            // that is not a folder.
            std::size_t dash = name.find('-', 8);
            if (name.rfind("handset-", 0) != 0 || dash == std::string::npos || dash == 8 ||
                name.find_first_not_of("0123456789", 8) != dash || !entry.is_directory(error)) {
                continue;
            }
            long owner = std::strtol(name.substr(8, dash - 8).c_str(), nullptr, 10);
            // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone means
            // that it does not; a process of another user gives EPERM, and its folder is kept. An
            // id of 0 is excluded because kill would take it as the caller's own process group.
            if (owner > 0 && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH) {
                fs::remove_all(entry.path(), error);
            }
        }
    }

    fs::path m_path;
};

// One row of the help. printUsage shows all three parts, while badArguments looks a row up by its
// command and shows only the form.
struct Usage {
    std::string_view command;
    std::string_view form; // the arguments after the command
    // May hold several lines parted by newlines; printUsage indents each of them.
    std::string_view does;
};

// The handset commands, as `handset help` and the errors about their arguments show them.
constexpr std::array kUsages{
    Usage{"script", "FILE [--image DIR] [--trace AREAS] [--no-package] [--shot-on-fail PNG]",
          "run a console script in virtual time (a fresh temporary image without --image); with\n"
          "--shot-on-fail, a failed expectation writes the screen to PNG"},
    Usage{"run",
          "[--image DIR] [--trace AREAS] [--no-package] [--no-boot] [--strict] [--port N] [--listen ADDRESS] "
          "[--no-web]",
          "switch a handset on (boot, unless --no-boot) in real time and read console commands from\n"
          "standard input, with line editing and history on a terminal; --strict stops at the first\n"
          "failed command with status 1. It serves the handset's web page on ADDRESS (127.0.0.1)\n"
          "and port N (a free one), printing its address first; --no-web serves none"},
    Usage{"shot", "FILE [--image DIR] [--trace AREAS]",
          "boot (a fresh temporary image without --image), run boot, let the handset settle for 2 s\n"
          "of device time and write the screen as a PNG file"},
    Usage{"reg", "[--image DIR] get|set|del|list ...",
          "the reg commands on an image, without running its programs"},
    Usage{"monkey", "--seed S [--hours H]",
          "random use of a fresh handset for H hours of device time (1 by default); stops on a crash,\n"
          "a hang or growth; the same seed replays it"},
    Usage{"help", "", "this list, then the console commands"},
    Usage{"--version", "", "the version of this handset"},
};

// The space is added only when there is a form, so "help" is shown without a trailing one.
std::string formOf(const Usage& usage) {
    std::string form(usage.command);
    if (!usage.form.empty()) {
        form += ' ';
        form += usage.form;
    }
    return form;
}

void printUsage(std::ostream& out) {
    out << "usage: handset COMMAND ...\n";
    for (const Usage& usage : kUsages) {
        out << "  " << formOf(usage) << '\n';
        std::string_view does = usage.does;
        // Each pass prints the text up to the next newline and drops it. On the last line find
        // gives npos: substr then takes all that is left, and the empty view ends the loop.
        while (!does.empty()) {
            const auto end = does.find('\n');
            out << "      " << does.substr(0, end) << '\n';
            does = end == std::string_view::npos ? std::string_view{} : does.substr(end + 1);
        }
    }
    out << "The image folder of run and reg is $HANDSET_IMAGE, else ./image; a missing folder gets a fresh\n"
           "default image, with the system's package installed unless --no-package is given.\n";
}

/// `handset COMMAND: WHAT`, then that command's form, for arguments that do not fit it.
int badArguments(std::string_view command, const std::string& what) {
    std::cerr << "handset " << command << ": " << what << '\n';
    for (const Usage& usage : kUsages) {
        if (usage.command == command) {
            std::cerr << "usage: handset " << formOf(usage) << '\n';
        }
    }
    std::cerr << "(handset help lists every command)\n";
    // This is the exit status for arguments that do not fit, so a caller can print the message and
    // leave with one return statement.
    return 2;
}

/// The arguments of one handset command: its positional words and its options.
struct ParsedArguments {
    std::vector<std::string> positional;
    // std::less<> lets these containers be searched with a string_view or a literal without
    // building a std::string first.
    std::map<std::string, std::string, std::less<>> values; // options that take a value
    std::set<std::string, std::less<>> flags;               // options that stand alone
};

// The value name does two jobs: when empty it makes the option a flag, and otherwise it completes
// the error "--image needs a folder".
struct OptionSpec {
    std::string_view name;
    std::string_view valueName; // empty for a flag
};

/// Reads the arguments against the options the command knows and the positional words it wants
/// (all required). Nothing, after saying what is missing, extra or unknown, when they do not fit.
std::optional<ParsedArguments> parseArguments(std::string_view command,
                                              const std::vector<std::string_view>& arguments,
                                              std::span<const OptionSpec> options,
                                              std::span<const std::string_view> positionalNames) {
    ParsedArguments parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Only words that begin with two dashes are options, and they may stand before, between or
        // after the positional ones. A word such as -x counts as positional.
        if (!argument.starts_with("--")) {
            if (parsed.positional.size() == positionalNames.size()) {
                badArguments(command, "unexpected argument: " + std::string(argument));
                return std::nullopt;
            }
            parsed.positional.emplace_back(argument);
            continue;
        }
        const auto spec = std::find_if(options.begin(), options.end(),
                                       [&](const OptionSpec& option) { return option.name == argument; });
        if (spec == options.end()) {
            badArguments(command, "unknown option: " + std::string(argument));
            return std::nullopt;
        }
        if (spec->valueName.empty()) {
            // Flags go into a set, so giving one twice changes nothing. An option with a value is
            // refused the second time, as it would be unclear which value counts.
            parsed.flags.emplace(argument);
            continue;
        }
        if (i + 1 == arguments.size()) {
            badArguments(command, std::string(argument) + " needs " + std::string(spec->valueName));
            return std::nullopt;
        }
        if (parsed.values.contains(argument)) {
            badArguments(command, std::string(argument) + " is given twice");
            return std::nullopt;
        }
        // The increment takes the next word as the value, so the loop does not look at it again.
        // It is taken whatever it looks like, even when it begins with two dashes.
        parsed.values.emplace(std::string(argument), std::string(arguments[++i]));
    }
    // The number of words found is also the index of the first missing name: with none given and
    // FILE wanted, positionalNames[0] is reported.
    if (parsed.positional.size() < positionalNames.size()) {
        badArguments(command, "missing " + std::string(positionalNames[parsed.positional.size()]));
        return std::nullopt;
    }
    return parsed;
}

/// The areas of a --trace option: 0 when it is absent, nothing (after saying why) when it names
/// an area that does not exist.
std::optional<std::uint32_t> traceAreasOf(std::string_view command, const ParsedArguments& parsed) {
    // 0 and nothing are different results: with 0 the command goes on without tracing, with
    // nothing it must stop, the error having been printed already.
    const auto value = parsed.values.find("--trace");
    if (value == parsed.values.end()) {
        return 0;
    }
    auto areas = platform::parseTraceAreas(value->second);
    if (!areas) {
        badArguments(command,
                     "--trace takes a list of areas from " + std::string(platform::traceAreaNames()));
        return std::nullopt;
    }
    return *areas;
}

fs::path defaultImageDir() {
    // A variable that is set but empty counts as unset. The fallback is relative, so it depends on
    // the folder the command is started from.
    const char* fromEnvironment = std::getenv("HANDSET_IMAGE");
    return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fs::path(fromEnvironment)
                                                                  : fs::path("image");
}

std::unique_ptr<platform::Machine> bootMachine(const fs::path& imageDir, platform::ClockMode clock,
                                               std::uint32_t traceAreas = 0,
                                               const device::ImageOptions& imageOptions = {}) {
    // The image is prepared before the machine boots on it. A failure on either step is printed
    // here and gives a null pointer, so callers only have to return their status. The shell is not
    // started by this function; that is left to the console's boot command.
    auto prepared = device::prepareImage(imageDir, imageOptions);
    if (!prepared) {
        std::cerr << "error: " << prepared.error() << '\n';
        return nullptr;
    }
    platform::MachineConfig config;
    config.imageDir = imageDir;
    config.clock = clock;
    auto machine = platform::Machine::boot(config);
    if (!machine) {
        std::cerr << "error: " << machine.error() << '\n';
        // The case is recognised by the wording of the error, so that wording and this test must
        // change together, or the hint is no longer shown.
        if (machine.error().find("in use by another handset") != std::string::npos) {
            std::cerr << "The image " << imageDir.string()
                      << " is locked while a handset runs on it: end that one, or give another --image.\n";
        }
        return nullptr;
    }
    device::registerBuiltins(**machine);
    // Tracing is set up only now, so what happened during Machine::boot and the registration above
    // does not reach standard error.
    if (traceAreas != 0) {
        // Trace lines go to standard error as they happen, in the form `events` shows them.
        platform::Machine& booted = **machine;
        booted.execute([&] {
            booted.events().setTrace(traceAreas, [](const platform::EventLog::Entry& entry) {
                // The line is put together first and written with a single insertion, for example
                // "[1500] text", then flushed so that it appears at once.
                std::cerr << ('[' + std::to_string(entry.timeMs) + "] " + entry.text + '\n') << std::flush;
            });
        });
    }
    return std::move(*machine);
}

// Specs shared by several commands, so that an option has the same name and the same error text in
// each of them.
constexpr OptionSpec kImageOption{"--image", "a folder"};
constexpr OptionSpec kTraceOption{"--trace", "a list of areas"};
constexpr OptionSpec kNoPackageOption{"--no-package", ""};

/// What a fresh image made for the command holds: --no-package leaves the system's package out.
device::ImageOptions imageOptionsOf(const ParsedArguments& parsed) {
    device::ImageOptions options;
    options.package = !parsed.flags.contains("--no-package");
    return options;
}

/// The image folder given by --image, or else a fresh one in a temporary folder made for the run.
std::optional<fs::path> imageOrTemporary(const ParsedArguments& parsed,
                                         std::optional<TemporaryFolder>& temporary) {
    // A folder given by the user is used as it stands and is not removed. Otherwise the caller's
    // `temporary` takes over the new folder and decides how long it lives.
    if (const auto image = parsed.values.find("--image"); image != parsed.values.end()) {
        return fs::path(image->second);
    }
    if (std::optional<TemporaryFolder> made = TemporaryFolder::create()) {
        // emplace builds the value by moving; an assignment would not compile, as TemporaryFolder
        // has no move assignment.
        temporary.emplace(std::move(*made));
    }
    if (!temporary) {
        std::cerr << "error: cannot make a temporary image folder\n";
        return std::nullopt;
    }
    // The image is a subfolder that does not exist yet, so that the preparation finds a missing
    // folder and fills it with a fresh image.
    return temporary->path() / "image";
}

fs::path imageOrDefault(const ParsedArguments& parsed) {
    const auto image = parsed.values.find("--image");
    return image != parsed.values.end() ? fs::path(image->second) : defaultImageDir();
}

// Runs in virtual time. The status is 2 for arguments that do not fit, 1 when the script, the
// image or the machine fails before the start, and otherwise what the console's runScript returns.
int runScript(const std::vector<std::string_view>& arguments) {
    constexpr std::array options{kImageOption, kTraceOption, kNoPackageOption,
                                 OptionSpec{"--shot-on-fail", "a PNG file"}};
    constexpr std::array positional{std::string_view("FILE")};
    const auto parsed = parseArguments("script", arguments, options, positional);
    // Checked only when the arguments were parsed, so a mistake there gives one message and not
    // two.
    const auto traceAreas = parsed ? traceAreasOf("script", *parsed) : std::nullopt;
    if (!parsed || !traceAreas) {
        return 2;
    }
    const fs::path scriptPath = parsed->positional[0];
    // The whole script is read before the handset boots, so an unreadable one changes no image.
    std::ifstream file(scriptPath);
    // Copying an empty file buffer into a stream sets its failbit, which would look like a read
    // error. That is why the test below peeks for the end of the file before it copies.
    std::stringstream script;
    // An empty file is an empty script, which runs to its end at once.
    if (!file || (file.peek() != std::ifstream::traits_type::eof() && !(script << file.rdbuf()))) {
        std::cerr << "error: " << scriptPath.string() << ": cannot read the script\n";
        return 1;
    }
    // Declared before the machine and so destroyed after it: the folder is removed only when the
    // machine that runs on it is gone.
    std::optional<TemporaryFolder> temporary;
    const std::optional<fs::path> imageDir = imageOrTemporary(*parsed, temporary);
    if (!imageDir) {
        return 1;
    }
    auto machine = bootMachine(*imageDir, platform::ClockMode::Virtual, *traceAreas, imageOptionsOf(*parsed));
    if (!machine) {
        return 1;
    }
    handset::Console console(*machine, std::cout, std::cerr);
    console.setSourceName(scriptPath.string());
    // Progress is shown only when standard error is a terminal, which keeps it out of logs.
    console.setProgressStream(isatty(STDERR_FILENO) != 0 ? &std::cerr : nullptr);
    if (const auto shot = parsed->values.find("--shot-on-fail"); shot != parsed->values.end()) {
        console.setShotOnFail(shot->second);
    }
    return console.runScript(script);
}

/// What `handset run` says on a terminal before its prompt: where it runs, and how to go on.
void printBanner(const fs::path& imageDir, bool booted) {
    // The banner goes to standard error, so standard output holds only what the commands print.
    // The path is made absolute because the default one is relative.
    std::cerr << "handset " << HANDSET_VERSION << ": image " << fs::absolute(imageDir).string()
              << ", device clock in real time\n"
              << (booted ? "Switched on: the shell and the programs set to start are running.\n"
                         : "Not switched on (--no-boot): type boot to start the shell.\n")
              << "Type help for the commands, help COMMAND for one with an example; Ctrl-D ends.\n";
}

/// The web page's address and port from the options; nothing, after saying why, for a bad port.
std::optional<handset::web::WebOptions> webOptionsOf(const ParsedArguments& parsed) {
    // A field whose option is absent keeps the default that WebOptions gives it.
    handset::web::WebOptions options;
    if (const auto address = parsed.values.find("--listen"); address != parsed.values.end()) {
        options.address = address->second;
    }
    if (const auto port = parsed.values.find("--port"); port != parsed.values.end()) {
        const std::string& text = port->second;
        // from_chars stops at the first character that does not fit, so the end must be checked
        // too: "80x" stops after 80 and is refused. Empty text is an error of its own, and 70000
        // is refused as out of range.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), options.port);
        if (error != std::errc{} || end != text.data() + text.size() || options.port < 0 ||
            options.port > 65535) {
            std::cerr << "error: run: --port takes a port number from 0 to 65535, not " << text << '\n';
            return std::nullopt;
        }
    }
    return options;
}

// Runs a handset in real time. A reader thread puts the lines of standard input into a queue, the
// web page shares that queue, and this thread takes from it and runs the commands. The machine is
// thus driven from one place while input is being waited for in another.
int runInteractive(const std::vector<std::string_view>& arguments) {
    constexpr std::array options{kImageOption,
                                 kTraceOption,
                                 kNoPackageOption,
                                 OptionSpec{"--no-boot", ""},
                                 OptionSpec{"--strict", ""},
                                 OptionSpec{"--port", "a port number"},
                                 OptionSpec{"--listen", "an address"},
                                 OptionSpec{"--no-web", ""}};
    // No positional names are given, so a word that is neither an option nor its value is refused.
    const auto parsed = parseArguments("run", arguments, options, {});
    const auto traceAreas = parsed ? traceAreasOf("run", *parsed) : std::nullopt;
    const auto webOptions = parsed ? webOptionsOf(*parsed) : std::nullopt;
    if (!parsed || !traceAreas || !webOptions) {
        return 2;
    }
    const fs::path imageDir = imageOrDefault(*parsed);
    const bool strict = parsed->flags.contains("--strict");
    const bool boot = !parsed->flags.contains("--no-boot");
    const bool serveWeb = !parsed->flags.contains("--no-web");
    const bool terminal = isatty(STDIN_FILENO) != 0;
    auto machine = bootMachine(imageDir, platform::ClockMode::RealTime, *traceAreas, imageOptionsOf(*parsed));
    if (!machine) {
        return 1;
    }
    if (boot) {
        // Switching on is part of starting, not a command the user typed: only its errors show.
        std::ostringstream discarded;
        handset::Console booting(*machine, discarded, std::cerr);
        const std::vector<handset::Word> words{handset::Word{"boot", false}};
        // Without --strict a failed boot does not end the run: its error has been shown, and the
        // user can go on at the console.
        if (booting.runWords(words, 0) != handset::LineStatus::Done && strict) {
            return 1;
        }
    }
    // Lines of standard input and of the web page take turns on this thread, in the order they
    // came; the page's lines print to the page. The queue outlives this function, as the reader
    // of standard input may still be waiting for a line when a strict run stops.
    auto queue = std::make_shared<handset::web::MachineQueue>();
    // Declared after the machine and the queue it refers to, so on an early return it is destroyed
    // before them.
    std::unique_ptr<handset::web::WebFrontEnd> front;
    int pageLineNumber = 0;
    if (serveWeb) {
        // Each page line gets a console of its own whose output and errors both go into one
        // string, which is the reply to the page. The line counter lies outside, so the numbers go
        // on from one line to the next. The machine and the counter are captured by reference and
        // must outlive the front end.
        auto runPageLine = [&](std::string_view line) {
            std::ostringstream text;
            handset::Console pageConsole(*machine, text, text);
            const bool ok = pageConsole.runLine(line, ++pageLineNumber) == handset::LineStatus::Done;
            return handset::web::LineResult{ok, text.str()};
        };
        // The page is started before the reader thread, so a failure here can return without a
        // thread to join.
        auto started = handset::web::WebFrontEnd::start(*machine, *queue, runPageLine, *webOptions);
        if (!started) {
            std::cerr << "error: " << started.error() << '\n';
            return 1;
        }
        front = std::move(*started);
        // Said to a person only: without a terminal `run` prints nothing beyond what its commands print.
        if (terminal || isatty(STDERR_FILENO) != 0) {
            std::cerr << "web page: http://" << webOptions->address << ':' << front->port() << "/\n"
                      << std::flush;
        }
    }
    handset::Console console(*machine, std::cout, std::cerr);
    console.setProgressStream(isatty(STDERR_FILENO) != 0 ? &std::cerr : nullptr);
    const handset::OnFailure onFailure = strict ? handset::OnFailure::Stop : handset::OnFailure::CarryOn;
    if (terminal) {
        printBanner(imageDir, boot);
    }
    // Captures only a shared pointer and a bool, both by value. Nothing in it refers to this
    // function's locals, which is what allows the thread to be detached at the end.
    std::thread reader([queue, terminal] {
        // Exists only on a terminal; piped input is read with plain getline, without a prompt or
        // history. It lives inside the thread, so the history is saved when the thread's function
        // ends.
        std::optional<handset::LineEditor> editor;
        if (terminal) {
            editor.emplace("handset> ", handset::defaultHistoryFile());
        }
        for (;;) {
            std::optional<std::string> line;
            if (editor) {
                line = editor->readLine();
            } else if (std::string read; std::getline(std::cin, read)) {
                line = std::move(read);
            }
            // Ends the loop both at the end of input and when the queue no longer takes lines.
            if (!line || !queue->pushLine(std::move(*line))) {
                break;
            }
        }
        // The queue serves the page as well, so the end of standard input closes it for both.
        queue->close();
    });
    // The console asks for a line through this callback, so the page is told of a possible change
    // once before each wait, including the first.
    const int status = console.runInteractive(
        [&] {
            // The line before has run: the page reads the device's state again.
            if (front) {
                front->stateMayHaveChanged();
            }
            return queue->nextLine();
        },
        onFailure);
    // Needed when the console stopped before the input ended, as in a strict run: the reader's
    // next pushLine is then refused and its loop ends.
    queue->close();
    // The page is shut down while the machine and the line counter that its callback uses still
    // exist.
    front.reset();
    // A std::thread must be joined or detached before it is destroyed, or the program is
    // terminated. Joining also waits for the line editor to save its history; after a failure the
    // reader may be blocked on input, and joining would hang.
    if (status == 0) {
        reader.join();
    } else {
        reader.detach(); // still waiting for a line that will not be run
    }
    return status;
}

// Does not use parseArguments, because the words after the subcommand belong to the console and
// may themselves begin with dashes. For that reason --image is recognised only as the first word.
int runRegistry(const std::vector<std::string_view>& arguments) {
    fs::path imageDir = defaultImageDir();
    std::size_t first = 0;
    if (!arguments.empty() && arguments[0] == "--image") {
        if (arguments.size() < 2) {
            return badArguments("reg", "--image needs a folder");
        }
        imageDir = arguments[1];
        first = 2;
    }
    const std::vector<std::string_view> known{"get", "set", "del", "list"};
    // Covers both a bare reg and one with nothing after --image DIR.
    if (first >= arguments.size()) {
        return badArguments("reg", "missing get, set, del or list");
    }
    if (std::find(known.begin(), known.end(), arguments[first]) == known.end()) {
        return badArguments("reg", "unknown reg command: " + std::string(arguments[first]) +
                                       " (get, set, del or list)");
    }
    // The shell has already split and unquoted the words; each argument is one word as it stands.
    std::vector<handset::Word> words{handset::Word{"reg", false}};
    // The console expects its own command word first: reg --image DIR get KEY becomes the words
    // reg, get, KEY, as `first` is 2. None is marked as quoted.
    for (std::size_t i = first; i < arguments.size(); ++i) {
        words.push_back(handset::Word{std::string(arguments[i]), false});
    }
    // The shell is not started: the reg command is run on the machine without a boot command
    // before it.
    auto machine = bootMachine(imageDir, platform::ClockMode::Virtual);
    if (!machine) {
        return 1;
    }
    handset::Console console(*machine, std::cout, std::cerr);
    return console.runWords(words, 1) == handset::LineStatus::Done ? 0 : 1;
}

// The seed is required, so that a run can be replayed, while the hours keep the default of
// MonkeyOptions. Both numbers are checked before any folder is made.
int runMonkey(const std::vector<std::string_view>& arguments) {
    constexpr std::array options{OptionSpec{"--seed", "a number"}, OptionSpec{"--hours", "a number"}};
    const auto parsed = parseArguments("monkey", arguments, options, {});
    if (!parsed) {
        return 2;
    }
    handset::MonkeyOptions monkey;
    const auto seed = parsed->values.find("--seed");
    if (seed == parsed->values.end()) {
        return badArguments("monkey", "missing --seed");
    }
    char* end = nullptr;
    monkey.seed = std::strtoull(seed->second.c_str(), &end, 10);
    // strtoull stops at the first character that is not part of the number, so anything left over,
    // as in 12x, is refused. Empty text leaves nothing over either, which is why it has a test of
    // its own.
    if (seed->second.empty() || *end != '\0') {
        return badArguments("monkey", "--seed takes a decimal number");
    }
    if (const auto hours = parsed->values.find("--hours"); hours != parsed->values.end()) {
        monkey.hours = std::strtod(hours->second.c_str(), &end);
        // Written as a negation so that "nan", which strtod accepts, is refused as well: NaN > 0
        // is false, but so is NaN <= 0.
        if (hours->second.empty() || *end != '\0' || !(monkey.hours > 0)) {
            return badArguments("monkey", "--hours takes a number above 0");
        }
    }
    // There is no --image here: each run starts on a fresh image, as the same seed could not
    // replay a run that began from a different state. The folder is declared before the machine
    // and so outlives it.
    std::optional<TemporaryFolder> temporary = TemporaryFolder::create();
    if (!temporary) {
        std::cerr << "error: cannot make a temporary image folder\n";
        return 1;
    }
    auto machine = bootMachine(temporary->path() / "image", platform::ClockMode::Virtual);
    if (!machine) {
        return 1;
    }
    return handset::runMonkey(*machine, monkey, std::cout);
}

// Boots the shell through a console, lets device time pass and writes the screen. Any step that
// fails ends the command before the file's name is printed, so a name on standard output means
// that the picture was written.
int runShot(const std::vector<std::string_view>& arguments) {
    constexpr std::array options{kImageOption, kTraceOption};
    constexpr std::array positional{std::string_view("FILE")};
    const auto parsed = parseArguments("shot", arguments, options, positional);
    const auto traceAreas = parsed ? traceAreasOf("shot", *parsed) : std::nullopt;
    if (!parsed || !traceAreas) {
        return 2;
    }
    const fs::path shotPath = parsed->positional[0];
    std::optional<TemporaryFolder> temporary;
    const std::optional<fs::path> imageDir = imageOrTemporary(*parsed, temporary);
    if (!imageDir) {
        return 1;
    }
    // Without image options the defaults apply; this command does not know --no-package.
    auto machine = bootMachine(*imageDir, platform::ClockMode::Virtual, *traceAreas);
    if (!machine) {
        return 1;
    }
    // What boot prints is not the shot's business; its errors still go to standard error.
    std::ostringstream discarded;
    handset::Console console(*machine, discarded, std::cerr);
    const std::vector<handset::Word> boot{handset::Word{"boot", false}};
    if (console.runWords(boot, 1) != handset::LineStatus::Done) {
        return 1;
    }
    constexpr std::uint64_t kSettleMs = 2000;
    // The clock is virtual, so these 2000 ms are device time and not a wait of two seconds for the
    // user.
    machine->runFor(kSettleMs);
    platform::Status written = handset::writeScreenshot(shotPath, *imageDir, machine->screenImage());
    if (!written) {
        std::cerr << "error: " << written.error() << '\n';
        return 1;
    }
    std::cout << shotPath.string() << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The views point into argv, which lasts as long as the program, so they can be passed on
    // without copying.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        std::cerr << "handset: missing a command\n";
        printUsage(std::cerr);
        return 2;
    }
    const std::string_view command = arguments[0];
    const std::vector<std::string_view> rest(arguments.begin() + 1, arguments.end());
    // This chain and kUsages are separate: a new command needs a branch here to run and a row
    // there to appear in the help and in the errors about its arguments.
    if (command == "script") {
        return runScript(rest);
    }
    if (command == "run") {
        return runInteractive(rest);
    }
    if (command == "reg") {
        return runRegistry(rest);
    }
    if (command == "shot") {
        return runShot(rest);
    }
    if (command == "monkey") {
        return runMonkey(rest);
    }
    if (command == "--version" || command == "version") {
        std::cout << "handset " << HANDSET_VERSION << '\n';
        return 0;
    }
    // Help that was asked for goes to standard output with status 0. The same list after a missing
    // or unknown command goes to standard error with status 2.
    if (command == "help" || command == "--help") {
        printUsage(std::cout);
        std::cout << "Console commands (for script and run; help COMMAND in the console shows one):\n";
        handset::printCommandHelp(std::cout);
        return 0;
    }
    std::cerr << "handset: unknown command: " << command << '\n';
    printUsage(std::cerr);
    return 2;
}
