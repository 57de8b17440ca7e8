// Runs the resident program for one virtual day on a fresh image and prints what it cost on the
// host: wall time, virtual seconds per host second, and bytes the registry store wrote; then the
// floor under it (the same registry reads and writes straight on SQLite) and the ratio of the two.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <fstream>
#include <string>

#include "platform/host/registry_store.h"
#include "platform/registry.h"
#include "process_io.h"
#include "registry_floor.h"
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
    platform::RegistryStoreCounters before;
    machine->execute([&] { before = platform::registryStoreCounters(); });
    std::uint64_t processBytesBefore = bench::bytesWrittenByProcess();
    auto start = std::chrono::steady_clock::now();
    machine->runFor(virtualMs);
    double hostSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    platform::RegistryStoreCounters after;
    machine->execute([&] { after = platform::registryStoreCounters(); });
    std::uint64_t bytes = after.bytesWritten - before.bytesWritten;
    std::uint64_t commits = after.commits - before.commits;
    std::uint64_t processBytes = bench::bytesWrittenByProcess() - processBytesBefore;
    double virtualSeconds = static_cast<double>(virtualMs) / 1000.0;
    std::printf("virtual time          %.0f s\n", virtualSeconds);
    std::printf("host time             %.3f s\n", hostSeconds);
    std::printf("virtual s per host s  %.0f\n", virtualSeconds / hostSeconds);
    std::printf("journal bytes         %llu (the store's count of journal frames)\n",
                static_cast<unsigned long long>(bytes));
    std::printf("bytes written         %llu (%.0f per status cycle; every write() of the process)\n",
                static_cast<unsigned long long>(processBytes),
                static_cast<double>(processBytes) / (virtualSeconds / 2.0));
    std::printf("registry commits      %llu\n", static_cast<unsigned long long>(commits));

    bool running = !machine->processes().empty();
    testing_support::TemporaryFolder floorFolder;
    // The floor does every status cycle's reads and writes, whatever the store found it could skip.
    std::uint64_t statusCycles = virtualMs / 2000;
    bench::FloorResult floor = bench::runRegistryFloor(floorFolder.path(), statusCycles);
    std::printf("floor host time       %.3f s (%llu status cycles straight on SQLite)\n", floor.hostSeconds,
                static_cast<unsigned long long>(floor.commits));
    std::printf("day / floor           %.2f\n", hostSeconds / floor.hostSeconds);
    return running ? 0 : 1;
}
