// Host time of one status cycle of the resident program with every indicator and shortcut on:
// the probes, the publication to the registry and the tray update. Two figures: a steady handset
// (nothing changes, so the tray is left alone) and a battery that moves every cycle (one icon
// modified each time).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "device/image.h"
#include "platform/host/hardware.h"
#include "platform/host/machine.h"
#include "platform/host/registry_store.h"
#include "platform/registry.h"
#include "platform/user.h"
#include "support/booted_machine.h"

namespace {

const UINT STATUS_CYCLE_TIMER = 911;

struct Figures {
    double microsecondsPerCycle;
};

// Runs the cycle by hand, as the status timer does, so that the figure holds one cycle and nothing
// else that the timers would bring along.
Figures timeCycles(platform::Machine& machine, HWND mainWindow, int cycles, bool moveBattery) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < cycles; ++i) {
        if (moveBattery) {
            machine.execute([i] {
                platform::hardware::hardware().setBatteryPercent(static_cast<BYTE>(i % 2 == 0 ? 20 : 90));
            });
        }
        auto answered = machine.send(mainWindow, WM_TIMER, STATUS_CYCLE_TIMER, 0);
        if (!answered.ok()) {
            std::fprintf(stderr, "the status cycle did not answer: %s\n", answered.error().c_str());
            std::exit(1);
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds * 1e6 / cycles};
}

} // namespace

int main(int argc, char** argv) {
    int cycles = 2000;
    if (argc > 1)
        cycles = std::atoi(argv[1]);
    if (cycles <= 0)
        cycles = 1;

    testing_support::TemporaryFolder folder;
    std::filesystem::path image = folder.path() / "image";
    platform::Status prepared = device::prepareImage(image);
    if (!prepared.ok()) {
        std::fprintf(stderr, "%s\n", prepared.error().c_str());
        return 1;
    }
    {
        auto store = platform::RegistryImage::open(device::registryStorePath(image));
        if (!store.ok()) {
            std::fprintf(stderr, "%s\n", store.error().c_str());
            return 1;
        }
        platform::Status seeded = store->importText(
            "key HKCU\\Software\\Norv\\NorvPlus\nvalue \"Settings\" sz \"1111111111111111\"\n");
        if (!seeded.ok()) {
            std::fprintf(stderr, "%s\n", seeded.error().c_str());
            return 1;
        }
    }

    platform::MachineConfig config;
    config.imageDir = image;
    auto booted = platform::Machine::boot(config);
    if (!booted.ok()) {
        std::fprintf(stderr, "%s\n", booted.error().c_str());
        return 1;
    }
    platform::Machine& machine = *booted.value();
    device::registerBuiltins(machine);
    auto pid = machine.launch(u"\\Windows\\norvplus.exe", u"");
    if (!pid.ok()) {
        std::fprintf(stderr, "cannot start the resident program: %s\n", pid.error().c_str());
        return 1;
    }
    // Past the start-up delay and the first cycles, so that every indicator is in the tray.
    machine.runFor(12000);
    HWND mainWindow = machine.findWindow(u"__NORVPLUS__", std::nullopt);
    if (mainWindow == nullptr) {
        std::fprintf(stderr, "the resident program has no main window\n");
        return 1;
    }

    Figures steady = timeCycles(machine, mainWindow, cycles, false);
    Figures moving = timeCycles(machine, mainWindow, cycles, true);
    std::printf("status cycles           %d each\n", cycles);
    std::printf("steady handset          %.1f us per cycle\n", steady.microsecondsPerCycle);
    std::printf("battery moving          %.1f us per cycle (one icon modified each cycle)\n",
                moving.microsecondsPerCycle);
    return 0;
}
