// Traces on the event log: each traced area adds one line per step, other areas and an untraced
// machine add none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/host/event_log.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "support/booted_machine.h"

namespace {

using testing_support::BootedMachine;

// Registry and file steps that a program would take, run on the machine.
void takeSteps(platform::Machine& machine) {
    // A failed ASSERT in here leaves only this lambda, so the test that called takeSteps still
    // runs on and then reports the lines that were not logged.
    machine.execute([] {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Traced", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        // Traced as 0x0000001F: a DWORD value is written in hex, padded to eight digits.
        DWORD number = 0x1F;
        // The inner quotes are there for the trace, which doubles them: a "b" comes out as "a
        // ""b""".
        const char16_t text[] = u"a \"b\"";
        RegSetValueEx(key, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
        // A null name sets the key's default value, which the trace writes as @.
        RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
        // Only the first 3 bytes of the text are stored. The trace gives this type by number and
        // size, not by content, and quotes the value name because it holds a space, while Count
        // stays bare.
        RegSetValueEx(key, u"Raw Bytes", 0, REG_BINARY, reinterpret_cast<const BYTE*>(text), 3);
        RegDeleteValue(key, u"Count");
        RegCloseKey(key);
        RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Traced");

        HANDLE file = CreateFile(u"\\My Documents\\a.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        MoveFile(u"\\My Documents\\a.txt", u"\\My Documents\\b.txt");
        DeleteFile(u"\\My Documents\\b.txt");
        DeleteFile(u"\\My Documents\\absent.txt"); // fails: no line
    });
}

// Keeps log order. An entry is added once for each prefix it matches, so prefixes that overlap
// would give doubled lines. The space that ends each prefix in the tests makes it match the whole
// area word.
std::vector<std::string> linesStartingWith(platform::Machine& machine,
                                           const std::vector<std::string>& prefixes) {
    std::vector<std::string> lines;
    machine.execute([&] {
        for (const auto& entry : machine.events().entries()) {
            for (const auto& prefix : prefixes) {
                if (entry.text.starts_with(prefix)) {
                    lines.push_back(entry.text);
                }
            }
        }
    });
    return lines;
}

TEST(EventTrace, TracedAreasLogEachStepAndOthersNothing) {
    BootedMachine machine;
    std::vector<std::string> echoed;
    auto areas = platform::parseTraceAreas("registry,files");
    ASSERT_TRUE(areas);
    // The trace has to be set before the steps run, since the expected lines come from the steps
    // themselves.
    machine->execute([&] {
        machine->events().setTrace(
            *areas, [&](const platform::EventLog::Entry& entry) { echoed.push_back(entry.text); });
    });
    takeSteps(*machine);
    const std::vector<std::string> expected = {
        "registry set HKCU\\Software\\Traced Count REG_DWORD 0x0000001F",
        "registry set HKCU\\Software\\Traced @ REG_SZ \"a \"\"b\"\"\"",
        "registry set HKCU\\Software\\Traced \"Raw Bytes\" type 3, 3 bytes",
        "registry delete HKCU\\Software\\Traced Count",
        "registry delete key HKCU\\Software\\Traced",
        "files open write \"\\My Documents\\a.txt\"",
        "files move \"\\My Documents\\a.txt\" \"\\My Documents\\b.txt\"",
        "files delete \"\\My Documents\\b.txt\"",
    };
    // The user and kernel prefixes are searched too, so a line from an area that was not asked for
    // would break the comparison.
    EXPECT_EQ(linesStartingWith(*machine, {"registry ", "files ", "user ", "kernel "}), expected);
    // The callback's lines are compared without a prefix filter: it must get the traced lines
    // alone, in the same order as the log.
    EXPECT_EQ(echoed, expected);
}

TEST(EventTrace, AnUntracedMachineLogsNoSteps) {
    BootedMachine machine;
    takeSteps(*machine);
    EXPECT_EQ(linesStartingWith(*machine, {"registry ", "files ", "user ", "kernel "}),
              std::vector<std::string>{});
}

TEST(EventTrace, AreaListsParseByName) {
    EXPECT_EQ(platform::parseTraceAreas("user"), static_cast<std::uint32_t>(platform::TraceArea::User));
    EXPECT_EQ(platform::parseTraceAreas("kernel,files"),
              static_cast<std::uint32_t>(platform::TraceArea::Kernel) |
                  static_cast<std::uint32_t>(platform::TraceArea::Files));
    // 15 is binary 1111, the low four bits all set.
    EXPECT_EQ(platform::parseTraceAreas("all"), 15u);
    // In turn: an empty list, an unknown name, an empty item at the end and at the start, wrong
    // case, and a space in place of the comma.
    for (const char* bad : {"", "gdi", "user,", ",user", "User", "user registry"}) {
        EXPECT_FALSE(platform::parseTraceAreas(bad)) << bad;
    }
}

} // namespace
