// The handset program as a user meets it: `run` on a terminal and off one, the errors about its
// own arguments, `shot` without an image, and two handsets on one image.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/booted_machine.h"
#include "support/handset_program.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ProgramRun;
using testing_support::readAll;

class HandsetRunTest : public ::testing::Test {
  protected:
    /// Runs handset in the folder `cwd` (the scratch folder without one) with arguments already
    /// quoted for the shell and the given standard input.
    ProgramRun handset(const std::string& arguments, const std::string& input = "",
                       const fs::path& cwd = {}) {
        return testing_support::runHandset(arguments, m_folder, input, cwd);
    }

    std::string image() const { return "'" + (m_folder / "image").string() + "'"; }

    testing_support::TemporaryFolder m_scratch;
    fs::path m_folder = m_scratch.path();
};

TEST_F(HandsetRunTest, WithoutATerminalRunPrintsOnlyWhatItsCommandsPrint) {
    // It switched the handset on by itself: the shell runs, and nothing said so.
    ProgramRun run = handset("run --image " + image(), "expect running taskbar.exe\nwait 0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ok\nwaited 0 ms\n");
    EXPECT_EQ(run.err, "");

    run = handset("run --no-boot --image " + image(), "expect running taskbar.exe\nwait 0\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "waited 0 ms\n");
    EXPECT_EQ(run.err, "expect failed: 1: a running process of taskbar.exe, none has run\n");
}

TEST_F(HandsetRunTest, StrictRunStopsAtTheFirstFailedCommandWithStatusOne) {
    ProgramRun run = handset("run --strict --image " + image(), "wait 0\ntiem\nwait 1\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "waited 0 ms\n");
    EXPECT_EQ(run.err, "error: 2: unknown command: tiem (did you mean time?)\n");

    run = handset("run --strict --image " + image(), "wait 0\n");
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(HandsetRunTest, BadArgumentsSayWhatIsMissingOrExtra) {
    struct Case {
        std::string arguments;
        std::string first; // the first line of standard error
        std::string usage; // the command's form, on the next line
    };
    const std::vector<Case> cases{
        {"script", "handset script: missing FILE", "usage: handset script FILE"},
        {"script a.hs b.hs", "handset script: unexpected argument: b.hs", "usage: handset script FILE"},
        {"script a.hs --image", "handset script: --image needs a folder", "usage: handset script FILE"},
        {"run --imag x", "handset run: unknown option: --imag", "usage: handset run [--image DIR]"},
        {"run extra", "handset run: unexpected argument: extra", "usage: handset run [--image DIR]"},
        {"run --trace sound", "handset run: --trace takes a list of areas from ", "usage: handset run"},
        {"shot", "handset shot: missing FILE", "usage: handset shot FILE"},
        {"reg", "handset reg: missing get, set, del or list", "usage: handset reg [--image DIR]"},
        {"reg fetch x", "handset reg: unknown reg command: fetch (get, set, del or list)",
         "usage: handset reg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = handset(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        std::istringstream lines(run.err);
        std::string first;
        std::string usage;
        std::getline(lines, first);
        std::getline(lines, usage);
        EXPECT_EQ(first.rfind(c.first, 0), 0u) << run.err;
        EXPECT_EQ(usage.rfind(c.usage, 0), 0u) << run.err;
    }
    EXPECT_FALSE(fs::exists(m_folder / "image"));
}

TEST_F(HandsetRunTest, VersionPrintsTheVersion) {
    const ProgramRun run = handset("--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("handset ")) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);
}

TEST_F(HandsetRunTest, ShotWithoutAnImageLeavesNoImageBehind) {
    const fs::path cwd = m_folder / "work";
    fs::create_directories(cwd);
    const ProgramRun run = handset("shot screen.png", "", cwd);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "screen.png\n");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(cwd)) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"screen.png"});
}

TEST_F(HandsetRunTest, AnEmptyScriptRunsToItsEnd) {
    std::ofstream(m_folder / "empty.hs").flush();
    const ProgramRun run = handset("script empty.hs");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST_F(HandsetRunTest, ASecondHandsetOnAnImageInUseStopsWithAClearError) {
    testing_support::BootedMachine first;
    std::ofstream(m_folder / "time.hs") << "time\n";
    const ProgramRun run = handset("script time.hs --image '" + first.image().string() + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("error: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("is in use by another handset\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("The image " + first.image().string() + " is locked while a handset runs on it"),
              std::string::npos)
        << run.err;
}

/// A handset run on a pseudo-terminal, as a user at a terminal has it.
class TerminalRun {
  public:
    TerminalRun(const fs::path& image, const fs::path& history) {
        m_pid = forkpty(&m_terminal, nullptr, nullptr, nullptr);
        if (m_pid == 0) {
            setenv("HANDSET_HISTORY", history.c_str(), 1);
            setenv("TERM", "dumb", 1);
            execl(HANDSET_BINARY, HANDSET_BINARY, "run", "--image", image.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~TerminalRun() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_terminal >= 0) {
            close(m_terminal);
        }
    }

    void type(const std::string& keys) {
        m_typedAt = m_shown.size();
        ASSERT_EQ(write(m_terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    /// Reads until the editor shows its prompt for the line after the one typed last, so that it
    /// has its terminal in hand again: a key typed before that meets the terminal's own line
    /// handling, which turns an end of input into a plain character. The prompt may come before
    /// or after what the line printed.
    bool waitForNextPrompt() {
        return readUntil([&] {
            const std::size_t lineEnd = m_shown.find("\r\n", m_typedAt);
            return lineEnd != std::string::npos && m_shown.find("handset> ", lineEnd) != std::string::npos;
        });
    }

    /// Reads what the terminal shows until the text has appeared after what was read before;
    /// false after 60 s of host time without it.
    bool waitFor(const std::string& text) {
        if (!readUntil([&] { return m_shown.find(text, m_looked) != std::string::npos; })) {
            return false;
        }
        m_looked = m_shown.find(text, m_looked) + text.size();
        return true;
    }

    /// The exit status once the program has ended; -1 when it has not within 60 s of host time.
    int wait() {
        int status = 0;
        // Drain the terminal so the program is never blocked writing to it; once the program has
        // closed the terminal, reading it fails and only the wait goes on.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                return -1;
            }
            if (!readUntil([] { return false; }, std::chrono::milliseconds(100))) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& shown() const { return m_shown; }

  private:
    /// Reads what the terminal shows until seen() is true; false when the terminal fails or after
    /// the bound (60 s of host time) without it.
    template <typename Seen>
    bool readUntil(Seen seen, std::chrono::milliseconds bound = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!seen()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            pollfd ready{m_terminal, POLLIN, 0};
            if (poll(&ready, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t got = read(m_terminal, buffer, sizeof buffer);
                if (got <= 0) {
                    return false;
                }
                m_shown.append(buffer, static_cast<std::size_t>(got));
            }
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_terminal = -1;
    std::string m_shown;
    std::size_t m_looked = 0;
    std::size_t m_typedAt = 0;
};

TEST_F(HandsetRunTest, OnATerminalRunGreetsPromptsAndRecallsHistory) {
    const fs::path history = m_folder / "history";
    {
        TerminalRun terminal(m_folder / "image", history);
        ASSERT_TRUE(terminal.waitFor("handset> ")) << terminal.shown();
        const std::string banner = terminal.shown();
        EXPECT_NE(banner.find("image " + (m_folder / "image").string()), std::string::npos) << banner;
        EXPECT_NE(banner.find("real time"), std::string::npos) << banner;
        EXPECT_NE(banner.find("Switched on"), std::string::npos) << banner;
        EXPECT_NE(banner.find("Type help"), std::string::npos) << banner;

        terminal.type("help wait\r");
        ASSERT_TRUE(terminal.waitFor("example: wait 11000")) << terminal.shown();
        terminal.type("tiem\r");
        ASSERT_TRUE(terminal.waitFor("(did you mean time?)")) << terminal.shown();
        // The up arrow brings the last line back; enter runs it again.
        terminal.type("\x1b[A\r");
        ASSERT_TRUE(terminal.waitFor("(did you mean time?)")) << terminal.shown();
        ASSERT_TRUE(terminal.waitForNextPrompt()) << terminal.shown();
        terminal.type("\x04");
        EXPECT_EQ(terminal.wait(), 0) << terminal.shown();
    }
    const std::string kept = readAll(history);
    // The history file keeps a space as \040.
    EXPECT_NE(kept.find("help\\040wait"), std::string::npos) << kept;
    EXPECT_NE(kept.find("tiem"), std::string::npos) << kept;
}

} // namespace
