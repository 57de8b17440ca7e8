// Program and library modules loaded from the device's file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/host/machine.h"
#include "support/booted_machine.h"

using testing_support::BootedMachine;

namespace {

// Runs real module files, copied from the build into the machine's Windows folder, and judges them
// by the exit codes of the ended processes. Every test launches through the machine and then
// advances its clock until the program has had time to finish. The damage test writes broken
// variants of the same program beside the good one, and the last test looks at the host process's
// own memory map while a program is loaded.
class ModulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::path windows = machine.image() / platform::kImageFilesFolder / "Windows";
        for (const char* name : {"counter.exe", "testlib.dll"}) {
            std::filesystem::copy_file(std::filesystem::path(TEST_MODULE_DIR) / name, windows / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    // Codes come in the order of the machine's list of ended processes. A process without a code
    // counts as 0, a value no test here expects, so it can't pass for a normal end.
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
    // A full path in another letter case must find the same file as the bare name did.
    ASSERT_TRUE(machine->launch(u"\\WINDOWS\\Counter.EXE", u"").ok());
    // Both copies must be alive together, or separate globals would prove nothing.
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

namespace {

// A file that can't be opened gives an empty vector; the size check in the damage test catches
// that.
std::vector<char> readBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& file, const std::vector<char>& bytes) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(ModulesTest, ADamagedModuleFailsToStartWithAnEventAndTheHandsetGoesOn) {
    std::filesystem::path windows = machine.image() / platform::kImageFilesFolder / "Windows";
    const std::vector<char> program = readBytes(windows / "counter.exe");
    // Keeps the fixed offsets below and the cut at 40 bytes well inside the file.
    ASSERT_GT(program.size(), 4096u);
    struct Damage {
        const char* what;
        std::vector<char> bytes;
    };
    auto cut = [&](std::size_t size) { return std::vector<char>(program.begin(), program.begin() + size); };
    std::vector<char> otherMachine = program;
    // Offset 18 is the low byte of the machine field in an ELF header; everything else stays
    // valid.
    otherMachine[18] = 0x28; // an ARM module
    std::vector<char> headersAway = program;
    // These eight bytes are the program header offset of a 64-bit ELF file. Filled with 0x7f they
    // give a huge value that is still positive when read as signed.
    std::fill(headersAway.begin() + 32, headersAway.begin() + 40, '\x7f'); // program headers far away
    const Damage damages[] = {
        {"cut to half its size", cut(program.size() / 2)},
        {"cut just short of its end", cut(program.size() - 1)},
        {"cut inside its header", cut(40)},
        {"empty", {}},
        {"a text file", {'h', 'e', 'l', 'l', 'o'}},
        {"for another processor", otherMachine},
        {"program headers outside the file", headersAway},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Each case replaces the whole file, so nothing of a longer earlier case remains behind a
        // shorter one.
        writeBytes(windows / "broken.exe", damage.bytes);
        auto launched = machine->launch(u"\\Windows\\broken.exe", u"");
        ASSERT_FALSE(launched.ok());
        EXPECT_NE(launched.error().find("is not a program"), std::string::npos) << launched.error();
        auto entries = machine->events().entries();
        // Guards the index of the last entry but one: a refusal logs the damage first and the
        // failed start after it.
        ASSERT_GE(entries.size(), 2u);
        EXPECT_EQ(entries[entries.size() - 2].text.rfind("module damaged \\Windows\\broken.exe: ", 0), 0u)
            << entries[entries.size() - 2].text;
        EXPECT_EQ(entries.back().text, "start failed \\Windows\\broken.exe \"\" error 193");
    }
    // The handset still runs programs after all of that.
    ASSERT_TRUE(machine->launch(u"counter", u"").ok());
    machine->runFor(2000);
    // A single code also shows that the refused starts left no ended process behind.
    EXPECT_EQ(exitCodes(), (std::vector<DWORD>{1000}));
}

TEST_F(ModulesTest, ModulesAreLoadedFromMemorySoAKilledHandsetLeavesNoFilesBehind) {
    // Every mapping of a loaded program names where it came from: an in-memory file, never a copy
    // in a host folder that a kill would leave behind.
    auto mappingsOf = [](std::string_view mark) {
        // The modules are mapped into the test's own process, so its own map lists them.
        std::ifstream maps("/proc/self/maps");
        std::vector<std::string> found;
        for (std::string line; std::getline(maps, line);) {
            if (line.find(mark) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    };
    ASSERT_TRUE(machine->launch(u"counter", u"library").ok());
    // Long enough to load the library, short enough that the program is still running when the map
    // is read.
    machine->runFor(100);
    EXPECT_FALSE(mappingsOf("memfd:\\Windows\\counter.exe").empty());
    EXPECT_FALSE(mappingsOf("memfd:\\Windows\\testlib.dll").empty());
    std::string temporary = std::filesystem::temp_directory_path().string();
    for (const std::string& line : mappingsOf(".so")) {
        EXPECT_EQ(line.find(temporary + "/handset-modules"), std::string::npos) << line;
    }
    machine->runFor(2000);
    EXPECT_EQ(exitCodes(), (std::vector<DWORD>{1042}));
}

} // namespace
