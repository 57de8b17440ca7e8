// The console's install and uninstall: a package the installer refuses is an error naming why,
// twice in a row alike, and leaves no copy behind; uninstall of a name not installed is an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/booted_machine.h"
#include "support/console_run.h"

namespace {

namespace fs = std::filesystem;

TEST(PackageCommands, ARefusedPackageIsAnErrorNamingWhyAndLeavesNoCopy) {
    testing_support::BootedMachine machine;
    const fs::path foreign = machine.image().parent_path() / "foreign.cab";
    std::ofstream(foreign) << "not a cabinet";
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto [status, printed] =
            testing_support::runScriptJoined(*machine, "install " + foreign.string() + "\n");
        EXPECT_EQ(status, 1);
        EXPECT_NE(printed.find("install \"\\Temp\\foreign.cab\" refused: not a cabinet archive"),
                  std::string::npos)
            << printed;
    }
    EXPECT_FALSE(fs::exists(machine.image() / "files" / "Temp" / "foreign.cab"));
    auto [status, printed] = testing_support::runScriptJoined(*machine, "uninstall \"Nothing Here\"\n");
    EXPECT_EQ(status, 1);
    EXPECT_NE(printed.find("uninstall \"Nothing Here\" failed: not installed"), std::string::npos) << printed;
}

TEST(PackageCommands, AMissingPackageFileIsAnErrorBeforeTheDeviceIsTouched) {
    testing_support::BootedMachine machine;
    auto [status, printed] = testing_support::runScriptJoined(*machine, "install no-such-package.cab\n");
    EXPECT_EQ(status, 1);
    EXPECT_NE(printed.find("cannot read no-such-package.cab"), std::string::npos) << printed;
    EXPECT_EQ(machine->events().find(0, "installer.exe"), std::nullopt);
}

} // namespace
