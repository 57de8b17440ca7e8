// The telephony interface over the device's cellular network: the records it fills, the
// forwarding it reports and changes, and the failures it reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/network/cellular_network_model.h"
#include "platform/host/cellular_network.h"
#include "support/test_program.h"

namespace {

using device::network::CellularNetworkModel;
using device::network::ForwardCondition;

// TAPI keeps the major version in the high word and the minor one in the low word, so this asks
// for 2.0. Initialising, opening and the capability queries all pass the same value.
constexpr DWORD kApi = 0x00020000;

// Global because a line callback is a plain function and cannot capture the fixture. SetUp empties
// it so that entries do not carry over from one test to the next.
std::vector<std::string> g_callbacks;

// Keeps the message and its first two parameters and drops the rest. The second is cast to LONG so
// that a negative error code prints as negative; a successful LINE_REPLY to request 7 is kept as
// "12 7 0".
void recordCallback(DWORD, DWORD message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR param2, DWORD_PTR) {
    g_callbacks.push_back(std::to_string(message) + " " + std::to_string(param1) + " " +
                          std::to_string(static_cast<LONG>(param2)));
}

/// The line application and the cellular line of a test program, opened as the resident program
/// opens them.
struct Line {
    HLINEAPP app = 0;
    HLINE line = 0;
    DWORD devices = 0;
    LONG initResult = 0;

    // Records the result instead of asserting on it, since one test needs initialisation to fail.
    // The line is opened only after success, so otherwise its handle stays zero and the destructor
    // leaves it alone.
    Line() {
        LINEINITIALIZEEXPARAMS params{};
        params.dwTotalSize = sizeof(params);
        // Callbacks then arrive through a hidden window on this thread, so none is heard until the
        // thread dispatches messages.
        params.dwOptions = LINEINITIALIZEEXOPTION_USEHIDDENWINDOW;
        DWORD version = kApi;
        initResult = lineInitializeEx(&app, nullptr, recordCallback, u"test", &devices, &version, &params);
        if (initResult == 0) {
            // Device 1 is the cellular line and device 0 the infrared port, the order that the
            // capabilities test pins.
            lineOpen(app, 1, &line, kApi, 0, 0, LINECALLPRIVILEGE_OWNER,
                     LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM, nullptr);
        }
    }
    // The line is closed before the application it was opened under is shut down.
    ~Line() {
        if (line) {
            lineClose(line);
        }
        if (app) {
            lineShutdown(app);
        }
    }
};

// The size counts bytes, not characters, and takes in the terminator, which is trimmed off: 28
// bytes give 14 characters, of which "Cellular Line" keeps 13. The caller must pass an offset and
// size that lie within the record.
std::u16string textAt(const std::vector<BYTE>& record, DWORD offset, DWORD size) {
    std::u16string text(size / sizeof(WCHAR), u'\0');
    std::memcpy(text.data(), record.data() + offset, size);
    while (!text.empty() && text.back() == 0) {
        text.pop_back();
    }
    return text;
}

// PeekMessage returns at once when the queue is empty, so this drains what has arrived without
// waiting for more, as GetMessage would.
void pumpMessages() {
    MSG message{};
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&message);
    }
}

class TelephonyLineTest : public testing_support::TestProgramFixture {
  protected:
    void SetUp() override {
        TestProgramFixture::SetUp();
        g_callbacks.clear();
        network = device::network::networkOf(*machine);
        ASSERT_NE(network, nullptr);
    }

    // The time given to runFor must cover the body's own Sleep calls, because the checks after run
    // read what the body left in captured locals. An ASSERT inside a body returns from that body
    // alone.
    void run(std::function<void()> body) {
        ASSERT_TRUE(start(std::move(body)).ok());
        machine->runFor(10000);
    }

    // Borrowed from the machine and never freed here.
    CellularNetworkModel* network = nullptr;
};

TEST_F(TelephonyLineTest, DevCapsReportTheNeededSizeThenTheLineNameAtItsOffset) {
    std::vector<std::u16string> names;
    std::vector<DWORD> neededSizes;
    run([&] {
        Line line;
        ASSERT_EQ(line.initResult, 0);
        for (DWORD device = 0; device < line.devices; ++device) {
            std::vector<BYTE> caps(sizeof(LINEDEVCAPS));
            auto* header = reinterpret_cast<LINEDEVCAPS*>(caps.data());
            // The caller states its room in dwTotalSize. With just the fixed part the call still
            // succeeds, leaves the name out and reports the size that would hold it.
            header->dwTotalSize = sizeof(LINEDEVCAPS);
            ASSERT_EQ(lineGetDevCaps(line.app, device, kApi, 0, header), 0);
            EXPECT_EQ(header->dwLineNameSize, 0u) << "no room for the name in the fixed part";
            neededSizes.push_back(header->dwNeededSize);
            caps.resize(header->dwNeededSize);
            // The resize may have moved the buffer, so the header pointer is taken again before
            // the larger size is written through it.
            header = reinterpret_cast<LINEDEVCAPS*>(caps.data());
            header->dwTotalSize = static_cast<DWORD>(caps.size());
            ASSERT_EQ(lineGetDevCaps(line.app, device, kApi, 0, header), 0);
            EXPECT_EQ(header->dwLineNameOffset, sizeof(LINEDEVCAPS));
            names.push_back(textAt(caps, header->dwLineNameOffset, header->dwLineNameSize));
        }
        // 100 bytes cannot hold even the fixed part, so the call fails instead of filling in what
        // fits.
        std::vector<BYTE> tooSmall(100);
        reinterpret_cast<LINEDEVCAPS*>(tooSmall.data())->dwTotalSize = 100;
        EXPECT_EQ(lineGetDevCaps(line.app, 0, kApi, 0, reinterpret_cast<LINEDEVCAPS*>(tooSmall.data())),
                  LINEERR_STRUCTURETOOSMALL);
        // Valid devices run from 0 to devices - 1, so this is the first invalid one. The record is
        // still too small, which shows that the device is checked before the size.
        EXPECT_EQ(
            lineGetDevCaps(line.app, line.devices, kApi, 0, reinterpret_cast<LINEDEVCAPS*>(tooSmall.data())),
            LINEERR_BADDEVICEID);
    });
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Infrared Port", u"Cellular Line"}));
    // sizeof of the literal counts its terminator: 14 characters of two bytes, 28 in all.
    EXPECT_EQ(neededSizes[1], sizeof(LINEDEVCAPS) + sizeof(u"Cellular Line"));
}

TEST_F(TelephonyLineTest, AddressStatusListsEveryEntryWithOffsetsFromTheRecordStart) {
    machine->execute([&] {
        // The uneven lengths, one of them zero, make a wrong offset or size show up as wrong text.
        // An empty number still counts as a condition that is on and is listed with no
        // destination.
        network->setForwarding(ForwardCondition::Unconditional, u"+441");
        network->setForwarding(ForwardCondition::Busy, u"+4422");
        network->setForwarding(ForwardCondition::NoAnswer, u"");
        network->setForwarding(ForwardCondition::Unavailable, u"0800");
    });
    std::vector<std::pair<DWORD, std::u16string>> entries;
    // Starts at a value the test does not expect, so a body that stopped before the query cannot
    // pass for a count of zero.
    DWORD reportedCount = 99;
    run([&] {
        Line line;
        LINEADDRESSSTATUS probe{};
        probe.dwTotalSize = sizeof(probe);
        ASSERT_EQ(lineGetAddressStatus(line.line, 0, &probe), 0);
        reportedCount = probe.dwForwardNumEntries;
        std::vector<BYTE> status(probe.dwNeededSize);
        auto* header = reinterpret_cast<LINEADDRESSSTATUS*>(status.data());
        header->dwTotalSize = probe.dwNeededSize;
        ASSERT_EQ(lineGetAddressStatus(line.line, 0, header), 0);
        EXPECT_EQ(header->dwUsedSize, probe.dwNeededSize);
        for (DWORD index = 0; index < header->dwForwardNumEntries; ++index) {
            LINEFORWARD entry{};
            std::memcpy(&entry, status.data() + header->dwForwardOffset + index * sizeof(LINEFORWARD),
                        sizeof(entry));
            // The destination offset counts from the start of the whole record, not from the
            // entry, so textAt gets the record.
            entries.emplace_back(entry.dwForwardMode,
                                 textAt(status, entry.dwDestAddressOffset, entry.dwDestAddressSize));
        }
        // The line has the single address 0, so 1 is already out of range.
        EXPECT_EQ(lineGetAddressStatus(line.line, 1, header), LINEERR_INVALADDRESSID);
    });
    EXPECT_EQ(reportedCount, 0u) << "a record too small for the list reports none of it";
    // Voice, then data: each condition that is on once per service class, in a fixed order.
    using Entry = std::pair<DWORD, std::u16string>;
    // The Unavailable condition is reported as BUSYNA. Four conditions in two service classes make
    // eight entries.
    const std::vector<Entry> perClass{{LINEFORWARDMODE_UNCOND, u"+441"},
                                      {LINEFORWARDMODE_BUSY, u"+4422"},
                                      {LINEFORWARDMODE_NOANSW, u""},
                                      {LINEFORWARDMODE_BUSYNA, u"0800"}};
    std::vector<Entry> expected = perClass;
    expected.insert(expected.end(), perClass.begin(), perClass.end());
    EXPECT_EQ(entries, expected);
}

TEST_F(TelephonyLineTest, AForwardRequestChangesTheNetworkAfterItsDelayAndRepliesThroughTheCallback) {
    LONG requestId = 0;
    std::vector<std::string> seenBeforeReply;
    run([&] {
        Line line;
        const std::u16string number = u"+4412345";
        // The 8 bytes are the two DWORDs ahead of the entry array. One entry follows, then the
        // number with its terminator: 9 characters, 18 bytes.
        std::vector<BYTE> block(8 + sizeof(LINEFORWARD) + (number.size() + 1) * 2);
        auto* list = reinterpret_cast<LINEFORWARDLIST*>(block.data());
        list->dwTotalSize = static_cast<DWORD>(block.size());
        list->dwNumEntries = 1;
        list->ForwardList[0].dwForwardMode = LINEFORWARDMODE_BUSY;
        list->ForwardList[0].dwDestAddressSize = static_cast<DWORD>((number.size() + 1) * 2);
        list->ForwardList[0].dwDestAddressOffset = 8 + sizeof(LINEFORWARD);
        std::memcpy(block.data() + 8 + sizeof(LINEFORWARD), number.c_str(), (number.size() + 1) * 2);
        // A positive result is only a request id; the outcome comes later in a LINE_REPLY that
        // carries the same id.
        requestId = lineForward(line.line, 0, 0, list, 30, nullptr, nullptr);
        // Sleep dispatches nothing, so each wait is followed by a pump. The two looks, at 1000 and
        // 2500 ms, put the reply between them.
        Sleep(1000);
        pumpMessages();
        seenBeforeReply = g_callbacks;
        Sleep(1500);
        pumpMessages();

        // A destination that lies outside the list is refused before anything reaches the network.
        list->ForwardList[0].dwDestAddressOffset = 4000;
        EXPECT_EQ(lineForward(line.line, 0, 0, list, 30, nullptr, nullptr), LINEERR_INVALPARAM);
    });
    EXPECT_GT(requestId, 0);
    EXPECT_TRUE(seenBeforeReply.empty());
    // The open line hears the forwarding change first (LINE_ADDRESSSTATE, forward), then the reply.
    EXPECT_EQ(g_callbacks, (std::vector<std::string>{"0 0 128", "12 " + std::to_string(requestId) + " 0"}));
    // The terminator counted in the destination size does not become part of the stored number.
    EXPECT_EQ(network->forwardingOf(ForwardCondition::Busy), std::optional<std::u16string>(u"+4412345"));
}

TEST_F(TelephonyLineTest, RefusedRequestsFailAtOnceAndChangeNothing) {
    machine->execute([&] {
        network->setForwarding(ForwardCondition::Busy, u"+44");
        // The one forced failure is used up by the first request below, so the second fails for
        // lack of a network alone.
        network->failNextRequests(1);
    });
    std::vector<LONG> results;
    run([&] {
        Line line;
        // A null list asks for all forwarding to be cancelled, so the busy number still being
        // there at the end proves that neither request took effect.
        results.push_back(lineForward(line.line, 0, 0, nullptr, 30, nullptr, nullptr));
        network->setService(platform::RadioService::NoNetwork);
        results.push_back(lineForward(line.line, 0, 0, nullptr, 30, nullptr, nullptr));
        network->setService(platform::RadioService::On);
        // Longer than the 2500 ms within which an accepted request is seen to finish, so a change
        // made late would show.
        Sleep(3000);
    });
    EXPECT_EQ(results, (std::vector<LONG>{LINEERR_OPERATIONFAILED, LINEERR_OPERATIONUNAVAIL}));
    EXPECT_EQ(network->forwardingOf(ForwardCondition::Busy), std::optional<std::u16string>(u"+44"));
}

TEST_F(TelephonyLineTest, TheOperatorQueryAnswersForEachServiceState) {
    struct Case {
        platform::RadioService service;
        LONG result;
        std::u16string longName;
    };
    const Case cases[] = {
        {platform::RadioService::On, 0, u"A network with a name far longer than the field"},
        {platform::RadioService::NoNetwork, 0, u""},
        {platform::RadioService::Unavailable, LINEERR_RESOURCEUNAVAIL, u""},
        {platform::RadioService::Flight, LINEERR_OPERATIONFAILED, u""},
    };
    machine->execute([&] { network->setOperator({cases[0].longName, u"Short", u"23499"}); });
    std::vector<LONG> results;
    std::vector<std::u16string> names;
    run([&] {
        Line line;
        for (const Case& c : cases) {
            network->setService(c.service);
            // Zeroed on each pass, so a name from the state before cannot show up after a failed
            // call.
            LINEOPERATOR record{};
            results.push_back(lineGetCurrentOperator(line.line, &record));
            names.emplace_back(record.lpszLongName);
        }
    });
    EXPECT_EQ(results, (std::vector<LONG>{0, 0, LINEERR_RESOURCEUNAVAIL, LINEERR_OPERATIONFAILED}));
    // The name is cut one short of the field to leave room for its terminator.
    EXPECT_EQ(names[0], cases[0].longName.substr(0, MAX_LENGTH_OPERATOR_LONG_NAME - 1));
    EXPECT_EQ(names[1], u"");
}

TEST_F(TelephonyLineTest, AnImageWithoutTelephonyCannotInitialiseIt) {
    LONG result = 0;
    run([&] {
        HKEY key = nullptr;
        DWORD disposition = 0;
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Comm\\Telephony", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       &disposition);
        DWORD off = 0;
        // The flag must be off before the Line is built, since its constructor is what initialises
        // telephony.
        RegSetValueEx(key, u"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof(off));
        RegCloseKey(key);
        Line line;
        result = line.initResult;
    });
    EXPECT_EQ(result, LINEERR_NODRIVER);
}

} // namespace
