// The phone and divert profiles that the resident program writes on its first start, as the
// registry store holds them: every value with its type and its exact bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/host/machine.h"
#include "platform/host/registry_store.h"
#include "platform/registry.h"
#include "support/booted_machine.h"

namespace {

// Checks the profiles that the resident program stores on its first start by comparing text
// exports of the registry with expected text. The fixture launches the program on a booted machine
// and lets it run before each test body. The tests then walk the two tables below, build the full
// export expected for each key and compare it with what exportKey reads. Since whole strings are
// compared, an additional value, another type or a different order of values fails as surely as a
// wrong number.
struct PhoneDefault {
    const char* name;
    int systemVolume;
    int ringerVolume;
    int ringType;
    int vibrate;
};

// The position in the table is the digit in the key name: "Outdoor" at position 2 is expected
// under P2. Reordering rows therefore changes what is tested.
const PhoneDefault PHONE_DEFAULTS[] = {
    {"Normal", 8, 4, 4, 0},        {"Silent", 0, 0, 6, 0},        {"Outdoor", 10, 5, 4, 0},
    {"Meeting", 0, 0, 6, 1},       {"Loud", 10, 5, 0, 0},         {"User Define 1", 5, 2, 0, 0},
    {"User Define 2", 5, 2, 0, 0}, {"User Define 3", 5, 2, 0, 0},
};

// Position matters here too: "Home" at position 2 is expected under C2.
const char* const DIVERT_DEFAULTS[] = {"Office",    "Office 2",      "Home",          "Home 2",
                                       "My Friend", "User Define 1", "User Define 2", "User Define 3"};

// Gives the export's spelling of a dword, eight upper-case hex digits: 10 becomes 0x0000000A. That
// is ten characters and a NUL, so 16 bytes are enough.
std::string dword(int value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(value));
    return text;
}

class ProfileDefaults : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("HANDSET_MODULE_DIR", HANDSET_MODULE_DIR, 1);
        // A failed launch is fatal in SetUp, so the test body is then skipped.
        auto pid = (*m_machine).launch(u"\\Windows\\norvplus.exe", u"");
        ASSERT_TRUE(pid.ok()) << pid.error();
        // The program writes its defaults while the machine runs, so the tests read the keys only
        // after this.
        m_machine->runFor(500);
    }

    // The export of one key: a text value shown as sz holds exactly its characters and one
    // terminating NUL, a dword exactly four bytes; other lengths would show as raw bytes.
    std::string exportKey(const std::u16string& path) {
        std::string exported;
        // The lambda fills a local by reference, so this relies on execute finishing the work
        // before it returns.
        m_machine->execute([&] { exported = platform::exportRegistryText(HKEY_CURRENT_USER, path); });
        return exported;
    }

    testing_support::BootedMachine m_machine;
};

TEST_F(ProfileDefaults, FirstStartWritesTheEightPhoneProfilesValueByValue) {
    // The bound is written out, so it must change together with the table's length.
    for (int i = 0; i < 8; ++i) {
        const PhoneDefault& profile = PHONE_DEFAULTS[i];
        std::string index = std::to_string(i);
        std::string expected = "# device registry export\n"
                               "key HKCU\\Software\\Norv\\NorvPlus\\P" +
                               index +
                               "\n"
                               "value \"Name\" sz \"" +
                               profile.name +
                               "\"\n"
                               "value \"Sound\" sz \"Windows Default .wav\"\n"
                               "value \"SYSVOL\" dword " +
                               dword(profile.systemVolume) +
                               "\n"
                               "value \"PHNVOL\" dword " +
                               dword(profile.ringerVolume) +
                               "\n"
                               "value \"RINGTYPE\" dword " +
                               dword(profile.ringType) +
                               "\n"
                               "value \"VIBRATE\" dword " +
                               dword(profile.vibrate) + "\n";
        // The index is added as one character, which works only for 0 to 9.
        std::u16string path =
            u"Software\\Norv\\NorvPlus\\P" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        EXPECT_EQ(exportKey(path), expected) << "profile " << i;
    }
}

TEST_F(ProfileDefaults, FirstStartWritesTheEightDivertProfilesWithEmptyNumbers) {
    for (int i = 0; i < 8; ++i) {
        std::string index = std::to_string(i);
        // Empty numbers are stored as a lone terminator, two bytes.
        std::string expected = "# device registry export\n"
                               "key HKCU\\Software\\Norv\\NorvPlus\\C" +
                               index +
                               "\n"
                               "value \"Name\" sz \"" +
                               std::string(DIVERT_DEFAULTS[i]) +
                               "\"\n"
                               "value \"ALL\" sz \"\"\n"
                               "value \"NA\" sz \"\"\n"
                               "value \"NOANS\" sz \"\"\n"
                               "value \"BUSY\" sz \"\"\n";
        std::u16string path =
            u"Software\\Norv\\NorvPlus\\C" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        // A mismatch is not fatal, so one run reports every profile that differs.
        EXPECT_EQ(exportKey(path), expected) << "profile " << i;
    }
}

} // namespace
