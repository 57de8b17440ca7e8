// The divert profile store's own rules: how a number read from the line matches a profile's
// number, which stored profile a set of forwarding numbers is taken for, and how profiles are
// loaded and saved. Nothing in the resident program reaches the matching yet except the line
// monitor, so the store's source is built into this test and run on a booted device's registry.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/registry_store.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "support/booted_machine.h"

#include "service/divert_profiles.cpp"

namespace {

void setText(WCHAR* field, int count, const std::u16string& text) {
    copyFieldText(field, count, text.c_str());
}

struct NumbersCase {
    const char16_t* lineNumber;
    const char16_t* profileNumber;
    int expected;
};

class NumbersMatch : public ::testing::TestWithParam<NumbersCase> {};

TEST_P(NumbersMatch, ComparesTheCommonTrailingPartWithoutRegardToCase) {
    EXPECT_EQ(numbersMatch(GetParam().lineNumber, GetParam().profileNumber), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, NumbersMatch,
    ::testing::Values(NumbersCase{u"0123456789", u"0123456789", 1},
                      // The profile's number with an international prefix or an extra leading zero.
                      NumbersCase{u"123456789", u"+123456789", 1},
                      NumbersCase{u"0123456789", u"00123456789", 1},
                      // The line's number may be the longer one as well.
                      NumbersCase{u"+44123456789", u"123456789", 1},
                      // Equal lengths, different first digit.
                      NumbersCase{u"1123456789", u"2123456789", 0},
                      // The shorter one is not the longer one's tail.
                      NumbersCase{u"123456789", u"123456780", 0}, NumbersCase{u"12345", u"1234", 0},
                      NumbersCase{u"*21*abc#", u"*21*ABC#", 1}));

// A set of numbers as read from the line; an empty text means that forwarding is off.
ForwardNumbers lineNumbers(const std::u16string& allCalls, const std::u16string& unavailable,
                           const std::u16string& busy, const std::u16string& noAnswer) {
    ForwardNumbers numbers = {};
    setText(numbers.allCalls, FORWARD_NUMBER_UNITS, allCalls);
    setText(numbers.unavailable, FORWARD_NUMBER_UNITS, unavailable);
    setText(numbers.busy, FORWARD_NUMBER_UNITS, busy);
    setText(numbers.noAnswer, FORWARD_NUMBER_UNITS, noAnswer);
    return numbers;
}

struct StoredProfile {
    const char16_t* name;
    const char16_t* allCalls;
    const char16_t* unavailable;
    const char16_t* busy;
    const char16_t* noAnswer;
};

// Eight profiles chosen so that each case below has one right answer.
const StoredProfile STORED_PROFILES[DIVERT_PROFILE_COUNT] = {
    {u"Office", u"", u"5550100", u"5550100", u"5550100"},
    {u"Office 2", u"", u"", u"5550199", u"5550199"},
    {u"Home", u"", u"5550200", u"", u""},
    {u"Home 2", u"5550300", u"5550301", u"5550302", u"5550303"},
    {u"My Friend", u"", u"", u"5550400", u""},
    {u"User Define 1", u"", u"+15550500", u"015550500", u"15550500"},
    {u"User Define 2", u"", u"", u"5550400", u""},
    {u"User Define 3", u"5550700", u"", u"", u""},
};

class DivertProfileStore : public ::testing::Test {
  protected:
    void onDevice(const std::function<void()>& work) { m_machine->execute(work); }

    void storeProfiles() {
        onDevice([] {
            for (int i = 0; i < DIVERT_PROFILE_COUNT; ++i) {
                const StoredProfile& stored = STORED_PROFILES[i];
                setText(divertRecord.name, DIVERT_FIELD_UNITS, stored.name);
                setText(divertRecord.allCalls, DIVERT_FIELD_UNITS, stored.allCalls);
                setText(divertRecord.unavailable, DIVERT_FIELD_UNITS, stored.unavailable);
                setText(divertRecord.busy, DIVERT_FIELD_UNITS, stored.busy);
                setText(divertRecord.noAnswer, DIVERT_FIELD_UNITS, stored.noAnswer);
                saveDivertProfile(i);
            }
        });
    }

    std::string exportKey(const std::u16string& path) {
        std::string exported;
        onDevice([&] { exported = platform::exportRegistryText(HKEY_CURRENT_USER, path); });
        return exported;
    }

    testing_support::BootedMachine m_machine;
};

struct MatchCase {
    const char* what;
    const char16_t* allCalls;
    const char16_t* unavailable;
    const char16_t* busy;
    const char16_t* noAnswer;
    int expected;
    // The name the working copy holds afterwards: the match, or the last profile examined.
    const char16_t* recordName;
};

const MatchCase MATCH_CASES[] = {
    // Forwarding of all calls decides alone: profile 3 has other numbers besides.
    {"all calls alone decide", u"5550300", u"", u"", u"", 3, u"Home 2"},
    {"all calls with other numbers", u"+5550700", u"999", u"999", u"999", 7, u"User Define 3"},
    {"all three conditions", u"", u"5550100", u"5550100", u"5550100", 0, u"Office"},
    // An extra number in the profile, no-answer here, keeps it from matching busy alone; the
    // lower of two equal profiles (4 and 6) wins.
    {"busy alone, two equal profiles", u"", u"", u"5550400", u"", 4, u"My Friend"},
    {"busy alone, profile has no-answer too", u"", u"", u"5550199", u"", -1, u"User Define 3"},
    // A profile that forwards all calls does not stand for conditional forwarding.
    {"conditions against an all-calls profile", u"", u"5550301", u"5550302", u"5550303", -1,
     u"User Define 3"},
    {"prefixes and leading zeros", u"", u"5550500", u"5550500", u"015550500", 5, u"User Define 1"},
    {"a condition missing on the line", u"", u"5550100", u"5550100", u"", -1, u"User Define 3"},
    {"unavailable alone", u"", u"5550200", u"", u"", 2, u"Home"},
    // The line forwards on busy as well, which "Home" does not.
    {"a number the profile lacks", u"", u"5550200", u"5550201", u"", -1, u"User Define 3"},
};

TEST_F(DivertProfileStore, MatchFindsTheFirstProfileWithTheLinesNumbers) {
    storeProfiles();
    for (const MatchCase& match : MATCH_CASES) {
        int found = 0;
        std::u16string recordName;
        onDevice([&] {
            found = matchDivertProfile(
                lineNumbers(match.allCalls, match.unavailable, match.busy, match.noAnswer));
            recordName = divertRecord.name;
        });
        EXPECT_EQ(found, match.expected) << match.what;
        EXPECT_EQ(recordName, std::u16string(match.recordName)) << match.what;
    }
}

TEST_F(DivertProfileStore, MatchWithNoForwardingReadsNoProfile) {
    storeProfiles();
    int found = 0;
    std::u16string recordName;
    onDevice([&] {
        setText(divertRecord.name, DIVERT_FIELD_UNITS, u"untouched");
        found = matchDivertProfile(lineNumbers(u"", u"", u"", u""));
        recordName = divertRecord.name;
    });
    EXPECT_EQ(found, -1);
    EXPECT_EQ(recordName, u"untouched");
}

TEST_F(DivertProfileStore, SavingRecreatesTheKeyPathWithAllFiveValues) {
    onDevice([] {
        RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Norv");
        loadDivertProfile(-1);
        setText(divertRecord.name, DIVERT_FIELD_UNITS, u"Away");
        setText(divertRecord.noAnswer, DIVERT_FIELD_UNITS, u"5550123");
        saveDivertProfile(5);
    });
    EXPECT_EQ(exportKey(u"Software\\Norv\\NorvPlus\\C5"), "# device registry export\n"
                                                          "key HKCU\\Software\\Norv\\NorvPlus\\C5\n"
                                                          "value \"Name\" sz \"Away\"\n"
                                                          "value \"ALL\" sz \"\"\n"
                                                          "value \"NA\" sz \"\"\n"
                                                          "value \"NOANS\" sz \"5550123\"\n"
                                                          "value \"BUSY\" sz \"\"\n");
}

TEST_F(DivertProfileStore, LoadingKeepsFieldsOfMissingValuesEmptyAndCutsLongTexts) {
    std::u16string longName(100, u'n');
    // A surrogate pair in units 78 and 79: the cut at 79 units would split it.
    std::u16string pairAtCut = std::u16string(78, u'p') + u"\xD83D\xDE00" + u"tail";
    std::u16string name, busy, allCalls, cutName, cutPair;
    onDevice([&] {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\C2", 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const WCHAR busyNumber[] = u"5550222";
        RegSetValueEx(key, u"BUSY", 0, REG_SZ, reinterpret_cast<const BYTE*>(busyNumber), sizeof(busyNumber));
        RegCloseKey(key);

        setText(divertRecord.allCalls, DIVERT_FIELD_UNITS, u"left over");
        loadDivertProfile(2);
        name = divertRecord.name;
        busy = divertRecord.busy;
        allCalls = divertRecord.allCalls;

        ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\C2", 0, KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        RegSetValueEx(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(longName.c_str()),
                      static_cast<DWORD>((longName.size() + 1) * sizeof(WCHAR)));
        RegSetValueEx(key, u"NA", 0, REG_SZ, reinterpret_cast<const BYTE*>(pairAtCut.c_str()),
                      static_cast<DWORD>((pairAtCut.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
        loadDivertProfile(2);
        cutName = divertRecord.name;
        cutPair = divertRecord.unavailable;
    });
    EXPECT_EQ(name, u"");
    EXPECT_EQ(busy, u"5550222");
    EXPECT_EQ(allCalls, u"");
    EXPECT_EQ(cutName, std::u16string(79, u'n'));
    EXPECT_EQ(cutPair, std::u16string(78, u'p'));
}

TEST_F(DivertProfileStore, LoadingNoProfileOrAMissingOneGivesAnEmptyRecord) {
    storeProfiles();
    for (int index : {-1, 8}) {
        std::u16string name, busy;
        onDevice([&] {
            loadDivertProfile(0);
            loadDivertProfile(index);
            name = divertRecord.name;
            busy = divertRecord.busy;
        });
        EXPECT_EQ(name, u"") << index;
        EXPECT_EQ(busy, u"") << index;
    }
}

} // namespace
