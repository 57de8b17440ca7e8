// The vibrator pulse on a call response: 1.5 s of the vibrator when the option is on, nothing when
// it is off. Seen through the device event log's vibrator lines and their times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "device/image.h"
#include "platform/host/event_log.h"
#include "platform/host/machine.h"
#include "platform/host/registry_store.h"
#include "platform/registry.h"
#include "support/booted_machine.h"

namespace {

const UINT MSG_CALL_VIBRATE = 1025;

class CallVibrate : public ::testing::Test {
  protected:
    // Starts the resident program with the given "Settings" text and gives it time to settle.
    void start(const std::u16string& settings) {
        setenv("HANDSET_MODULE_DIR", HANDSET_MODULE_DIR, 1);
        m_machine->execute([&] {
            HKEY key = nullptr;
            RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr);
            RegSetValueEx(key, u"Settings", 0, REG_SZ, reinterpret_cast<const BYTE*>(settings.c_str()),
                          static_cast<DWORD>((settings.size() + 1) * sizeof(WCHAR)));
            RegCloseKey(key);
        });
        auto pid = m_machine->launch(u"\\Windows\\norvplus.exe", u"");
        ASSERT_TRUE(pid.ok()) << pid.error();
        m_machine->runFor(500);
        m_mainWindow = m_machine->findWindow(u"__NORVPLUS__", std::nullopt);
        ASSERT_NE(m_mainWindow, nullptr);
    }

    std::vector<platform::EventLog::Entry> vibratorLines() {
        std::vector<platform::EventLog::Entry> lines;
        for (const platform::EventLog::Entry& entry : m_machine->events().entries()) {
            if (entry.text.rfind("vibrator", 0) == 0)
                lines.push_back(entry);
        }
        return lines;
    }

    testing_support::BootedMachine m_machine;
    HWND m_mainWindow = nullptr;
};

TEST_F(CallVibrate, ACallResponseRunsTheVibratorForOneAndAHalfSeconds) {
    // Character 9 of "Settings" is the vibrate-on-answer option.
    start(u"0000000001000000");
    std::uint64_t posted = m_machine->uptimeMs();
    ASSERT_TRUE(m_machine->post(m_mainWindow, MSG_CALL_VIBRATE, 0, 0));
    m_machine->runFor(2000);

    std::vector<platform::EventLog::Entry> lines = vibratorLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "vibrator on");
    EXPECT_EQ(lines[1].text, "vibrator off");
    EXPECT_LT(lines[0].timeMs - posted, 50u);
    EXPECT_EQ(lines[1].timeMs - lines[0].timeMs, 1500u);
}

TEST_F(CallVibrate, WithTheOptionOffACallResponseDoesNothing) {
    start(u"1111111110111111");
    ASSERT_TRUE(m_machine->post(m_mainWindow, MSG_CALL_VIBRATE, 0, 0));
    m_machine->runFor(2000);
    EXPECT_TRUE(vibratorLines().empty());
}

} // namespace
