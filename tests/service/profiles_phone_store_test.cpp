// The phone profile store's own rules for reading and writing a profile's subkey. The store's
// source is built into this test and run on a booted device's registry.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/registry_store.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "support/booted_machine.h"

#include "service/phone_profiles.cpp"
// The value helpers that both profile stores and the sound settings use are built in once, here.
#include "service/registry_values.cpp"

// The module whose strings the defaults load; the application test sets it to the resident
// program's module.
HINSTANCE programInstance = nullptr;

namespace {

class PhoneProfileStore : public ::testing::Test {
  protected:
    void onDevice(const std::function<void()>& work) { m_machine->execute(work); }

    // Writes raw values into P<index>, creating it.
    void writeProfileKey(int index, const std::function<void(HKEY)>& write) {
        onDevice([&] {
            std::u16string path =
                u"Software\\Norv\\NorvPlus\\P" + std::u16string(1, static_cast<char16_t>(u'0' + index));
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                     &key, nullptr),
                      ERROR_SUCCESS);
            write(key);
            RegCloseKey(key);
        });
    }

    static void writeNumberValue(HKEY key, const WCHAR* name, DWORD value) {
        RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    }

    static void writeTextValue(HKEY key, const WCHAR* name, const std::u16string& value) {
        RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    }

    PhoneProfile load(int index) {
        PhoneProfile loaded = {};
        onDevice([&] {
            loadPhoneProfile(index);
            loaded = profileRecord;
        });
        return loaded;
    }

    std::string exportKey(const std::u16string& path) {
        std::string exported;
        onDevice([&] { exported = platform::exportRegistryText(HKEY_CURRENT_USER, path); });
        return exported;
    }

    testing_support::BootedMachine m_machine;
};

TEST_F(PhoneProfileStore, EachValueLoadsOnItsOwnAndVibrateBecomesOneOrZero) {
    writeProfileKey(4, [](HKEY key) {
        writeTextValue(key, u"Name", u"Car");
        writeTextValue(key, u"Sound", u"Beep.wav");
        // A number stored in fewer than four bytes fits the four-byte buffer and is read; one of
        // more bytes does not fit and counts as missing.
        const BYTE shortNumber[2] = {9, 0};
        RegSetValueEx(key, u"SYSVOL", 0, REG_BINARY, shortNumber, sizeof(shortNumber));
        const BYTE longNumber[5] = {3, 0, 0, 0, 0};
        RegSetValueEx(key, u"PHNVOL", 0, REG_DWORD, longNumber, sizeof(longNumber));
        writeNumberValue(key, u"RINGTYPE", 5);
        writeNumberValue(key, u"VIBRATE", 7);
    });
    PhoneProfile loaded = load(4);
    EXPECT_EQ(std::u16string(loaded.name), u"Car");
    EXPECT_EQ(std::u16string(loaded.sound), u"Beep.wav");
    EXPECT_EQ(loaded.systemVolume, 9);
    EXPECT_EQ(loaded.ringerVolume, 0);
    EXPECT_EQ(loaded.ringType, 5);
    EXPECT_EQ(loaded.vibrate, 1);

    onDevice([] { savePhoneProfile(4); });
    EXPECT_EQ(exportKey(u"Software\\Norv\\NorvPlus\\P4"), "# device registry export\n"
                                                          "key HKCU\\Software\\Norv\\NorvPlus\\P4\n"
                                                          "value \"Name\" sz \"Car\"\n"
                                                          "value \"Sound\" sz \"Beep.wav\"\n"
                                                          "value \"SYSVOL\" dword 0x00000009\n"
                                                          "value \"PHNVOL\" dword 0x00000000\n"
                                                          "value \"RINGTYPE\" dword 0x00000005\n"
                                                          "value \"VIBRATE\" dword 0x00000001\n");
}

TEST_F(PhoneProfileStore, MissingProfilesLoadCleared) {
    writeProfileKey(5, [](HKEY key) {
        writeTextValue(key, u"Name", u"Five");
        writeNumberValue(key, u"SYSVOL", 4);
        writeNumberValue(key, u"VIBRATE", 1);
    });
    for (int index : {-1, 6}) {
        load(5);
        PhoneProfile loaded = load(index);
        EXPECT_EQ(std::u16string(loaded.name), u"") << index;
        EXPECT_EQ(std::u16string(loaded.sound), u"") << index;
        EXPECT_EQ(loaded.systemVolume, 0) << index;
        EXPECT_EQ(loaded.vibrate, 0) << index;
    }
}

TEST_F(PhoneProfileStore, LongTextsAreCutToTheFieldOrLeftOut) {
    // The cut of a long name at 79 units would split the surrogate pair in units 78 and 79.
    std::u16string pairAtCut = std::u16string(78, u'n') + u"\xD83D\xDE00" + u"tail";
    writeProfileKey(2, [&](HKEY key) {
        writeTextValue(key, u"Name", std::u16string(200, u'x'));
        // 256 characters do not fit the 512-byte buffer with their terminator.
        writeTextValue(key, u"Sound", std::u16string(256, u's'));
    });
    PhoneProfile loaded = load(2);
    EXPECT_EQ(std::u16string(loaded.name), std::u16string(79, u'x'));
    EXPECT_EQ(std::u16string(loaded.sound), u"");

    writeProfileKey(2, [&](HKEY key) {
        writeTextValue(key, u"Name", pairAtCut);
        writeTextValue(key, u"Sound", std::u16string(255, u's'));
    });
    loaded = load(2);
    EXPECT_EQ(std::u16string(loaded.name), std::u16string(78, u'n'));
    EXPECT_EQ(std::u16string(loaded.sound), std::u16string(255, u's'));
}

TEST_F(PhoneProfileStore, SavingCreatesTheKeyPathLevelByLevel) {
    onDevice([] {
        RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Norv");
        loadPhoneProfile(-1);
        lstrcpy(profileRecord.name, u"Night");
        profileRecord.ringType = -1;
        savePhoneProfile(7);
    });
    EXPECT_EQ(exportKey(u"Software\\Norv\\NorvPlus\\P7"), "# device registry export\n"
                                                          "key HKCU\\Software\\Norv\\NorvPlus\\P7\n"
                                                          "value \"Name\" sz \"Night\"\n"
                                                          "value \"Sound\" sz \"\"\n"
                                                          "value \"SYSVOL\" dword 0x00000000\n"
                                                          "value \"PHNVOL\" dword 0x00000000\n"
                                                          "value \"RINGTYPE\" dword 0xFFFFFFFF\n"
                                                          "value \"VIBRATE\" dword 0x00000000\n");
}

} // namespace
