// The temporary images of `handset script` and `handset shot`: removed at the end of a run, and
// what a killed run left behind removed by the next one, never another live run's folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/handset_program.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

/// A process id that belonged to a process that has ended.
pid_t endedProcessId() {
    pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

TEST(TemporaryImage, ARunRemovesWhatKilledRunsLeftButNeverALiveRunsFolder) {
    testing_support::TemporaryFolder temporary;
    testing_support::TemporaryFolder scratch;
    fs::path leftover = temporary.path() / ("handset-" + std::to_string(endedProcessId()) + "-Ab12Cd");
    fs::path live = temporary.path() / ("handset-" + std::to_string(::getpid()) + "-Ef34Gh");
    fs::path unrelated = temporary.path() / "handset-notes";
    for (const fs::path& folder : {leftover, live, unrelated}) {
        fs::create_directories(folder / "files" / "Windows");
        std::ofstream(folder / "registry.db") << "x";
    }
    std::ofstream(scratch.path() / "empty.hs") << "time\n";

    const char* before = std::getenv("TMPDIR");
    std::string saved = before ? before : "";
    ::setenv("TMPDIR", temporary.path().c_str(), 1);
    testing_support::ProgramRun run = testing_support::runHandset(
        "script '" + (scratch.path() / "empty.hs").string() + "'", scratch.path());
    if (before) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(leftover)) << "the killed run's image is still there";
    EXPECT_TRUE(fs::exists(live / "registry.db"));
    EXPECT_TRUE(fs::exists(unrelated / "registry.db"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temporary.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u) << "the run's own temporary image is removed at its end";
}

} // namespace
