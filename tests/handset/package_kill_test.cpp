// A SIGKILL of `handset run` in the middle of an installation leaves the package wholly
// installed or not at all once the image boots again; a contact record written and a package
// installed before a kill are both there after it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "device/image.h"
#include "support/running_handset.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunningHandset;

/// Runs a script on the image (which boots it first) and returns what it printed.
std::string runScript(const fs::path& folder, const std::string& image, const std::string& script) {
    const fs::path file = folder / "check.hs";
    std::ofstream(file) << script;
    const fs::path output = folder / "check.out";
    const std::string command = std::string(HANDSET_BINARY) + " script " + file.string() + " --image " +
                                image + " >" + output.string() + " 2>&1";
    std::system(command.c_str());
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void accept(RunningHandset& handset) {
    for (int i = 0; i < 20; ++i) {
        handset.send("key down");
    }
    handset.send("wait 600");
    handset.send(R"(button "Accept")");
}

TEST(PackageKill, AnInstallationKilledAtAnyMomentIsWholeOrAbsentAfterTheNextBoot) {
    testing_support::TemporaryFolder folder;
    std::mt19937 random(20261222);
    int whole = 0;
    int absent = 0;
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const fs::path image = folder.path() / ("image" + std::to_string(attempt));
        {
            RunningHandset handset(image.string(), {"--no-package", "--no-web"});
            handset.send("install NorvPlus.cab");
            ASSERT_TRUE(handset.waitFor("waits for the user"));
            accept(handset);
            ASSERT_TRUE(handset.waitFor("clicked"));
            // The set-up library pauses 1 s of device time before the files are installed.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(700, 1600)(random)));
            handset.killHard();
        }
        const std::string printed =
            runScript(folder.path(), image.string(),
                      "boot\n"
                      "reg get \"HKLM\\Software\\Packages\\Norv Plus\" Setup\n"
                      "reg get \"HKLM\\Software\\Packages\\Norv Plus\" Journal\n"
                      "reg get \"HKLM\\Software\\Microsoft\\Today\\Items\\Norv Plus\" DLL\n");
        const fs::path windows = image / "files" / "Windows";
        const bool recorded = printed.find("REG_SZ \"\\Windows\\norvsetup.dll\"") != std::string::npos;
        EXPECT_FALSE(fs::exists(image / "files" / "Temp" / "Packages")) << printed;
        if (recorded) {
            ++whole;
            EXPECT_EQ(printed.find("Journal"), std::string::npos);
            EXPECT_NE(printed.find("\\Windows\\palktoday.dll"), std::string::npos) << printed;
            for (const char* name : {"norvplus.exe", "palktoday.dll", "norvsetup.dll"}) {
                ASSERT_TRUE(fs::exists(windows / name)) << name;
                EXPECT_EQ(fs::file_size(windows / name), fs::file_size(device::moduleDirectory() / name))
                    << name;
            }
        } else {
            ++absent;
            EXPECT_EQ(printed.find("palktoday.dll"), std::string::npos) << printed;
            for (const char* name : {"norvplus.exe", "palktoday.dll", "norvsetup.dll"}) {
                EXPECT_FALSE(fs::exists(windows / name)) << name;
            }
        }
    }
    std::printf("installations killed: %d whole, %d absent after the next boot\n", whole, absent);
}

TEST(PackageKill, AContactRecordAndAnInstalledPackageSurviveASigkill) {
    testing_support::TemporaryFolder folder;
    const std::string image = (folder.path() / "image").string();
    {
        RunningHandset handset(image, {"--no-web"});
        handset.send(R"(reg set HKCU\Software\Norv\NorvPlus Settings sz "1111111111111111")");
        handset.send(R"(launch "\Windows\norvplus.exe")");
        // The resident program hooks the Inbox's window once its start-up timer has run.
        handset.send("wait 9000");
        handset.send(R"(sms "+441234567890" "Hello there")");
        ASSERT_TRUE(handset.pollFor("windows", "Dialog \"Inbox\""));
        // The real clock runs on between the commands, so each step waits for what it needs.
        // The item is there once the resident program has hooked the window; a menu opened before
        // that is closed and opened again.
        ASSERT_TRUE(
            handset.pollFor("button \"Menu\"\nmenu \"Add Sender to Contact\"", "chose", 40, "key escape"));
        ASSERT_TRUE(handset.pollFor("windows", "Add sender to contact"));
        handset.send(R"(control 1034 set "Jane")");
        handset.send(R"(control 1035 set "Doe")");
        handset.send("ok");
        ASSERT_TRUE(handset.pollFor("contacts", "\"Doe, Jane\""));
        handset.killHard();
    }
    const std::string printed = runScript(folder.path(), image,
                                          "boot\n"
                                          "contacts\n"
                                          "expect reg \"HKLM\\Software\\Packages\\Norv Plus\" Setup sz "
                                          "\"\\Windows\\norvsetup.dll\"\n"
                                          "launch \"\\Windows\\norvplus.exe\"\n"
                                          "wait 500\n"
                                          "expect window __NORVPLUS__\n");
    EXPECT_NE(printed.find("\"Doe, Jane\""), std::string::npos) << printed;
    EXPECT_EQ(printed.find("error"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("expect failed"), std::string::npos) << printed;
}

} // namespace
