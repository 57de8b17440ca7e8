// One virtual day of the resident program beside the phone application, with the phone window
// hooked (status cycle every 15 s), a call every hour and the line refresh that follows each call.
// Prints the host time, virtual seconds per host second, and the bytes the registry store wrote.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "device/network/cellular_network_model.h"
#include "platform/host/registry_store.h"
#include "support/resident_machine.h"

namespace {

// Bytes this process handed to write(): with nothing else writing during the run, that is what
// the registry store wrote to its journal and database files.
std::uint64_t bytesWrittenByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "wchar:") {
            return value;
        }
    }
    return 0;
}

std::size_t countEvents(platform::Machine& machine, const std::string& text) {
    std::size_t count = 0;
    for (const auto& entry : machine.events().entries()) {
        count += entry.text.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t hours = 24;
    if (argc > 1) {
        hours = std::strtoull(argv[1], nullptr, 10);
    }
    testing_support::TemporaryFolder folder;
    auto booted =
        testing_support::bootForResidentProgram(folder.path() / "image", testing_support::EVERY_OPTION_ON);
    if (!booted.ok()) {
        std::fprintf(stderr, "cannot boot: %s\n", booted.error().c_str());
        return 1;
    }
    platform::Machine& machine = *booted.value();
    if (!device::startShell(machine).ok() || !machine.launch(u"\\Windows\\norvplus.exe", u"").ok()) {
        std::fprintf(stderr, "cannot start the shell and the resident program\n");
        return 1;
    }
    // Start-up, the phone window hooked and the first forwarding read done.
    machine.runFor(60000);
    device::network::CellularNetworkModel* network = device::network::networkOf(machine);
    platform::RegistryStoreCounters before;
    machine.execute([&] { before = platform::registryStoreCounters(); });

    std::size_t refreshesBefore = countEvents(machine, "line open 1");
    std::uint64_t bytesBefore = bytesWrittenByProcess();
    const std::uint64_t hourMs = 60ull * 60 * 1000;
    const std::uint64_t ringMs = 3000;
    const std::uint64_t talkMs = 1500;
    auto start = std::chrono::steady_clock::now();
    for (std::uint64_t hour = 0; hour < hours; ++hour) {
        machine.execute([&] { network->incomingCall(u"+447700900123"); });
        machine.runFor(ringMs);
        machine.execute([&] { network->answerCall(); });
        machine.runFor(talkMs);
        machine.execute([&] { network->endCall(); });
        machine.runFor(hourMs - ringMs - talkMs);
    }
    double hostSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double virtualSeconds = static_cast<double>(hours * hourMs) / 1000.0;
    std::size_t refreshes = countEvents(machine, "line open 1") - refreshesBefore;
    platform::RegistryStoreCounters after;
    machine.execute([&] { after = platform::registryStoreCounters(); });
    std::uint64_t bytes = bytesWrittenByProcess() - bytesBefore;
    std::printf("virtual time          %.0f s (%llu calls)\n", virtualSeconds,
                static_cast<unsigned long long>(hours));
    std::printf("host time             %.3f s\n", hostSeconds);
    std::printf("virtual s per host s  %.0f\n", virtualSeconds / hostSeconds);
    std::printf("line refreshes        %zu (the resident program's openings of the line)\n", refreshes);
    std::printf("journal bytes         %llu (the store's count of journal frames)\n",
                static_cast<unsigned long long>(after.bytesWritten - before.bytesWritten));
    std::printf("bytes written         %llu (%.0f per 15-s status cycle; every write() of the process)\n",
                static_cast<unsigned long long>(bytes), static_cast<double>(bytes) / (virtualSeconds / 15.0));
    std::printf("registry commits      %llu\n",
                static_cast<unsigned long long>(after.commits - before.commits));
    return machine.findWindow(u"__NORVPLUS__", std::nullopt) ? 0 : 1;
}
