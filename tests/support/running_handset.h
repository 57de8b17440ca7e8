// A `handset run` child process driven through its standard input and output, for tests that
// kill it with SIGKILL and boot its image again.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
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
        m_output = fdopen(fromChild[0], "r");
    }
    ~RunningHandset() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_input);
        fclose(m_output);
    }

    void send(const std::string& line) {
        std::string text = line + "\n";
        ASSERT_EQ(write(m_input, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    /// Reads output lines until one contains the text; false at the end of the output.
    bool waitFor(const std::string& text) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, m_output)) {
            if (std::string(buffer).find(text) != std::string::npos) {
                return true;
            }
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
    FILE* m_output = nullptr;
};

} // namespace testing_support
