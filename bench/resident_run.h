// The resident program on a fresh image with every indicator on, for the benchmarks that run it
// status cycle after status cycle with the battery moving, so that every cycle changes a tray icon
// and adds a line to the event log.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/host/hardware.h"
#include "platform/host/machine.h"
#include "support/resident_machine.h"

namespace bench {

/// Virtual milliseconds of one status cycle of the resident program.
inline constexpr std::uint64_t kCycleMs = 2000;

class ResidentRun {
  public:
    /// Boots and starts the resident program, past its start-up delay; stops the benchmark with a
    /// message when that fails.
    ResidentRun() {
        auto booted = testing_support::bootForResidentProgram(m_folder.path() / "image",
                                                              testing_support::EVERY_OPTION_ON);
        if (!booted.ok()) {
            std::fprintf(stderr, "%s\n", booted.error().c_str());
            std::exit(1);
        }
        m_machine = std::move(booted.value());
        auto pid = m_machine->launch(u"\\Windows\\norvplus.exe", u"");
        if (!pid.ok()) {
            std::fprintf(stderr, "cannot start the resident program: %s\n", pid.error().c_str());
            std::exit(1);
        }
        m_machine->runFor(12000);
    }

    platform::Machine& machine() { return *m_machine; }

    /// Sets the battery to the other of two levels, so that the next cycle changes its icon.
    void moveBattery(std::uint64_t cycle) {
        m_machine->execute([cycle] {
            platform::hardware::hardware().setBatteryPercent(static_cast<BYTE>(cycle % 2 == 0 ? 20 : 90));
        });
    }

  private:
    testing_support::TemporaryFolder m_folder;
    std::unique_ptr<platform::Machine> m_machine;
};

} // namespace bench
