// Program and library modules loaded from the device's file system.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/machine.h"
#include "support/booted_machine.h"

using testing_support::BootedMachine;

namespace {

class ModulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::path windows = machine.image() / platform::kImageFilesFolder / "Windows";
        for (const char* name : {"counter.exe", "testlib.dll"}) {
            std::filesystem::copy_file(std::filesystem::path(TEST_MODULE_DIR) / name, windows / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    std::vector<DWORD> exitCodes() {
        std::vector<DWORD> codes;
        for (const auto& process : machine->endedProcesses()) {
            codes.push_back(process.exitCode.value_or(0));
        }
        return codes;
    }

    BootedMachine machine;
};

TEST_F(ModulesTest, TwoCopiesOfAProgramHaveTheirOwnGlobals) {
    ASSERT_TRUE(machine->launch(u"counter", u"").ok());
    machine->runFor(100);
    ASSERT_TRUE(machine->launch(u"\\WINDOWS\\Counter.EXE", u"").ok());
    EXPECT_EQ(machine->processes().size(), 2u);
    machine->runFor(2000);
    EXPECT_EQ(exitCodes(), (std::vector<DWORD>{1000, 1000}));
}

TEST_F(ModulesTest, LibraryExportsAreFoundByNameAndByOrdinal) {
    ASSERT_TRUE(machine->launch(u"counter", u"library").ok());
    machine->runFor(2000);
    EXPECT_EQ(exitCodes(), (std::vector<DWORD>{1042}));
}

} // namespace
