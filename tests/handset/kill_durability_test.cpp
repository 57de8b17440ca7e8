// A handset killed with SIGKILL right after the resident program saved its settings keeps them:
// booting the same image again shows the saved values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/booted_machine.h"
#include "support/running_handset.h"

namespace {

using testing_support::RunningHandset;

// Runs the resident program in one process, kills that process and lets a second one check the
// image. The first half drives the program to a save and waits until the saved value can be read
// back; the second half writes a check script and uses the exit status of `handset script` as the
// verdict.
TEST(KillDurability, SettingsSavedJustBeforeASigkillSurviveTheNextBoot) {
    testing_support::TemporaryFolder folder;
    std::string image = (folder.path() / "image").string();
    {
        RunningHandset handset(image);
        // Only two digits go in, while the check below expects 16 characters. The bare "11"
        // written here therefore can't satisfy it; the value has to come from the program's own
        // save.
        handset.send(R"(reg set HKCU\Software\Norv\NorvPlus Settings sz "11")");
        handset.send(R"(launch "\Windows\norvplus.exe")");
        ASSERT_TRUE(handset.waitFor("pid "));
        handset.send("post __NORVPLUS__ 1624");
        handset.send(R"(button "Cancel")");
        ASSERT_TRUE(handset.waitFor("Cancel"));
        // Reading the value back is the synchronisation point: once "(255)" has been printed the
        // save has happened, so the kill can't come before it.
        handset.send(R"(reg get HKCU\Software\Norv\NorvPlus fwdProfile)");
        ASSERT_TRUE(handset.waitFor("(255)"));
        handset.killHard();
    }
    std::string script = (folder.path() / "check.hs").string();
    FILE* file = std::fopen(script.c_str(), "w");
    ASSERT_TRUE(file);
    std::fputs("expect reg HKCU\\Software\\Norv\\NorvPlus Settings sz \"1100000000000000\"\n"
               "expect reg HKCU\\Software\\Norv\\NorvPlus fwdProfile dword 255\n",
               file);
    std::fclose(file);
    std::string command =
        std::string(HANDSET_BINARY) + " script " + script + " --image " + image + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(KillDurability, ARegSetOrDelThatPrintedSurvivesASigkillRightAfter) {
    testing_support::TemporaryFolder folder;
    const std::string image = (folder.path() / "image").string();
    // With 6 rounds the values V0=1 to V5=6 are set and V0 to V4 deleted, which leaves "V5
    // REG_DWORD 0x00000006 (6)". The expected text puts the decimal count behind seven zeros, so
    // it matches the hexadecimal form only up to 9 rounds.
    constexpr int kKills = 6;
    for (int i = 0; i < kKills; ++i) {
        RunningHandset handset(image);
        const std::string name = "V" + std::to_string(i);
        handset.send("reg set HKCU\\Software\\Kill " + name + " dword " + std::to_string(i + 1));
        ASSERT_TRUE(handset.waitFor("set " + name));
        if (i > 0) {
            // The delete's answer, whichever it is: "absent" would mean the last set was lost.
            handset.send("reg del HKCU\\Software\\Kill V" + std::to_string(i - 1));
            ASSERT_TRUE(handset.waitFor(""));
        }
        handset.killHard();
    }
    // Only the last value is left: every set and every delete that printed was kept.
    const std::string listing = (folder.path() / "listing.txt").string();
    // The single quotes keep the shell from treating the backslashes of the key as escapes.
    const std::string command =
        std::string(HANDSET_BINARY) + " reg --image " + image + " list 'HKCU\\Software\\Kill' >" + listing;
    ASSERT_EQ(std::system(command.c_str()), 0);
    FILE* file = std::fopen(listing.c_str(), "r");
    ASSERT_TRUE(file);
    char buffer[256] = {};
    std::string text;
    while (std::fgets(buffer, sizeof buffer, file)) {
        text += buffer;
    }
    std::fclose(file);
    EXPECT_EQ(text, "V" + std::to_string(kKills - 1) + " REG_DWORD 0x0000000" + std::to_string(kKills) +
                        " (" + std::to_string(kKills) + ")\n");
}

} // namespace
