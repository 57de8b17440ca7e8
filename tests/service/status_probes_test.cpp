// The status probes seen through what the resident program publishes after one status cycle:
// "BTRY" and the charging flag for the battery, "MEM" and "AVAIL" for memory, and the alarm and
// data connection flags of "Flags".
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "device/image.h"
#include "platform/host/device_settings.h"
#include "platform/host/hardware.h"
#include "platform/host/machine.h"
#include "platform/host/registry_store.h"
#include "platform/host/storage.h"
#include "platform/registry.h"
#include "platform/user.h"
#include "support/resident_machine.h"

namespace {

using platform::hardware::ConnectionKind;
using platform::hardware::ConnectionPhase;

const UINT STATUS_CYCLE_TIMER = 911;
const UINT MSG_TRAY_GPRS = 3003;
const LPARAM STYLUS_DOWN = WM_LBUTTONDOWN;

// Character positions in the published "Flags" text.
const std::size_t ALARM_FLAG = 1;
const std::size_t GPRS_FLAG = 2;
const std::size_t CHARGING_FLAG = 3;

class StatusProbes : public ::testing::Test {
  protected:
    void SetUp() override {
        m_image = m_folder.path() / "image";
        auto booted = testing_support::bootForResidentProgram(m_image);
        ASSERT_TRUE(booted.ok()) << booted.error();
        m_machine = std::move(booted.value());
        auto pid = m_machine->launch(u"\\Windows\\norvplus.exe", u"");
        ASSERT_TRUE(pid.ok()) << pid.error();
        // Past the start-up delay and the first status cycle.
        m_machine->runFor(11000);
        m_mainWindow = m_machine->findWindow(u"__NORVPLUS__", std::nullopt);
        ASSERT_NE(m_mainWindow, nullptr);
    }

    void onDevice(const std::function<void()>& work) { m_machine->execute(work); }

    // One status cycle, run at once as the status timer runs it.
    void runStatusCycle() {
        auto answered = m_machine->send(m_mainWindow, WM_TIMER, STATUS_CYCLE_TIMER, 0);
        ASSERT_TRUE(answered.ok()) << answered.error();
    }

    // The data of a published value as the store's text export writes it ("dword 0x..." or
    // "sz \"...\""); empty when the value is missing.
    std::string published(const std::string& name) {
        std::string exported;
        onDevice(
            [&] { exported = platform::exportRegistryText(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus"); });
        std::string prefix = "value \"" + name + "\" ";
        std::size_t at = exported.find(prefix);
        if (at == std::string::npos)
            return {};
        std::size_t end = exported.find('\n', at);
        return exported.substr(at + prefix.size(), end - at - prefix.size());
    }

    std::int64_t publishedNumber(const std::string& name) {
        std::string data = published(name);
        EXPECT_EQ(data.rfind("dword 0x", 0), 0u) << name << " is " << data;
        if (data.rfind("dword 0x", 0) != 0)
            return -1;
        return static_cast<std::int64_t>(std::stoul(data.substr(8), nullptr, 16));
    }

    char publishedFlag(std::size_t position) {
        std::string data = published("Flags");
        // sz "DAGC"
        EXPECT_EQ(data.size(), 9u) << data;
        return data.size() == 9 ? data[4 + position] : '?';
    }

    testing_support::TemporaryFolder m_folder;
    std::filesystem::path m_image;
    std::unique_ptr<platform::Machine> m_machine;
    HWND m_mainWindow = nullptr;
};

TEST_F(StatusProbes, AlarmIsOnWhenAnyOfTheThreeClockAlarmsHasANonZeroFirstByte) {
    runStatusCycle();
    EXPECT_EQ(publishedFlag(ALARM_FLAG), '0');

    // Only the third alarm: the first two are read and found off before it.
    onDevice([] { platform::hardware::setClockAlarm(2, true); });
    runStatusCycle();
    EXPECT_EQ(publishedFlag(ALARM_FLAG), '1');

    // 256 has a zero first byte: that alarm counts as off.
    onDevice([] {
        platform::hardware::setClockAlarm(2, false);
        ASSERT_TRUE(platform::importRegistryText(
                        "key HKLM\\Software\\Microsoft\\Clock\\0\nvalue \"AlarmFlags\" dword 256\n")
                        .ok());
    });
    runStatusCycle();
    EXPECT_EQ(publishedFlag(ALARM_FLAG), '0');

    // A key that is missing altogether is skipped.
    onDevice([] {
        HKEY root = HKEY_LOCAL_MACHINE;
        RegDeleteKey(root, u"Software\\Microsoft\\Clock\\1");
        ASSERT_TRUE(platform::importRegistryText(
                        "key HKLM\\Software\\Microsoft\\Clock\\2\nvalue \"AlarmFlags\" binary 03 00\n")
                        .ok());
    });
    runStatusCycle();
    EXPECT_EQ(publishedFlag(ALARM_FLAG), '1');
}

struct BatteryCase {
    const char* name;
    BYTE percent;
    BYTE flag;
    bool external;
    std::int64_t published;
};

class BatteryProbe : public StatusProbes, public ::testing::WithParamInterface<BatteryCase> {};

TEST_P(BatteryProbe, PublishesThePercentOrTheFlagsFallback) {
    const BatteryCase& c = GetParam();
    onDevice([&] {
        platform::hardware::HardwareModel& model = platform::hardware::hardware();
        model.setBatteryPercent(c.percent);
        model.setBatteryFlag(c.flag);
        model.setAcLine(c.external);
    });
    runStatusCycle();
    EXPECT_EQ(publishedNumber("BTRY"), c.published);
    EXPECT_EQ(publishedFlag(CHARGING_FLAG), c.external ? '1' : '0');
}

INSTANTIATE_TEST_SUITE_P(Readings, BatteryProbe,
                         ::testing::Values(BatteryCase{"reading", 87, 1, false, 87},
                                           BatteryCase{"readingOnExternalPower", 80, 9, true, 80},
                                           BatteryCase{"zeroHigh", 0, 1, false, 100},
                                           BatteryCase{"zeroLow", 0, 2, false, 50},
                                           BatteryCase{"noReadingCritical", 255, 4, false, 10},
                                           BatteryCase{"zeroHighAndCharging", 0, 9, true, 255},
                                           BatteryCase{"noReadingUnknownFlag", 255, 255, false, 255}),
                         [](const ::testing::TestParamInfo<BatteryCase>& info) { return info.param.name; });

struct MemoryCase {
    const char* name;
    std::uint32_t memoryTotal;
    std::uint32_t memoryFree;
    std::uint64_t storageTotal;
    std::uint64_t storageFree;
    std::int64_t percent;
};

class MemoryProbe : public StatusProbes, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryProbe, PublishesTheFreeShareOfMemoryAndStorageTogether) {
    const MemoryCase& c = GetParam();
    onDevice([&] {
        platform::hardware::hardware().setMemory(c.memoryTotal, c.memoryFree);
        platform::files::setStorage(c.storageTotal, c.storageFree);
    });
    runStatusCycle();
    EXPECT_EQ(publishedNumber("MEM"), c.percent);
    EXPECT_EQ(publishedNumber("AVAIL"), static_cast<std::int64_t>(c.memoryFree + c.storageFree));
}

// With a total of 21474840 bytes, free x 100 / total gives 99 where free / (total / 100) gives
// 100, so the two cases show which way each count was divided: up to 21474836 free bytes the
// product still fits in 32 bits and is used.
INSTANTIATE_TEST_SUITE_P(
    Figures, MemoryProbe,
    ::testing::Values(MemoryCase{"quarter", 10000000, 2500000, 10000000, 2500000, 25},
                      MemoryCase{"defaults", 33554432, 16777216, 33554432, 16777216, 50},
                      MemoryCase{"largestCountMultiplied", 10000000, 10000000, 11474840, 11474836, 99},
                      MemoryCase{"firstCountDividedFirst", 10000000, 10000000, 11474840, 11474837, 100},
                      MemoryCase{"nothingAtAll", 0, 0, 0, 0, 0},
                      MemoryCase{"lessThanAHundredBytesInAll", 0, 0, 50, 40, 80}),
    [](const ::testing::TestParamInfo<MemoryCase>& info) { return info.param.name; });

TEST_F(StatusProbes, DataConnectionIsTheFirstConnectedOneAndOnlyWhenItIsCellular) {
    runStatusCycle();
    EXPECT_EQ(publishedFlag(GPRS_FLAG), '0');

    onDevice([] {
        platform::hardware::hardware().setConnection(ConnectionKind::Cellular, ConnectionPhase::Dialling);
    });
    runStatusCycle();
    EXPECT_EQ(publishedFlag(GPRS_FLAG), '0') << "a connection still dialling gives no address";

    onDevice([] {
        platform::hardware::hardware().setConnection(ConnectionKind::Cellular, ConnectionPhase::Connected);
    });
    runStatusCycle();
    EXPECT_EQ(publishedFlag(GPRS_FLAG), '1');

    // The pass-through is listed first; once it is connected it is the connection in use.
    onDevice([] {
        platform::hardware::hardware().setConnection(ConnectionKind::Desktop, ConnectionPhase::Connected);
    });
    runStatusCycle();
    EXPECT_EQ(publishedFlag(GPRS_FLAG), '0');

    onDevice([] { platform::hardware::hardware().removeConnection(ConnectionKind::Desktop); });
    runStatusCycle();
    EXPECT_EQ(publishedFlag(GPRS_FLAG), '1');
}

TEST_F(StatusProbes, HangUpStopsAtTheFirstConnectedConnectionAndHangsUpOnlyCellular) {
    auto tapGprsIndicator = [&] {
        ASSERT_TRUE(m_machine->post(m_mainWindow, MSG_TRAY_GPRS, 0x3101, STYLUS_DOWN));
        m_machine->runFor(100);
    };
    auto listed = [&](ConnectionKind kind) {
        bool found = false;
        onDevice([&] { found = platform::hardware::hardware().find(kind).has_value(); });
        return found;
    };

    // The pass-through in use: nothing is hung up, not even the cellular one behind it.
    onDevice([] {
        platform::hardware::hardware().setConnection(ConnectionKind::Desktop, ConnectionPhase::Connected);
        platform::hardware::hardware().setConnection(ConnectionKind::Cellular, ConnectionPhase::Connected);
    });
    tapGprsIndicator();
    EXPECT_TRUE(listed(ConnectionKind::Desktop));
    EXPECT_TRUE(listed(ConnectionKind::Cellular));

    // A pass-through still dialling is stopped on the way to the cellular connection in use.
    onDevice([] {
        platform::hardware::hardware().setConnection(ConnectionKind::Desktop, ConnectionPhase::Dialling);
    });
    tapGprsIndicator();
    EXPECT_FALSE(listed(ConnectionKind::Desktop));
    EXPECT_FALSE(listed(ConnectionKind::Cellular));

    // A cellular connection still dialling is hung up.
    onDevice([] {
        platform::hardware::hardware().setConnection(ConnectionKind::Cellular, ConnectionPhase::Dialling);
    });
    tapGprsIndicator();
    EXPECT_FALSE(listed(ConnectionKind::Cellular));

    // The tap acts on the stylus going down only.
    onDevice([] {
        platform::hardware::hardware().setConnection(ConnectionKind::Cellular, ConnectionPhase::Connected);
    });
    ASSERT_TRUE(m_machine->post(m_mainWindow, MSG_TRAY_GPRS, 0x3101, WM_LBUTTONUP));
    m_machine->runFor(100);
    EXPECT_TRUE(listed(ConnectionKind::Cellular));
    tapGprsIndicator();
    EXPECT_FALSE(listed(ConnectionKind::Cellular));
}

} // namespace
