// The kill test: SIGKILLs a busy `handset run` at random moments, and some while it is making a
// fresh image, then checks what a kill may and may not cost.
//
//   kill_harness HANDSET [--kills N] [--seed S] [--folder DIR]
//
// A busy run has the resident program running and the console writing values one after another
// (`reg set`, each acknowledged by its output line). After each kill:
// - the store passes SQLite's integrity check (a damaged store counts as damaged),
// - the image boots (`handset reg ... list` succeeds; a boot refusal counts as damaged),
// - every value whose `reg set` had printed before the kill is there (one missing is a lost write:
//   the console commits and syncs before it prints, so nothing acknowledged may go).
// A kill during image creation must leave either no image or a whole one (its factory registry
// values and programs present); a half-made one counts as damaged.
//
// Prints the figures (kills, damaged stores, lost writes) and the seed; exits 1 when anything
// was damaged or lost. The same seed kills at the same offsets (host timing still varies).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string handset;
    int kills = 10;
    std::uint64_t seed = 0;
    fs::path folder;
};

struct Figures {
    int kills = 0;
    int creationKills = 0;
    int damaged = 0;
    int lost = 0;
    int acknowledged = 0;
    int imagesAbsentAfterKill = 0;
};

/// A `handset run` child with its standard input and output as pipes; killed at the end.
class Child {
  public:
    Child(const std::string& handset, const fs::path& image) {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
            std::perror("pipe");
            std::exit(2);
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            close(toChild[1]);
            close(fromChild[0]);
            execl(handset.c_str(), handset.c_str(), "run", "--image", image.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_input = toChild[1];
        m_output = fromChild[0];
        fcntl(m_input, F_SETFL, O_NONBLOCK);
        fcntl(m_output, F_SETFL, O_NONBLOCK);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        killHard();
        close(m_input);
        close(m_output);
    }

    void killHard() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    /// Feeds pending input and reads output lines until the deadline; each complete line goes to
    /// onLine. Returns false when the child ended on its own.
    template <typename OnLine>
    bool runUntil(Clock::time_point deadline, std::string& pending, OnLine onLine) {
        while (Clock::now() < deadline) {
            pollfd fds[2] = {{m_output, POLLIN, 0},
                             {m_input, static_cast<short>(pending.empty() ? 0 : POLLOUT), 0}};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (poll(fds, 2, static_cast<int>(std::max<long>(1, left.count()))) < 0) {
                return false;
            }
            if (fds[1].revents & POLLOUT) {
                const ssize_t written = write(m_input, pending.data(), pending.size());
                if (written > 0) {
                    pending.erase(0, static_cast<std::size_t>(written));
                }
            }
            if (fds[0].revents & (POLLIN | POLLHUP)) {
                char buffer[4096];
                const ssize_t got = read(m_output, buffer, sizeof buffer);
                if (got <= 0) {
                    return false;
                }
                m_partial.append(buffer, static_cast<std::size_t>(got));
                for (auto end = m_partial.find('\n'); end != std::string::npos; end = m_partial.find('\n')) {
                    onLine(m_partial.substr(0, end));
                    m_partial.erase(0, end + 1);
                }
            }
        }
        return true;
    }

  private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_partial;
};

/// Runs a command and returns its standard output and error; status receives its exit status.
std::string capture(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        out += buffer;
    }
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

std::string quotedForShell(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

/// SQLite's own check of the file, read-only (the journal beside it is read, not replayed).
bool storeIsSound(const fs::path& store) {
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(store.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(database);
        return false;
    }
    bool sound = false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sound = text && std::string_view(text) == "ok";
    }
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return sound;
}

constexpr const char* kKey = "HKCU\\Software\\KillTest";

/// The numbers of the values K<n> the image holds under key, or nothing (with the reason) when
/// the image does not boot.
std::optional<std::set<int>> valuesIn(const Options& options, const fs::path& image, const std::string& key,
                                      std::string& why) {
    int status = 0;
    const std::string listing = capture(quotedForShell(options.handset) + " reg --image " +
                                            quotedForShell(image.string()) + " list " + quotedForShell(key),
                                        status);
    if (status != 0) {
        why = "the image does not boot (status " + std::to_string(status) + "): " + listing;
        return std::nullopt;
    }
    std::set<int> found;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 1 && line[0] == 'K') {
            found.insert(std::atoi(line.c_str() + 1));
        }
    }
    return found;
}

/// A busy run killed after delayMs: the resident program runs and values are written one by one,
/// under a key of the run's own so that checking them stays quick as the image fills.
void busyKill(const Options& options, const fs::path& image, int run, int delayMs, int& nextValue,
              std::set<int>& acknowledged, Figures& figures) {
    const std::string key = std::string(kKey) + "\\R" + std::to_string(run);
    Child child(options.handset, image);
    std::string input = "launch \"\\Windows\\norvplus.exe\"\n";
    for (int i = 0; i < 4000; ++i) {
        input += "reg set " + key + " K" + std::to_string(nextValue + i) + " dword " +
                 std::to_string(nextValue + i) + "\n";
        if (i % 8 == 7) {
            input += "wait 20\n";
        }
    }
    child.runUntil(Clock::now() + std::chrono::milliseconds(delayMs), input, [&](const std::string& line) {
        if (line.rfind("set K", 0) == 0) {
            acknowledged.insert(std::atoi(line.c_str() + 5));
            ++figures.acknowledged;
        }
    });
    child.killHard();
    nextValue += 4000;
    ++figures.kills;

    const fs::path store = image / "registry.db";
    std::string why = "the store fails SQLite's integrity check";
    auto values = storeIsSound(store) ? valuesIn(options, image, key, why) : std::nullopt;
    if (!values) {
        ++figures.damaged;
        std::cerr << "damaged store after a kill at " << delayMs << " ms: " << store << ": " << why << '\n';
        return;
    }
    for (int n : acknowledged) {
        if (!values->contains(n)) {
            ++figures.lost;
            std::cerr << "lost write K" << n << " after a kill at " << delayMs << " ms\n";
        }
    }
    acknowledged.clear();
}

/// A run killed after delayMs while it makes a fresh image at image.
void creationKill(const Options& options, const fs::path& image, int delayMs, Figures& figures) {
    {
        Child child(options.handset, image);
        std::string input;
        child.runUntil(Clock::now() + std::chrono::milliseconds(delayMs), input, [](const std::string&) {});
    }
    ++figures.kills;
    ++figures.creationKills;
    std::error_code error;
    if (!fs::exists(image, error)) {
        ++figures.imagesAbsentAfterKill;
        return;
    }
    int status = 0;
    const std::string alarm =
        capture(quotedForShell(options.handset) + " reg --image " + quotedForShell(image.string()) +
                    " get 'HKLM\\Software\\Microsoft\\Clock\\2' AlarmFlags",
                status);
    const bool whole = storeIsSound(image / "registry.db") && status == 0 &&
                       alarm.rfind("REG_DWORD", 0) == 0 &&
                       fs::exists(image / "files" / "Windows" / "norvplus.exe", error);
    if (!whole) {
        ++figures.damaged;
        std::cerr << "half-made image after a kill at " << delayMs << " ms: " << image << '\n';
    }
    fs::remove_all(image, error);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    options.seed = static_cast<std::uint64_t>(std::random_device{}());
    if (argc < 2) {
        std::cerr << "usage: kill_harness HANDSET [--kills N] [--seed S] [--folder DIR]\n";
        std::exit(2);
    }
    options.handset = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--kills") {
            options.kills = std::atoi(argv[i + 1]);
        } else if (name == "--seed") {
            options.seed = std::strtoull(argv[i + 1], nullptr, 10);
        } else if (name == "--folder") {
            options.folder = argv[i + 1];
        } else {
            std::cerr << "kill_harness: unknown option " << name << '\n';
            std::exit(2);
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    // A killed child's input pipe is closed; writing to it must fail, not end the harness.
    signal(SIGPIPE, SIG_IGN);
    Options options = parseOptions(argc, argv);
    bool ownFolder = false;
    if (options.folder.empty()) {
        std::string pattern = (fs::temp_directory_path() / "kill-harness-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 2;
        }
        options.folder = pattern;
        ownFolder = true;
    }
    std::cout << "kill test: seed " << options.seed << ", " << options.kills << " kills" << std::endl;
    std::mt19937_64 random(options.seed);
    Figures figures;
    // The busy image is made before the first kill: a busy kill must find a whole image to damage,
    // and one landing before a fresh image is in place is what the creation kills measure.
    const fs::path busyImage = options.folder / "busy";
    int madeStatus = 0;
    capture(quotedForShell(options.handset) + " reg --image " + quotedForShell(busyImage.string()) +
                " list HKCU",
            madeStatus);
    if (madeStatus != 0 || !fs::exists(busyImage / "registry.db")) {
        std::cerr << "kill_harness: could not make the image " << busyImage << '\n';
        return 2;
    }
    std::set<int> acknowledged;
    int nextValue = 0;
    for (int i = 0; i < options.kills; ++i) {
        // One kill in four lands while an image is being made (it takes a few hundred ms).
        if (random() % 4 == 0) {
            creationKill(options, options.folder / ("created" + std::to_string(i)),
                         static_cast<int>(random() % 600), figures);
        } else {
            busyKill(options, busyImage, i, 300 + static_cast<int>(random() % 1500), nextValue, acknowledged,
                     figures);
        }
    }
    std::cout << "kills " << figures.kills << " (" << figures.creationKills << " during image creation, "
              << figures.imagesAbsentAfterKill << " of them before the image was in place), damaged stores "
              << figures.damaged << ", lost writes " << figures.lost << " of " << figures.acknowledged
              << " acknowledged" << std::endl;
    if (ownFolder) {
        std::error_code ignored;
        fs::remove_all(options.folder, ignored);
    }
    if (figures.damaged > 0 || figures.lost > 0) {
        std::cout << "kill test failed; replay with --seed " << options.seed << std::endl;
        return 1;
    }
    return 0;
}
