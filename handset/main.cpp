// The handset command: runs a simulated handset from a script or from standard input, and reads
// or edits an image's registry.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include "device/image.h"
#include "handset/command_table.h"
#include "handset/console.h"
#include "handset/png_writer.h"
#include "platform/host/event_log.h"
#include "platform/host/machine.h"

namespace {

namespace fs = std::filesystem;

/// A folder made for one run and removed with everything in it at the end.
class TemporaryFolder {
  public:
    static std::optional<TemporaryFolder> create() {
        std::string pattern = (fs::temp_directory_path() / "handset-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return std::nullopt;
        }
        return TemporaryFolder(pattern);
    }
    TemporaryFolder(TemporaryFolder&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
    TemporaryFolder& operator=(TemporaryFolder&&) = delete;
    ~TemporaryFolder() {
        if (!m_path.empty()) {
            std::error_code ignored;
            fs::remove_all(m_path, ignored);
        }
    }
    const fs::path& path() const { return m_path; }

  private:
    explicit TemporaryFolder(fs::path path) : m_path(std::move(path)) {}
    fs::path m_path;
};

void printUsage(std::ostream& out) {
    out << "usage: handset COMMAND ...\n"
           "  script FILE [--image DIR] [--trace AREAS]\n"
           "                              run a console script in virtual time (a fresh temporary image\n"
           "                              without --image)\n"
           "  run [--image DIR] [--trace AREAS]\n"
           "                              boot in real time and read console commands from standard input\n"
           "  shot FILE [--image DIR] [--trace AREAS]\n"
           "                              boot, run boot, let the handset settle for 2 s of device time and\n"
           "                              write the screen as a PNG file\n"
           "  reg [--image DIR] get|set|del|list ...\n"
           "                              the reg commands on an image, without running its programs\n"
           "  help                        this list, then the console commands\n"
           "The image folder of run and reg is $HANDSET_IMAGE, else ./image; a missing folder gets a fresh\n"
           "default image.\n";
}

fs::path defaultImageDir() {
    const char* fromEnvironment = std::getenv("HANDSET_IMAGE");
    return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fs::path(fromEnvironment)
                                                                  : fs::path("image");
}

/// Takes `--trace AREAS` out of the arguments. Nothing, after printing the usage, when the list
/// names an area that does not exist; 0 (no tracing) when the option is absent.
std::optional<std::uint32_t> takeTraceOption(std::vector<std::string_view>& arguments) {
    std::uint32_t areas = 0;
    for (auto at = arguments.begin(); at != arguments.end();) {
        if (*at != "--trace") {
            ++at;
            continue;
        }
        auto list = at + 1 == arguments.end() ? std::nullopt : platform::parseTraceAreas(*(at + 1));
        if (!list) {
            std::cerr << "error: --trace takes a list of areas from " << platform::traceAreaNames() << '\n';
            return std::nullopt;
        }
        areas |= *list;
        at = arguments.erase(at, at + 2);
    }
    return areas;
}

std::unique_ptr<platform::Machine> bootMachine(const fs::path& imageDir, platform::ClockMode clock,
                                               std::uint32_t traceAreas = 0) {
    auto prepared = device::prepareImage(imageDir);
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
        return nullptr;
    }
    device::registerBuiltins(**machine);
    if (traceAreas != 0) {
        // Trace lines go to standard error as they happen, in the form `events` shows them.
        platform::Machine& booted = **machine;
        booted.execute([&] {
            booted.events().setTrace(traceAreas, [](const platform::EventLog::Entry& entry) {
                std::cerr << ('[' + std::to_string(entry.timeMs) + "] " + entry.text + '\n') << std::flush;
            });
        });
    }
    return std::move(*machine);
}

/// The arguments of a command that works on one file: [--image DIR] FILE, in either order.
struct FileArguments {
    fs::path file;
    std::optional<fs::path> imageDir;
};

/// Nothing, after printing the usage, when the arguments are not of that form.
std::optional<FileArguments> parseFileArguments(const std::vector<std::string_view>& arguments) {
    std::optional<fs::path> file;
    std::optional<fs::path> imageDir;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--image" && i + 1 < arguments.size()) {
            imageDir = arguments[++i];
        } else if (!file && !arguments[i].starts_with("--")) {
            file = arguments[i];
        } else {
            printUsage(std::cerr);
            return std::nullopt;
        }
    }
    if (!file) {
        printUsage(std::cerr);
        return std::nullopt;
    }
    return FileArguments{std::move(*file), std::move(imageDir)};
}

int runScript(const std::vector<std::string_view>& arguments, std::uint32_t traceAreas) {
    std::optional<FileArguments> parsed = parseFileArguments(arguments);
    if (!parsed) {
        return 2;
    }
    const fs::path& scriptPath = parsed->file;
    std::optional<fs::path> imageDir = parsed->imageDir;
    // The whole script is read before the handset boots, so an unreadable one changes no image.
    std::ifstream file(scriptPath);
    std::stringstream script;
    if (!file || !(script << file.rdbuf())) {
        std::cerr << "error: " << scriptPath.string() << ": cannot read the script\n";
        return 1;
    }
    // Without --image the run gets a fresh image in a folder of its own, removed at the end.
    const std::optional<TemporaryFolder> temporary = imageDir ? std::nullopt : TemporaryFolder::create();
    if (!imageDir) {
        if (!temporary) {
            std::cerr << "error: cannot make a temporary image folder\n";
            return 1;
        }
        imageDir = temporary->path() / "image";
    }
    auto machine = bootMachine(*imageDir, platform::ClockMode::Virtual, traceAreas);
    if (!machine) {
        return 1;
    }
    handset::Console console(*machine, std::cout, std::cerr);
    return console.runScript(script);
}

int runInteractive(const std::vector<std::string_view>& arguments, std::uint32_t traceAreas) {
    fs::path imageDir = defaultImageDir();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--image" && i + 1 < arguments.size()) {
            imageDir = arguments[++i];
        } else {
            printUsage(std::cerr);
            return 2;
        }
    }
    // FIXME: the screen and the device controls of the front end; the console reads stdin only.
    auto machine = bootMachine(imageDir, platform::ClockMode::RealTime, traceAreas);
    if (!machine) {
        return 1;
    }
    handset::Console console(*machine, std::cout, std::cerr);
    console.runInteractive(std::cin);
    return 0;
}

int runRegistry(const std::vector<std::string_view>& arguments) {
    fs::path imageDir = defaultImageDir();
    std::size_t first = 0;
    if (arguments.size() >= 2 && arguments[0] == "--image") {
        imageDir = arguments[1];
        first = 2;
    }
    const std::vector<std::string_view> known{"get", "set", "del", "list"};
    if (first >= arguments.size() || std::find(known.begin(), known.end(), arguments[first]) == known.end()) {
        printUsage(std::cerr);
        return 2;
    }
    // The shell has already split and unquoted the words; each argument is one word as it stands.
    std::vector<handset::Word> words{handset::Word{"reg", false}};
    for (std::size_t i = first; i < arguments.size(); ++i) {
        words.push_back(handset::Word{std::string(arguments[i]), false});
    }
    auto machine = bootMachine(imageDir, platform::ClockMode::Virtual);
    if (!machine) {
        return 1;
    }
    handset::Console console(*machine, std::cout, std::cerr);
    return console.runWords(words, 1) == handset::LineStatus::Done ? 0 : 1;
}

int runShot(const std::vector<std::string_view>& arguments, std::uint32_t traceAreas) {
    std::optional<FileArguments> parsed = parseFileArguments(arguments);
    if (!parsed) {
        return 2;
    }
    const fs::path& shotPath = parsed->file;
    const fs::path imageDir = parsed->imageDir.value_or(defaultImageDir());
    auto machine = bootMachine(imageDir, platform::ClockMode::Virtual, traceAreas);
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
    machine->runFor(kSettleMs);
    platform::Status written = handset::writePng(shotPath, machine->screenImage());
    if (!written) {
        std::cerr << "error: " << written.error() << '\n';
        return 1;
    }
    std::cout << shotPath.string() << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        printUsage(std::cerr);
        return 2;
    }
    const std::string_view command = arguments[0];
    std::vector<std::string_view> rest(arguments.begin() + 1, arguments.end());
    std::optional<std::uint32_t> traceAreas = 0;
    if (command == "script" || command == "run" || command == "shot") {
        traceAreas = takeTraceOption(rest);
        if (!traceAreas) {
            return 2;
        }
    }
    if (command == "script") {
        return runScript(rest, *traceAreas);
    }
    if (command == "run") {
        return runInteractive(rest, *traceAreas);
    }
    if (command == "reg") {
        return runRegistry(rest);
    }
    if (command == "shot") {
        return runShot(rest, *traceAreas);
    }
    if (command == "help" || command == "--help") {
        printUsage(std::cout);
        std::cout << "Console commands (for script and run):\n";
        handset::printCommandHelp(std::cout);
        return 0;
    }
    std::cerr << "handset: unknown command: " << command << '\n';
    printUsage(std::cerr);
    return 2;
}
