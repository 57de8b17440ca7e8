// The handset program itself: exit statuses, its streams, and images kept between runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "device/image.h"
#include "support/handset_program.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ProgramRun;

// Drives the handset program through its command line and checks what a caller sees: exit status,
// standard output, standard error and the files left behind. A test writes a script or names an
// image in its own scratch folder, passes a shell-quoted command to the fixture, and compares the
// returned run. Several runs in one test share that folder, so an image written by one run is what
// the next one boots. Status 1 stands for an error or failed expectation while running, and status
// 2 for an option value the program refuses.
class HandsetCommandTest : public ::testing::Test {
  protected:
    static std::string readAll(const fs::path& path) { return testing_support::readAll(path); }

    /// Runs handset with arguments already quoted for the shell.
    ProgramRun handset(const std::string& arguments) {
        return testing_support::runHandset(arguments, m_folder);
    }

    // Each call overwrites the same script.hs and returns the same path, so a script must be run
    // before the next one is written. The temporary stream closes at the end of its statement,
    // which puts the text on disk before the path is handed out.
    fs::path writeScript(const std::string& text) {
        const fs::path path = m_folder / "script.hs";
        std::ofstream(path) << text;
        return path;
    }

    testing_support::TemporaryFolder m_scratch;
    // Must stay below m_scratch: members are initialized in declaration order, and this one calls
    // path() on it.
    fs::path m_folder = m_scratch.path();
};

TEST_F(HandsetCommandTest, AScriptThatRunsToItsEndExitsZero) {
    const ProgramRun run = handset("script '" + writeScript("# fine\n\ntime\nwait 10\n").string() + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "2006-01-01 00:00:00.000\nwaited 10 ms\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(HandsetCommandTest, ErrorsAndFailedExpectationsExitOneAtTheirLine) {
    // Errors name the script's file and the line, as a compiler's do.
    const std::string script = writeScript("time\nreg get HKXX\\A B\ntime\n").string();
    ProgramRun run = handset("script '" + script + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "2006-01-01 00:00:00.000\n");
    EXPECT_EQ(run.err, "error: " + script + ":2: unknown registry root: HKXX\n");

    run = handset("script '" + writeScript("expect window Nothing\ntime\n").string() + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // The path in script is still right here, because the second writeScript call reused the same
    // file.
    EXPECT_EQ(run.err,
              "expect failed: " + script + ":1: a window of class Nothing, no window of class Nothing\n");

    run = handset("script '" + (m_folder / "missing.hs").string() + "'");
    EXPECT_EQ(run.status, 1);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(run.err.rfind("error: ", 0), 0u) << run.err;
}

TEST_F(HandsetCommandTest, AnImageKeepsWhatRegAndScriptsWroteToIt) {
    // The quotes are part of the string, ready for the shell; the commands below add none around
    // it.
    const std::string image = "'" + (m_folder / "image").string() + "'";
    ProgramRun run = handset("reg --image " + image + " set 'HKCU\\Software\\Kept' Text sz 'two words'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "set Text REG_SZ \"two words\"\n");

    run = handset("script '" +
                  writeScript("expect reg HKCU\\Software\\Kept Text sz \"two words\"\n"
                              "reg set HKCU\\Software\\Kept Count dword 5\n")
                      .string() +
                  "' --image " + image);
    ASSERT_EQ(run.status, 0) << run.err;

    run = handset("reg --image " + image + " list 'HKCU\\Software\\Kept'");
    EXPECT_EQ(run.status, 0) << run.err;
    // Text comes before Count, the order in which the two runs wrote them and not the alphabetical
    // one.
    EXPECT_EQ(run.out, "Text REG_SZ \"two words\"\nCount REG_DWORD 0x00000005 (5)\n");

    run = handset("reg --image " + image + " get 'HKCU\\Software\\Kept' Count extra");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: 1: usage: reg get PATH NAME\n");
}

TEST_F(HandsetCommandTest, ADamagedRegistryStoreFailsTheBoot) {
    const fs::path image = m_folder / "image";
    ASSERT_EQ(handset("reg --image '" + image.string() + "' set 'HKCU\\A' B dword 1").status, 0);
    const fs::path store = device::registryStorePath(image);
    ASSERT_TRUE(fs::exists(store));
    for (const auto& entry : fs::directory_iterator(store.parent_path())) {
        if (entry.path().filename().string().starts_with(store.filename().string() + "-")) {
            fs::remove(entry.path()); // a journal beside the store would repair it
        }
    }
    // Replaces the whole store with 4096 bytes of x. The stream is a temporary, so the file is
    // closed before handset opens it.
    std::ofstream(store, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    const ProgramRun run =
        handset("script '" + writeScript("time\n").string() + "' --image '" + image.string() + "'");
    EXPECT_EQ(run.status, 1);
    // The script's only command would have printed the time, so empty output shows the failure
    // came before it ran.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("error: ", 0), 0u) << run.err;
}

TEST_F(HandsetCommandTest, ShotRefusesToWriteIntoTheImageItBoots) {
    const fs::path image = m_folder / "image";
    ASSERT_EQ(handset("reg --image '" + image.string() + "' set 'HKCU\\A' B dword 1").status, 0);
    const fs::path store = device::registryStorePath(image);
    // Taken before the refused shot, so that a store emptied or overwritten with a picture of
    // another length shows up below. The reg get at the end then checks the content.
    const auto storeSize = fs::file_size(store);
    ProgramRun run = handset("shot '" + store.string() + "' --image '" + image.string() + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("inside the image folder"), std::string::npos) << run.err;
    EXPECT_EQ(fs::file_size(store), storeSize);
    // The image still boots and keeps its value.
    run = handset("reg --image '" + image.string() + "' get 'HKCU\\A' B");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "REG_DWORD 0x00000001 (1)\n");
}

TEST_F(HandsetCommandTest, HelpListsTheConsoleCommands) {
    const ProgramRun run = handset("help");
    EXPECT_EQ(run.status, 0);
    // Plain substring searches: the two leading spaces in some entries must match too, but the
    // order of the commands in the help is not checked.
    for (const std::string command : {"script FILE", "run [--image DIR]", "  expect event \"TEXT\"",
                                      "  reg list PATH", "[--trace AREAS]"}) {
        EXPECT_NE(run.out.find(command), std::string::npos) << command;
    }
}

TEST_F(HandsetCommandTest, TraceShowsTheStepsOfTheTracedAreasOnlyAndLeavesTheOutputAlone) {
    const fs::path script = writeScript("launch \"\\Windows\\norvplus.exe\"\n"
                                        "wait 11000\n"
                                        "close __NORVPLUS__\n"
                                        "wait 1000\n");
    const ProgramRun plain = handset("script '" + script.string() + "'");
    // Differs from the plain run only in the trace option. The trace goes to standard error, so
    // standard output has to match exactly.
    const ProgramRun traced = handset("script --trace user,registry '" + script.string() + "'");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(traced.status, 0) << traced.err;
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(traced.out, plain.out);

    // Each trace line is `[MS] AREA ...`, the form `events` shows.
    std::istringstream lines(traced.err);
    std::string line;
    bool closeSent = false;
    bool statusWritten = false;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.front(), '[') << line;
        // Drops the time stamp: "[11000] user send" becomes "user send".
        std::string text = line.substr(line.find("] ") + 2);
        EXPECT_TRUE(text.starts_with("user ") || text.starts_with("registry ")) << line;
        // Once true, the flag stays true for the remaining lines. Only the start and end of the
        // line are matched, because the window handle between them is not known beforehand.
        closeSent =
            closeSent || (text.starts_with("user send 0x") && text.ends_with(" __NORVPLUS__ 0x0010 0x0 0x0"));
        statusWritten =
            statusWritten || text.starts_with("registry set HKCU\\Software\\Norv\\NorvPlus BTRY REG_");
    }
    EXPECT_TRUE(closeSent) << traced.err;
    EXPECT_TRUE(statusWritten) << traced.err;

    // The lines are in the event log too, so expectations can wait for them.
    const fs::path expecting = writeScript("launch \"\\Windows\\norvplus.exe\"\n"
                                           "wait 11000\n"
                                           "expect event \"kernel thread\"\n");
    // The same script passes with kernel traced and fails without it, so the awaited event is in
    // the log only because of the trace.
    EXPECT_EQ(handset("script --trace kernel '" + expecting.string() + "'").status, 0);
    EXPECT_EQ(handset("script '" + expecting.string() + "'").status, 1);

    const ProgramRun unknown = handset("script --trace user,gdi '" + script.string() + "'");
    // By now script.hs holds the expecting script, which exits 1 without a kernel trace. Status 2
    // therefore comes from the refused area list.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--trace takes a list of areas from kernel,user,registry,files,all"),
              std::string::npos)
        << unknown.err;
}

} // namespace
