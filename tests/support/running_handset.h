// A `handset run` child process driven through its standard input and output, for tests that
// kill it with SIGKILL and boot its image again.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

class RunningHandset {
  public:
    /// `handset run --image IMAGE` with the extra options (each a word of its own).
    explicit RunningHandset(const std::string& image, std::vector<std::string> options = {}) {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
            throw std::runtime_error("pipe");
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            std::vector<std::string> words{HANDSET_BINARY, "run", "--image", image};
            words.insert(words.end(), options.begin(), options.end());
            std::vector<char*> argv;
            for (std::string& word : words) {
                argv.push_back(word.data());
            }
            argv.push_back(nullptr);
            execv(HANDSET_BINARY, argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_input = toChild[1];
        m_output = fromChild[0];
    }
    ~RunningHandset() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_input);
        close(m_output);
    }

    void send(const std::string& line) {
        std::string text = line + "\n";
        ASSERT_EQ(write(m_input, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    /// Reads output lines until one contains the text; false at the end of the output or when
    /// none has come within the time (a handset that went astray fails the test, never hangs it).
    bool waitFor(const std::string& text, int timeoutMs = 60000) {
        for (;;) {
            for (std::size_t end = m_pending.find('\n'); end != std::string::npos;
                 end = m_pending.find('\n')) {
                m_lastLine = m_pending.substr(0, end);
                m_pending.erase(0, end + 1);
                if (m_lastLine.find(text) != std::string::npos) {
                    return true;
                }
            }
            pollfd ready{m_output, POLLIN, 0};
            char buffer[4096];
            ssize_t got = poll(&ready, 1, timeoutMs) == 1 ? read(m_output, buffer, sizeof buffer) : 0;
            if (got <= 0) {
                return false;
            }
            m_pending.append(buffer, static_cast<std::size_t>(got));
        }
    }

    /// Sends the command (one line or several) every half second of device time until its output
    /// has a line with the text (for what the handset does in its own time, such as a window
    /// opening); false when it has not after the tries. `between` runs before each new try.
    bool pollFor(const std::string& command, const std::string& text, int tries = 40,
                 const std::string& between = {}) {
        for (int attempt = 0; attempt < tries; ++attempt) {
            send(command);
            // The clock's line ends the command's output.
            send("time");
            bool seen = false;
            for (;;) {
                if (!waitFor("", 60000)) {
                    return false;
                }
                if (m_lastLine.find(text) != std::string::npos) {
                    seen = true;
                }
                if (m_lastLine.size() > 4 && m_lastLine.compare(0, 2, "20") == 0 && m_lastLine[4] == '-') {
                    break;
                }
            }
            if (seen) {
                return true;
            }
            if (!between.empty()) {
                send(between);
            }
            send("wait 500");
        }
        return false;
    }

    void killHard() {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        EXPECT_TRUE(WIFSIGNALED(status));
    }

  private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_pending;  // output read but not yet looked at
    std::string m_lastLine; // the line waitFor looked at last
};

} // namespace testing_support
