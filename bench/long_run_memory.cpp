// The largest resident size of a long run against a short one: the resident program with the
// battery moving every status cycle, for one virtual hour and for 72 (or the hours given), each in
// a process of its own so that each figure is that run's peak. Every cycle changes a tray icon and
// adds a line to the event log; memory that grows with the lines kept shows as a difference.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "resident_run.h"

namespace {

struct Peak {
    long maxResidentKb;
    double hostSeconds;
};

void runCycles(std::uint64_t hours) {
    bench::ResidentRun run;
    const std::uint64_t cycles = hours * 3600 * 1000 / bench::kCycleMs;
    for (std::uint64_t cycle = 0; cycle < cycles; ++cycle) {
        run.moveBattery(cycle);
        run.machine().runFor(bench::kCycleMs);
    }
}

// Runs the hours in a child process; its peak resident size and host time.
Peak peakOf(std::uint64_t hours) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child == 0) {
        runCycles(hours);
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the run of %llu h failed\n", static_cast<unsigned long long>(hours));
        std::exit(1);
    }
    return {usage.ru_maxrss, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t hours = 72;
    if (argc > 1) {
        hours = std::max<std::uint64_t>(1, std::strtoull(argv[1], nullptr, 10));
    }
    // Nothing is booted in this process, so the children start alike.
    const Peak shortRun = peakOf(1);
    const Peak longRun = peakOf(hours);
    std::printf("1 virtual hour         %.1f MB peak resident (%.1f s host)\n",
                shortRun.maxResidentKb / 1024.0, shortRun.hostSeconds);
    std::printf("%-3llu virtual hours      %.1f MB peak resident (%.1f s host)\n",
                static_cast<unsigned long long>(hours), longRun.maxResidentKb / 1024.0, longRun.hostSeconds);
    std::printf("long / short           %.3f\n",
                static_cast<double>(longRun.maxResidentKb) / static_cast<double>(shortRun.maxResidentKb));
    return 0;
}
