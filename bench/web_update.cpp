// The web page's costs: the time from a change of the screen's pixels to the screen update arriving
// at an open page (which bounds the time it takes to leave the server), and the CPU time of an
// idle real-time handset (shell and resident program running, the page's server listening) over a
// span of wall time, with no page open and then with one page open.
// Usage: web_update_bench [IDLE_SECONDS]   (60 when absent)
#include <httplib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "handset/console.h"
#include "handset/web/front_end.h"
#include "platform/gdi.h"
#include "support/booted_machine.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double idleCpu(int seconds) {
    const double before = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return cpuSeconds() - before;
}

} // namespace

int main(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    testing_support::TemporaryFolder folder;
    platform::MachineConfig config;
    config.clock = platform::ClockMode::RealTime;
    auto booted = testing_support::bootFreshImage(folder.path() / "image", config);
    if (!booted) {
        std::cerr << "error: " << booted.error() << '\n';
        return 1;
    }
    platform::Machine& machine = *booted.value();
    handset::web::MachineQueue queue;
    int lineNumber = 0;
    auto runLine = [&](std::string_view line) {
        std::ostringstream text;
        handset::Console console(machine, text, text);
        const bool ok = console.runLine(line, ++lineNumber) == handset::LineStatus::Done;
        return handset::web::LineResult{ok, text.str()};
    };
    auto started = handset::web::WebFrontEnd::start(machine, queue, runLine, {});
    if (!started) {
        std::cerr << "error: " << started.error() << '\n';
        return 1;
    }
    std::unique_ptr<handset::web::WebFrontEnd> front = std::move(*started);
    std::thread owner([&] { queue.run(); });
    httplib::Client commands("127.0.0.1", front->port());
    (void)commands.Post("/command", "boot", "text/plain");
    (void)commands.Post("/command", "launch \"\\Windows\\norvplus.exe\"", "text/plain");
    std::this_thread::sleep_for(std::chrono::seconds(12)); // past the resident program's start-up

    const double cpuNoPage = idleCpu(idleSeconds);

    // One page open: count the screen updates as they arrive.
    std::mutex mutex;
    std::condition_variable arrived;
    std::size_t screens = 0;
    std::atomic<bool> stop = false;
    std::thread page([&] {
        httplib::Client client("127.0.0.1", front->port());
        client.set_read_timeout(std::chrono::seconds(idleSeconds + 30));
        std::string carry;
        (void)client.Get("/updates", [&](const char* data, std::size_t length) {
            carry.append(data, length);
            std::size_t found = 0;
            for (std::size_t at = carry.find("event: screen"); at != std::string::npos;
                 at = carry.find("event: screen", at + 1)) {
                ++found;
            }
            carry = carry.size() > 32 ? carry.substr(carry.size() - 32) : carry;
            {
                std::lock_guard lock(mutex);
                screens += found;
            }
            arrived.notify_all();
            return !stop.load();
        });
    });
    auto waitForScreens = [&](std::size_t wanted) {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, std::chrono::seconds(5), [&] { return screens >= wanted; });
        return screens;
    };
    std::size_t seen = waitForScreens(1);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double cpuWithPage = idleCpu(idleSeconds);
    {
        std::lock_guard lock(mutex);
        seen = screens;
    }

    // Changes of the framebuffer, each timed until its update arrives at the page.
    std::vector<double> latenciesMs;
    for (int i = 0; i < 50; ++i) {
        const auto changed = Clock::now();
        machine.execute([&] {
            HDC dc = GetDC(nullptr);
            HBRUSH brush = CreateSolidBrush(i % 2 == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255));
            RECT rect{100, 100, 140, 140};
            FillRect(dc, &rect, brush);
            DeleteObject(brush);
            ReleaseDC(nullptr, dc);
        });
        seen = waitForScreens(seen + 1);
        latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - changed).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(37));
    }
    stop = true;
    (void)commands.Post("/command", "rotate 90", "text/plain"); // one more update, so the page sees the stop
    page.join();
    queue.close();
    owner.join();
    front.reset();

    std::sort(latenciesMs.begin(), latenciesMs.end());
    std::printf("screen change to update at the page: median %.1f ms, 90th percentile %.1f ms, max %.1f ms "
                "(%zu changes)\n",
                latenciesMs[latenciesMs.size() / 2], latenciesMs[latenciesMs.size() * 9 / 10],
                latenciesMs.back(), latenciesMs.size());
    std::printf("idle real-time handset, no page open: %.3f s CPU over %d s of wall time (%.2f %%)\n",
                cpuNoPage, idleSeconds, 100.0 * cpuNoPage / idleSeconds);
    std::printf("idle real-time handset, one page open: %.3f s CPU over %d s of wall time (%.2f %%)\n",
                cpuWithPage, idleSeconds, 100.0 * cpuWithPage / idleSeconds);
    return 0;
}
