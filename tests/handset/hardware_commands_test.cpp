// The console's hardware commands: what each sets, what it prints, and that a bad argument
// changes nothing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "handset/console.h"
#include "platform/host/hardware.h"
#include "platform/host/storage.h"
#include "platform/power.h"
#include "platform/registry.h"
#include "support/booted_machine.h"
#include "support/console_run.h"

using testing_support::BootedMachine;

namespace {

using testing_support::ScriptRun;

// Everything the hardware commands can change, read on the device's side.
struct HardwareState {
    platform::hardware::PowerReading power;
    platform::hardware::MemoryFigures memory;
    // Holds default figures when the device reports none; see state().
    platform::files::StorageFigures storage;
    std::vector<std::pair<int, int>> connections; // kind and phase, in listing order
    std::vector<DWORD> alarmFlags;                // 0xFFFF when the value is missing
    bool credentials = false;

    // A field added to this struct must be compared here as well, or the bad-argument test will
    // not notice a command that changes it.
    bool operator==(const HardwareState& other) const {
        return power.acLine == other.power.acLine && power.batteryFlag == other.power.batteryFlag &&
               power.batteryPercent == other.power.batteryPercent &&
               memory.totalBytes == other.memory.totalBytes && memory.freeBytes == other.memory.freeBytes &&
               storage.totalBytes == other.storage.totalBytes &&
               storage.freeBytes == other.storage.freeBytes && connections == other.connections &&
               alarmFlags == other.alarmFlags && credentials == other.credentials;
    }
};

// Returns 0xFFFF alike for a missing key, a missing value and a failed read, so a stored 0xFFFF
// could not be told apart. The alarm flags expected in these tests are 0 and 1.
DWORD readDword(HKEY root, const char16_t* path, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return 0xFFFF;
    }
    DWORD value = 0xFFFF;
    // Tells the query how much room there is; a value longer than four bytes fails instead of
    // overrunning the variable.
    DWORD size = sizeof(value);
    if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS) {
        // Puts the marker back in case the failed query touched the buffer.
        value = 0xFFFF;
    }
    RegCloseKey(key);
    return value;
}

bool valueExists(HKEY root, const char16_t* path, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    // With no buffers given, the query only reports whether the value is there, whatever its type
    // or length.
    const bool found = RegQueryValueEx(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

class HardwareCommandsTest : public ::testing::Test {
  protected:
    // Every script in a test runs on the fixture's one machine, so settings carry over from one
    // call to the next.
    ScriptRun run(const std::string& script) { return testing_support::runScript(*machine, script); }

    HardwareState state() {
        HardwareState seen;
        // The lambda fills seen by reference, so the result relies on execute having finished the
        // lambda by the time it returns.
        machine->execute([&] {
            const platform::hardware::HardwareModel& model = platform::hardware::hardware();
            seen.power = model.power();
            seen.memory = model.memory();
            seen.storage = platform::files::storage().value_or(platform::files::StorageFigures{});
            for (const auto& connection : model.connections()) {
                seen.connections.emplace_back(static_cast<int>(connection.kind),
                                              static_cast<int>(connection.phase));
            }
            // The paths are in alarm order, so the index in alarmFlags is the N of the alarm
            // command: "alarm 2 on" shows up as the third entry.
            for (const char16_t* path : {u"Software\\Microsoft\\Clock\\0", u"Software\\Microsoft\\Clock\\1",
                                         u"Software\\Microsoft\\Clock\\2"}) {
                seen.alarmFlags.push_back(readDword(HKEY_LOCAL_MACHINE, path, u"AlarmFlags"));
            }
            // Only the presence of the value counts as credentials; its content is not read.
            seen.credentials = valueExists(HKEY_CURRENT_USER, u"Software\\Microsoft\\MessengerService",
                                           u"PasswordMSN Messenger Service");
        });
        return seen;
    }

    BootedMachine machine;
};

TEST_F(HardwareCommandsTest, EachCommandSetsTheModelAndSaysWhatItSet) {
    const HardwareState fresh = state();
    EXPECT_EQ(fresh.alarmFlags, (std::vector<DWORD>{0, 0, 0})); // the image has the alarms, off
    EXPECT_FALSE(fresh.credentials);

    // The two flag lines show that named flags add up: low gives 2, and charging then makes it 2 |
    // 8 = 10. The storage total is typed in hexadecimal and echoed in decimal.
    const ScriptRun result = run(R"(power battery 0
power flag low
power flag charging
power ac on
memory 20000000 5000000
storage 0x100000000 4096
alarm 2 on
gprs dialing
desktop up
gprs up
messenger credentials on
)");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, R"(battery 0%
battery flag 2
battery flag 10
ac on
memory 20000000 5000000
storage 4294967296 4096
alarm 2 on
gprs dialing
desktop up 169.254.2.2
gprs up 10.64.12.7
messenger credentials on
)");
    const HardwareState set = state();
    EXPECT_EQ(set.power.batteryPercent, 0);
    EXPECT_EQ(set.power.batteryFlag, BATTERY_FLAG_LOW | BATTERY_FLAG_CHARGING);
    EXPECT_EQ(set.power.acLine, AC_LINE_ONLINE);
    EXPECT_EQ(set.memory.totalBytes, 20000000u);
    EXPECT_EQ(set.memory.freeBytes, 5000000u);
    // One more than the largest 32-bit number, so a total cut to 32 bits would read back as 0.
    EXPECT_EQ(set.storage.totalBytes, 4294967296u);
    EXPECT_EQ(set.storage.freeBytes, 4096u);
    EXPECT_EQ(set.alarmFlags, (std::vector<DWORD>{0, 0, 1}));
    // The cellular connection went from dialling to connected under its first listing, after the
    // pass-through.
    const std::vector<std::pair<int, int>> connections{
        {static_cast<int>(platform::hardware::ConnectionKind::Desktop),
         static_cast<int>(platform::hardware::ConnectionPhase::Connected)},
        {static_cast<int>(platform::hardware::ConnectionKind::Cellular),
         static_cast<int>(platform::hardware::ConnectionPhase::Connected)}};
    // The script names gprs before desktop, yet the desktop connection is listed first, so the
    // comparison also fixes the listing order.
    EXPECT_EQ(set.connections, connections);
    EXPECT_TRUE(set.credentials);

    // A number replaces the flags, since 9 added to the earlier 10 would give 11. After none has
    // set 255, charging gives 8 and not 255 | 8 = 255, so a named flag starts afresh from there.
    // The repeated gprs down and credentials off show that switching off what is already off
    // succeeds and prints the same line.
    const ScriptRun undone = run(R"(power battery unknown
power flag 9
power flag none
power flag charging
power ac off
alarm 2 off
gprs down
desktop down
gprs down
messenger credentials off
messenger credentials off
)");
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(undone.out, R"(battery unknown (255)
battery flag 9
battery flag 255
battery flag 8
ac off
alarm 2 off
gprs down
desktop down
gprs down
messenger credentials off
messenger credentials off
)");
    const HardwareState after = state();
    EXPECT_EQ(after.power.batteryPercent, BATTERY_PERCENTAGE_UNKNOWN);
    EXPECT_EQ(after.power.batteryFlag, BATTERY_FLAG_CHARGING);
    EXPECT_TRUE(after.connections.empty());
    // Switching an alarm off leaves its value in the registry as 0; a deleted value would read as
    // 0xFFFF.
    EXPECT_EQ(after.alarmFlags, (std::vector<DWORD>{0, 0, 0}));
    EXPECT_FALSE(after.credentials);
}

TEST_F(HardwareCommandsTest, ABadArgumentIsAnErrorAndChangesNothing) {
    struct Case {
        std::string line;
        std::string error;
    };
    // The numbers out of range sit just past their limits, such as 101, 256 and 3. In "memory 10
    // ten" the first number is good, so the case fails if TOTAL is stored before FREE has been
    // parsed. 0x100000000 is refused for memory although storage accepts it, and the message
    // repeats it as typed.
    const std::vector<Case> cases{
        {"power battery 101", "PERCENT: number out of range: 101 (0 to 100)"},
        {"power battery -1", "PERCENT: malformed number: -1"},
        {"power battery full", "PERCENT: malformed number: full"},
        {"power flag purple",
         "unknown battery flag: purple (high, low, critical, charging, none or a number)"},
        {"power flag 256", "FLAG: number out of range: 256 (0 to 255)"},
        {"power ac maybe", "expected on or off: maybe"},
        {"memory 10 11", "FREE is more than TOTAL: 11 > 10"},
        {"memory 0x100000000 1", "TOTAL: number out of range: 0x100000000 (0 to 4294967295)"},
        {"memory 10 ten", "FREE: malformed number: ten"},
        {"memory 10", "usage: memory TOTAL FREE"},
        {"storage 5 6", "FREE is more than TOTAL: 6 > 5"},
        {"alarm 3 on", "N: number out of range: 3 (0 to 2)"},
        {"alarm 0 maybe", "expected on or off: maybe"},
        {"gprs sideways", "expected up, noaddress, dialing or down: sideways"},
        {"desktop", "usage: desktop up|noaddress|dialing|down"},
        {"messenger credentials yes", "expected on or off: yes"},
    };
    // Starts from settings that differ from a fresh machine's, so a bad command that resets a
    // connection or an alarm is caught as well.
    run("gprs up\nalarm 1 on\n");
    // Read once for all cases: they share the machine, and each must leave it exactly as it was
    // here.
    const HardwareState before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ScriptRun result = run(c.line + "\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "error: 1: " + c.error + "\n");
        EXPECT_EQ(result.out, "");
        // A failure here does not say which field changed; the scoped trace names the command that
        // did it.
        EXPECT_TRUE(state() == before);
    }
}

} // namespace
