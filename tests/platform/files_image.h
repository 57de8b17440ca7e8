// A device image in a fresh temporary folder, installed as the device's file system for one test.
#pragma once

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "files/file_system.h"
#include "platform/files.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "support/temporary_folder.h"

namespace files_test {

namespace fs = std::filesystem;

// Derived fixtures that override SetUp must call this class's version first, since m_fileSystem
// stays null until it has run.
class FileImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(m_base / "image");
        // A sibling of the image, so "../outside" taken from the image root reaches it on the
        // host.
        fs::create_directories(m_base / "outside");
        m_fileSystem = std::make_unique<platform::files::DeviceFileSystem>(m_base / "image");
        platform::files::setCurrentFileSystem(m_fileSystem.get());
    }

    // Runs before the members are destroyed, so the current file system pointer is cleared while
    // its object still exists.
    void TearDown() override { platform::files::setCurrentFileSystem(nullptr); }

    platform::files::DeviceFileSystem& fileSystem() { return *m_fileSystem; }
    fs::path image() const { return m_base / "image"; }
    fs::path outside() const { return m_base / "outside"; }

    void writeHost(const fs::path& relative, const std::string& content) {
        fs::create_directories((image() / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the content is on the host
        // before the next call.
        std::ofstream(image() / relative, std::ios::binary) << content;
    }
    std::string readHost(const fs::path& relative) const {
        // A missing file gives "", the same as an empty one.
        std::ifstream in(image() / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void makeHostDir(const fs::path& relative) { fs::create_directories(image() / relative); }

    static HANDLE open(const char16_t* path, DWORD access, DWORD disposition) {
        return CreateFile(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
    }

  private:
    // Must stay declared before m_base, whose initialiser reads its path.
    testing_support::TemporaryFolder m_scratch;
    fs::path m_base = m_scratch.path();
    std::unique_ptr<platform::files::DeviceFileSystem> m_fileSystem;
};

} // namespace files_test
