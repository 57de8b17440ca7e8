// A machine booted on a fresh image in a temporary folder, removed again at the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "device/image.h"
#include "platform/host/machine.h"
#include "platform/host/registry_store.h"
#include "platform/registry.h"
#include "support/temporary_folder.h"

namespace testing_support {

/// Prepares a fresh default image at `image`, imports the registry text `registrySeed` (when there
/// is one) into its store before anything runs, boots a machine on it and registers the built
/// programs. The failure's message says which of the steps went wrong.
inline platform::Result<std::unique_ptr<platform::Machine>>
bootFreshImage(const std::filesystem::path& image, platform::MachineConfig config = {},
               std::string_view registrySeed = {}) {
    platform::Status prepared = device::prepareImage(image);
    if (!prepared.ok()) {
        return platform::Error{prepared.error()};
    }
    if (!registrySeed.empty()) {
        auto store = platform::RegistryImage::open(device::registryStorePath(image));
        if (!store.ok()) {
            return platform::Error{store.error()};
        }
        platform::Status seeded = store->importText(registrySeed);
        if (!seeded.ok()) {
            return platform::Error{seeded.error()};
        }
    }
    config.imageDir = image;
    auto booted = platform::Machine::boot(config);
    if (!booted.ok()) {
        return platform::Error{booted.error()};
    }
    device::registerBuiltins(*booted.value());
    return std::move(booted.value());
}

/// The exit code of the process `pid` once it has ended; nothing while it runs.
inline std::optional<DWORD> exitCodeOf(const platform::Machine& machine, DWORD pid) {
    for (const auto& process : machine.endedProcesses()) {
        if (process.pid == pid) {
            return process.exitCode;
        }
    }
    return std::nullopt;
}

/// Boots a machine on a fresh default image (with the built programs in \Windows).
class BootedMachine {
  public:
    explicit BootedMachine(platform::MachineConfig config = {}) {
        m_image = m_folder.path() / "image";
        auto booted = bootFreshImage(m_image, std::move(config));
        if (!booted.ok()) {
            throw std::runtime_error(booted.error());
        }
        m_machine = std::move(booted.value());
    }

    platform::Machine& operator*() { return *m_machine; }
    platform::Machine* operator->() { return m_machine.get(); }
    const std::filesystem::path& image() const { return m_image; }
    /// Ends the machine (its threads unwind) but keeps the image.
    void shutDown() { m_machine.reset(); }

  private:
    TemporaryFolder m_folder;
    std::filesystem::path m_image;
    std::unique_ptr<platform::Machine> m_machine;
};

} // namespace testing_support
