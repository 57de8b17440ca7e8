// The hardware models seen from a program: power and memory status, the remote-access connection
// list with its sizes and errors, and the sockets library's host name and address.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hardware/hardware_model.h"
#include "platform/platform.h"
#include "support/test_program.h"

using platform::hardware::ConnectionKind;
using platform::hardware::ConnectionPhase;
using testing_support::BootedMachine;

namespace {

class HardwareStatusTest : public testing_support::TestProgramFixture {
  protected:
    HardwareStatusTest() : TestProgramFixture(u"probe") {}

    /// Runs body as the main thread of a new program, to its end.
    void runProgram(std::function<void()> body) {
        // Callers capture their locals by reference. That works because the machine is run to idle
        // before this returns, so the body is not left running after those locals are gone. Each
        // call starts a new process, while the hardware model keeps its settings from one call to
        // the next.
        auto pid = start(std::move(body));
        // A failed assertion leaves this helper but not the test that called it, so tests also
        // check the values their body was meant to set.
        ASSERT_TRUE(pid.ok()) << pid.error();
        machine->runUntilIdle();
    }

    // The model is looked up inside execute, so that hardware() gives the one belonging to this
    // machine. A change made here lasts through the later programs of the same test.
    void onModel(const std::function<void(platform::hardware::HardwareModel&)>& change) {
        machine->execute([&] { change(platform::hardware::hardware()); });
    }
};

// The connections as a program lists them: entry name, state and device name, in listing order.
struct SeenConnection {
    // Kept so that a test can hang up the connection, or ask for its status again, after the
    // listing.
    HRASCONN handle;
    std::u16string entryName;
    RASCONNSTATE state;
    std::u16string deviceName;
    bool operator==(const SeenConnection&) const = default;
};

// Meant to run inside a program. The listing gives handles and entry names; the state and device
// name take a second call for each handle.
std::vector<SeenConnection> listConnections() {
    std::vector<RASCONN> entries(20);
    // The call learns the caller's record size from the first entry, so that one alone has to be
    // set.
    entries[0].dwSize = sizeof(RASCONN);
    // The size is in bytes, not entries: 20 records of 52 bytes give 1040. Room for 20 means the
    // tests, with at most two connections, do not run into the too-small error here.
    DWORD size = static_cast<DWORD>(entries.size() * sizeof(RASCONN));
    DWORD count = 0;
    EXPECT_EQ(RasEnumConnections(entries.data(), &size, &count), 0u);
    std::vector<SeenConnection> seen;
    for (DWORD i = 0; i < count; ++i) {
        RASCONNSTATUS status{};
        // As with the listing, the record's size must be filled in before the call, or the call
        // answers with a size error.
        status.dwSize = sizeof(RASCONNSTATUS);
        EXPECT_EQ(RasGetConnectStatus(entries[i].hrasconn, &status), 0u);
        seen.push_back(
            {entries[i].hrasconn, entries[i].szEntryName, status.rasconnstate, status.szDeviceName});
    }
    return seen;
}

/// The device's own name resolved through the sockets library, as dotted text.
std::string hostAddressText() {
    WSADATA data{};
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    char name[512] = {};
    EXPECT_EQ(gethostname(name, static_cast<int>(sizeof(name))), 0);
    // This text is no address, so a failed lookup shows up as a clear mismatch in the tests.
    std::string text = "unresolved";
    if (hostent* entry = gethostbyname(name)) {
        in_addr address{};
        // The list holds raw bytes in network order, the order s_addr uses as well, so they are
        // copied without swapping.
        std::memcpy(&address.s_addr, entry->h_addr_list[0], sizeof(address.s_addr));
        // inet_ntoa returns a buffer owned by the library, so the text is copied into the string
        // before the clean-up.
        text = inet_ntoa(address);
    }
    WSACleanup();
    return text;
}

TEST_F(HardwareStatusTest, PowerStatusReportsTheReadingTheModelHolds) {
    struct Case {
        BYTE percent;
        BYTE flag;
        bool ac;
    };
    // Percentage and flag are set independently: 0 percent appears once with the low flag and once
    // with the high and charging flags. This shows that the call passes on each setting and does
    // not work one out from the other.
    const std::vector<Case> cases{{0, BATTERY_FLAG_LOW, false},
                                  {0, BATTERY_FLAG_HIGH | BATTERY_FLAG_CHARGING, true},
                                  {255, BATTERY_FLAG_UNKNOWN, false},
                                  {73, BATTERY_FLAG_HIGH, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + " flag " + std::to_string(c.flag));
        onModel([&](auto& model) {
            model.setBatteryPercent(c.percent);
            model.setBatteryFlag(c.flag);
            model.setAcLine(c.ac);
        });
        SYSTEM_POWER_STATUS_EX status{};
        BOOL answered = FALSE;
        runProgram([&] {
            // With this fill, a field the call leaves alone reads as 90 in each byte, which is
            // none of the expected percentages. A zeroed record could pass by accident in the 0
            // percent cases.
            std::memset(&status, 0x5A, sizeof(status));
            answered = GetSystemPowerStatusEx(&status, TRUE);
        });
        EXPECT_TRUE(answered);
        EXPECT_EQ(status.BatteryLifePercent, c.percent);
        EXPECT_EQ(status.BatteryFlag, c.flag);
        EXPECT_EQ(status.ACLineStatus, c.ac ? AC_LINE_ONLINE : AC_LINE_OFFLINE);
        // The remaining life and the backup battery are the same in all cases, whatever the main
        // battery is set to.
        EXPECT_EQ(status.BatteryLifeTime, BATTERY_LIFE_UNKNOWN);
        EXPECT_EQ(status.BackupBatteryFlag, BATTERY_FLAG_NO_BATTERY);
    }
    DWORD error = 0;
    // Starts as TRUE, so the FALSE expected below has to come from the call.
    BOOL answered = TRUE;
    runProgram([&] {
        answered = GetSystemPowerStatusEx(nullptr, TRUE);
        // The last error belongs to the thread that made the call, so it is read inside the
        // program and carried out in a local.
        error = GetLastError();
    });
    EXPECT_FALSE(answered);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(HardwareStatusTest, MemoryStatusGivesTheModelsFiguresAndItsOwnLength) {
    MEMORYSTATUS before{};
    MEMORYSTATUS after{};
    runProgram([&] { GlobalMemoryStatus(&before); });
    // The first figure is the total and the second what is available; the next program sees the
    // new figures without a restart of the machine.
    onModel([](auto& model) { model.setMemory(20000000, 5000000); });
    runProgram([&] {
        after.dwLength = 7; // whatever the caller passed, the call sets the record's length
        GlobalMemoryStatus(&after);
    });
    // The record is eight 4-byte fields, hence 32.
    EXPECT_EQ(before.dwLength, 32u);
    // The defaults are 32 MB in all, 32 * 1024 * 1024 bytes, with half of it available.
    EXPECT_EQ(before.dwTotalPhys, 33554432u);
    EXPECT_EQ(before.dwAvailPhys, 16777216u);
    EXPECT_EQ(after.dwLength, 32u);
    EXPECT_EQ(after.dwTotalPhys, 20000000u);
    EXPECT_EQ(after.dwAvailPhys, 5000000u);
    // The load is the share in use: 20000000 - 5000000 = 15000000, which is 75 percent of the
    // total.
    EXPECT_EQ(after.dwMemoryLoad, 75u);
}

TEST_F(HardwareStatusTest, EnumerationChecksTheEntrySizeAndReportsTheSpaceItNeeds) {
    onModel([](auto& model) {
        model.setConnection(ConnectionKind::Cellular, ConnectionPhase::Connected);
        model.setConnection(ConnectionKind::Desktop, ConnectionPhase::Connected);
    });
    runProgram([] {
        RASCONN entries[2] = {};
        DWORD count = 99;
        DWORD size = sizeof(entries);
        // A record is 52 bytes, so 48 is wrong. The buffer itself is large enough, which leaves
        // the entry size as the reason for the refusal.
        entries[0].dwSize = 48;
        EXPECT_EQ(RasEnumConnections(entries, &size, &count), static_cast<DWORD>(ERROR_INVALID_SIZE));

        entries[0].dwSize = sizeof(RASCONN);
        // There is room for one record while two connections are up. The call fails, yet it still
        // reports the count of 2 and the bytes needed, 2 * 52 = 104, so a caller can allocate and
        // try again.
        size = sizeof(RASCONN);
        EXPECT_EQ(RasEnumConnections(entries, &size, &count), static_cast<DWORD>(ERROR_BUFFER_TOO_SMALL));
        EXPECT_EQ(size, 104u);
        EXPECT_EQ(count, 2u);

        // The failed call wrote to size, so it is set again before the buffer is offered in full.
        size = sizeof(entries);
        EXPECT_EQ(RasEnumConnections(entries, &size, &count), 0u);
        EXPECT_EQ(count, 2u);
        // The test set the size in the first entry only, so this value shows that the call fills
        // it in for the ones after it.
        EXPECT_EQ(entries[1].dwSize, sizeof(RASCONN));
        EXPECT_EQ(std::u16string(entries[1].szEntryName), u"GPRS");
        EXPECT_EQ(RasEnumConnections(entries, nullptr, &count), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

        RASCONNSTATUS status{};
        // The handle comes from the successful listing above and is valid, so the wrong record
        // size is the one thing to refuse.
        status.dwSize = 300;
        EXPECT_EQ(RasGetConnectStatus(entries[0].hrasconn, &status), static_cast<DWORD>(ERROR_INVALID_SIZE));
        status.dwSize = sizeof(RASCONNSTATUS);
        // Now the size is right and the handle is a number the listing did not give.
        EXPECT_EQ(RasGetConnectStatus(HRASCONN{0x1234}, &status), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(RasGetConnectStatus(entries[0].hrasconn, nullptr),
                  static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(RasHangUp(HRASCONN{0x1234}), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    });
}

TEST_F(HardwareStatusTest, ThePassThroughIsListedBeforeTheCellularConnection) {
    // The cellular connection comes up first; the cable still heads the list.
    onModel([](auto& model) {
        model.setConnection(ConnectionKind::Cellular, ConnectionPhase::Connected);
        model.setConnection(ConnectionKind::Desktop, ConnectionPhase::Connected);
    });
    std::vector<SeenConnection> seen;
    runProgram([&] { seen = listConnections(); });
    // This stops the test before the indexing below if the listing is short.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].entryName, u"Desktop");
    EXPECT_EQ(seen[0].state, static_cast<RASCONNSTATE>(RASCS_Connected));
    // The device names are matched by a part of their text, so their full wording can change
    // without breaking this test.
    EXPECT_EQ(seen[0].deviceName.find(u"Cellular"), std::u16string::npos);
    EXPECT_EQ(seen[1].entryName, u"GPRS");
    EXPECT_EQ(seen[1].state, static_cast<RASCONNSTATE>(RASCS_Connected));
    EXPECT_NE(seen[1].deviceName.find(u"Cellular"), std::u16string::npos);
}

TEST_F(HardwareStatusTest, ADiallingConnectionIsListedWithoutAnAddressAndHangsUp) {
    // The phase is set directly on the model and stays at dialling until the program hangs up.
    onModel([](auto& model) { model.setConnection(ConnectionKind::Cellular, ConnectionPhase::Dialling); });
    std::vector<SeenConnection> dialling;
    std::string addressWhileDialling;
    // This and staleStatus start with the opposite of the expected outcome, so a step that is
    // skipped fails the test instead of passing unnoticed.
    DWORD hungUp = 1;
    std::vector<SeenConnection> afterwards;
    DWORD staleStatus = 0;
    runProgram([&] {
        dialling = listConnections();
        addressWhileDialling = hostAddressText();
        // If the listing is empty the program skips the hang-up and still runs to its end; the
        // size check after it then reports the failure.
        if (!dialling.empty()) {
            hungUp = RasHangUp(dialling[0].handle);
            RASCONNSTATUS status{};
            status.dwSize = sizeof(RASCONNSTATUS);
            // The handle is used again on purpose: once the connection is hung up, its old handle
            // must be refused.
            staleStatus = RasGetConnectStatus(dialling[0].handle, &status);
        }
        afterwards = listConnections();
    });
    ASSERT_EQ(dialling.size(), 1u);
    // The test asks that the state be neither connected nor disconnected, and leaves open which of
    // the states in between is reported.
    EXPECT_NE(dialling[0].state, static_cast<RASCONNSTATE>(RASCS_Connected));
    EXPECT_NE(dialling[0].state, static_cast<RASCONNSTATE>(RASCS_Disconnected));
    EXPECT_EQ(addressWhileDialling, "127.0.0.1");
    EXPECT_EQ(hungUp, 0u);
    EXPECT_EQ(staleStatus, static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(afterwards.empty());
    const auto events = machine->events().entries();
    // Needed before the subtraction below, which would wrap around for a shorter log because the
    // size is unsigned.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].text, "gprs hangup \"GPRS\""); // just before the program's exit
}

TEST_F(HardwareStatusTest, TheHostAddressIsThatOfTheLastConnectionMadeAndLoopBackWithoutOne) {
    std::vector<std::string> addresses;
    runProgram([&] { addresses.push_back(hostAddressText()); });
    onModel([](auto& model) { model.setConnection(ConnectionKind::Cellular, ConnectionPhase::Connected); });
    runProgram([&] { addresses.push_back(hostAddressText()); });
    onModel([](auto& model) { model.setConnection(ConnectionKind::Desktop, ConnectionPhase::Connected); });
    runProgram([&] {
        addresses.push_back(hostAddressText());
        // The list is read once, while both connections are up. Hanging up the first must leave
        // the second one's handle usable, as it is used two steps later.
        std::vector<SeenConnection> seen = listConnections();
        RasHangUp(seen.at(0).handle); // the pass-through
        addresses.push_back(hostAddressText());
        RasHangUp(seen.at(1).handle);
        addresses.push_back(hostAddressText());
    });
    const std::vector<std::string> expected{"127.0.0.1", "10.64.12.7", "169.254.2.2", "10.64.12.7",
                                            "127.0.0.1"};
    EXPECT_EQ(addresses, expected);
}

TEST_F(HardwareStatusTest, SocketCallsNeedTheLibraryStartedByTheirOwnProcess) {
    // The defaults are the values a working library would give, so a call that is not made cannot
    // pass for a refusal.
    struct Seen {
        int nameResult = 0;
        int nameError = 0;
        bool resolved = true;
        int resolveError = 0;
        int cleanupResult = 0;
        int cleanupError = 0;
    };
    auto unstarted = [](Seen& seen) {
        char name[64];
        seen.nameResult = gethostname(name, static_cast<int>(sizeof(name)));
        // Each error is read straight after its call, before the next call can replace it.
        seen.nameError = WSAGetLastError();
        // The device's default name is asked for, so that the failure comes from the library not
        // being started and not from an unknown name.
        seen.resolved = gethostbyname("PocketPC") != nullptr;
        seen.resolveError = WSAGetLastError();
        seen.cleanupResult = WSACleanup();
        seen.cleanupError = WSAGetLastError();
    };
    auto check = [](const Seen& seen) {
        EXPECT_EQ(seen.nameResult, SOCKET_ERROR);
        EXPECT_EQ(seen.nameError, WSANOTINITIALISED);
        EXPECT_FALSE(seen.resolved);
        EXPECT_EQ(seen.resolveError, WSANOTINITIALISED);
        EXPECT_EQ(seen.cleanupResult, SOCKET_ERROR);
        EXPECT_EQ(seen.cleanupError, WSANOTINITIALISED);
    };
    Seen fresh;
    runProgram([&] { unstarted(fresh); });
    check(fresh);

    // A process that starts twice needs two clean-ups; another process has started nothing.
    std::vector<int> results;
    // Starts are counted per process, and the library stays usable until the count is back at
    // zero.
    runProgram([&] {
        WSADATA data{};
        results.push_back(WSAStartup(MAKEWORD(1, 1), &data));
        results.push_back(WSAStartup(MAKEWORD(2, 2), &data));
        results.push_back(WSACleanup());
        char name[64];
        results.push_back(gethostname(name, static_cast<int>(sizeof(name))));
        results.push_back(WSACleanup());
        results.push_back(gethostname(name, static_cast<int>(sizeof(name))));
    });
    // Two starts bring the count to 2. The first clean-up leaves 1, so gethostname still answers
    // 0; the second leaves 0, and the same call then fails.
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 0, SOCKET_ERROR}));
}

TEST_F(HardwareStatusTest, StartUpAcceptsVersionsFromOneOne) {
    struct Case {
        WORD requested;
        int result;
        WORD granted;
    };
    // The version granted is the one asked for, up to 2.2, so 3.0 gets 2.2. Anything below 1.1 is
    // refused, yet the record still names 2.2. MAKEWORD puts the major number in the low byte, so
    // the words do not sort as versions do: 2.0 is 0x0002, less than 1.1 at 0x0101.
    const std::vector<Case> cases{{MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
                                  {MAKEWORD(2, 0), 0, MAKEWORD(2, 0)},
                                  {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
                                  {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},
                                  {MAKEWORD(1, 0), WSAVERNOTSUPPORTED, MAKEWORD(2, 2)},
                                  {MAKEWORD(0, 9), WSAVERNOTSUPPORTED, MAKEWORD(2, 2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        // This start value is neither success nor SOCKET_ERROR, so it can only remain if the
        // program did not get to the call.
        int result = -2;
        WSADATA data{};
        int cleanup = -2;
        runProgram([&] {
            result = WSAStartup(c.requested, &data);
            cleanup = WSACleanup();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(data.wVersion, c.granted);
        EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
        // A refused start does not count as one, so the clean-up after it has nothing to undo and
        // fails.
        EXPECT_EQ(cleanup, c.result == 0 ? 0 : SOCKET_ERROR);
    }
}

TEST_F(HardwareStatusTest, TheHostNameComesFromTheIdentityKeyAndOnlyItResolves) {
    std::string defaultName;
    std::string ownName;
    int smallBuffer = 0;
    int smallError = 0;
    bool otherResolved = true;
    int otherError = 0;
    std::string upperCaseAddress;
    runProgram([&] {
        WSADATA data{};
        WSAStartup(MAKEWORD(1, 1), &data);
        char name[512] = {};
        gethostname(name, static_cast<int>(sizeof(name)));
        // Copied right away, as the same buffer receives the new name later.
        defaultName = name;

        HKEY key = nullptr;
        DWORD disposition = 0;
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Ident", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       &disposition);
        const std::u16string text = u"Handheld7";
        // The length is in bytes and includes the terminating NUL: 9 characters plus 1, at 2 bytes
        // each, make 20.
        RegSetValueEx(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
        // The library was started before the key changed, so this shows that the name is read at
        // each call and not once at start-up.
        gethostname(name, static_cast<int>(sizeof(name)));
        ownName = name;
        smallBuffer = gethostname(name, 9); // no room for the terminating NUL
        smallError = WSAGetLastError();
        otherResolved = gethostbyname("example.org") != nullptr;
        otherError = WSAGetLastError();
        // The name is stored as "Handheld7", so this lookup succeeds only if case is ignored. No
        // connection is up in this test, hence the loop-back address expected below.
        if (hostent* entry = gethostbyname("HANDHELD7")) {
            in_addr address{};
            std::memcpy(&address.s_addr, entry->h_addr_list[0], sizeof(address.s_addr));
            upperCaseAddress = inet_ntoa(address);
        }
        WSACleanup();
    });
    EXPECT_EQ(defaultName, "PocketPC");
    EXPECT_EQ(ownName, "Handheld7");
    EXPECT_EQ(smallBuffer, SOCKET_ERROR);
    EXPECT_EQ(smallError, WSAEFAULT);
    EXPECT_FALSE(otherResolved);
    EXPECT_EQ(otherError, WSAHOST_NOT_FOUND);
    EXPECT_EQ(upperCaseAddress, "127.0.0.1");
}

TEST(HardwareModelReset, AnotherMachineStartsWithFreshHardware) {
    {
        // The inner scope destroys the first machine before the second one boots, so the changed
        // level could only reach the second through something left behind.
        BootedMachine first;
        first->execute([] { platform::hardware::hardware().setBatteryPercent(3); });
    }
    BootedMachine second;
    BYTE percent = 0;
    second->execute([&] { percent = platform::hardware::hardware().power().batteryPercent; });
    // A fresh model starts with a full battery; a 3 here would mean that the first machine's
    // setting had survived.
    EXPECT_EQ(percent, 100);
}

} // namespace
