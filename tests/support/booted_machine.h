// A machine booted on a fresh image in a temporary folder, removed again at the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "device/image.h"
#include "platform/host/machine.h"

namespace testing_support {

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "handset-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        m_path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// Boots a machine on a fresh default image (with the built programs in \Windows).
class BootedMachine {
public:
    explicit BootedMachine(platform::MachineConfig config = {}) {
        m_image = m_folder.path() / "image";
        platform::Status prepared = device::prepareImage(m_image);
        if (!prepared.ok()) {
            throw std::runtime_error(prepared.error());
        }
        config.imageDir = m_image;
        auto booted = platform::Machine::boot(config);
        if (!booted.ok()) {
            throw std::runtime_error(booted.error());
        }
        m_machine = std::move(booted.value());
        device::registerBuiltins(*m_machine);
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
