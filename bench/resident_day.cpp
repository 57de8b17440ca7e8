// Runs the resident program for one virtual day on a fresh image and prints what it cost on the
// host: wall time, virtual seconds per host second, and bytes the registry store wrote.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "registry/store.h"
#include "support/booted_machine.h"

int main(int argc, char** argv) {
    std::uint64_t virtualMs = 24ull * 60 * 60 * 1000;
    if (argc > 1) {
        virtualMs = std::strtoull(argv[1], nullptr, 10) * 1000;
    }
    testing_support::BootedMachine machine;
    auto pid = machine->launch(u"\\Windows\\norvplus.exe", u"");
    if (!pid.ok()) {
        std::fprintf(stderr, "cannot start the resident program: %s\n", pid.error().c_str());
        return 1;
    }
    platform::RegistryStore* store = platform::currentRegistry();
    std::uint64_t bytesBefore = store->bytesWritten();
    std::uint64_t commitsBefore = store->commitCount();
    auto start = std::chrono::steady_clock::now();
    machine->runFor(virtualMs);
    double hostSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::uint64_t bytes = store->bytesWritten() - bytesBefore;
    std::uint64_t commits = store->commitCount() - commitsBefore;
    double virtualSeconds = static_cast<double>(virtualMs) / 1000.0;
    std::printf("virtual time          %.0f s\n", virtualSeconds);
    std::printf("host time             %.3f s\n", hostSeconds);
    std::printf("virtual s per host s  %.0f\n", virtualSeconds / hostSeconds);
    std::printf("registry bytes        %llu (%.1f per status cycle)\n", static_cast<unsigned long long>(bytes),
                static_cast<double>(bytes) / (virtualSeconds / 2.0));
    std::printf("registry commits      %llu\n", static_cast<unsigned long long>(commits));
    return machine->processes().empty() ? 1 : 0;
}
