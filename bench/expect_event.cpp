// Host time of one `expect event` check per status cycle, in the first virtual hour of a run and in
// its last (the 16th unless given): with the battery moving every cycle, each cycle adds a tray line
// to the event log and the check finds it. A check that copied or searched the whole log would
// cost more every hour; the figures should match.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "handset/console.h"
#include "resident_run.h"

namespace {

constexpr std::uint64_t kCyclesPerHour = 3600 * 1000 / bench::kCycleMs;

struct Figures {
    double meanUs;
    double medianUs;
};

Figures figuresOf(std::vector<double> microseconds) {
    double sum = 0;
    for (double us : microseconds) {
        sum += us;
    }
    std::sort(microseconds.begin(), microseconds.end());
    return {sum / static_cast<double>(microseconds.size()), microseconds[microseconds.size() / 2]};
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t hours = 16;
    if (argc > 1) {
        hours = std::max<std::uint64_t>(2, std::strtoull(argv[1], nullptr, 10));
    }
    bench::ResidentRun run;
    // What the console prints is not the figure; it goes nowhere.
    std::ostream discard(nullptr);
    handset::Console console(run.machine(), discard, discard);

    std::vector<double> firstHour;
    std::vector<double> lastHour;
    const std::uint64_t cycles = hours * kCyclesPerHour;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t cycle = 0; cycle < cycles; ++cycle) {
        run.moveBattery(cycle);
        console.runLine("wait 2000", 1);
        const auto before = std::chrono::steady_clock::now();
        const handset::LineStatus status = console.runLine("expect event \"tray modify __NORVPLUS__\"", 2);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count();
        if (status != handset::LineStatus::Done) {
            std::fprintf(stderr, "cycle %llu: the tray line did not come\n",
                         static_cast<unsigned long long>(cycle));
            return 1;
        }
        if (cycle < kCyclesPerHour) {
            firstHour.push_back(us);
        } else if (cycle >= cycles - kCyclesPerHour) {
            lastHour.push_back(us);
        }
    }
    const double hostSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t logged = run.machine().events().added();
    const Figures first = figuresOf(firstHour);
    const Figures last = figuresOf(lastHour);
    std::printf("virtual time           %llu h, one check per %llu ms cycle\n",
                static_cast<unsigned long long>(hours), static_cast<unsigned long long>(bench::kCycleMs));
    std::printf("event lines logged     %zu\n", logged);
    std::printf("check in hour 1        %.2f us mean, %.2f us median\n", first.meanUs, first.medianUs);
    std::printf("check in hour %-3llu      %.2f us mean, %.2f us median\n",
                static_cast<unsigned long long>(hours), last.meanUs, last.medianUs);
    std::printf("last hour / first      %.2f (mean), %.2f (median)\n", last.meanUs / first.meanUs,
                last.medianUs / first.medianUs);
    std::printf("host time              %.1f s\n", hostSeconds);
    return 0;
}
