// The shortcut list's storage: the default list in both languages, stored lists with gaps, older
// longer lists, texts that do not fit, and the change mark that the Today item takes once.
#include <string>
#include <vector>

#include "shortcut_driver.h"

namespace {

using testing_support::MAIN_KEY;

// The texts of the list's positions; "-" for an empty position.
std::vector<std::u16string> positions(const ShortcutList& list) {
    // The driver runs elsewhere than the assertions, so each text is copied into a string of its
    // own; the result stays valid after the list is freed.
    std::vector<std::u16string> texts;
    // "-" stands for a null entry and keeps later texts at their own index. A null pointer must
    // not reach the string constructor.
    for (std::int32_t i = 0; i < list.count; ++i)
        texts.push_back(list.entries[i] != nullptr ? std::u16string(list.entries[i]) : u"-");
    return texts;
}

class ShortcutList_ : public testing_support::ShortcutDriver {
  protected:
    // Loads, copies and frees the list within one driver call, so no pointer into the list leaves
    // the callback. Only the copied texts are compared by the tests.
    std::vector<std::u16string> load() {
        std::vector<std::u16string> texts;
        onDriver([&] {
            ShortcutList list = {};
            loadShortcutList(&list);
            texts = positions(list);
            freeShortcutList(&list);
        });
        return texts;
    }

    // Reads one value of the main key past the list code, so a test can tell a value that is
    // absent (no optional) from one that is stored.
    std::optional<std::u16string> stored(const std::u16string& name) {
        return testing_support::registryText(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, name);
    }
};

struct DefaultCase {
    DWORD language;
    std::u16string explorer;
    std::u16string calculator;
};

TEST_F(ShortcutList_, NothingStoredGivesTheDefaultListInTheUserInterfaceLanguage) {
    const DefaultCase cases[] = {
        {1033, u"Programs\\File Explorer.lnk", u"Programs\\Calculator.lnk"},
        {1028, u"Programs\\檔案總管.lnk", u"Programs\\小算盤.lnk"},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.language);
        // Both cases share one machine. The second pass sees the other language only because the
        // first load wrote no list to the registry.
        setNumber(HKEY_CURRENT_USER, u"MUI", u"CurLang", c.language);
        std::vector<std::u16string> expected{u"*.*", c.explorer, c.calculator, u"*.5",
                                             u"\\Windows\\BackLight.exe"};
        EXPECT_EQ(load(), expected);
        // The default list is built, never stored.
        EXPECT_FALSE(stored(u"App0").has_value());
    }
}

// Zero counts as "no list": an empty list cannot be kept, because the next load gives the five
// default entries instead.
TEST_F(ShortcutList_, AStoredCountOfZeroGivesTheDefaultListAgain) {
    onDriver([] {
        ShortcutList list = {};
        saveShortcutList(&list);
    });
    EXPECT_EQ(testing_support::registryNumber(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, u"NoOfApp"),
              std::optional<DWORD>(0));
    EXPECT_EQ(load().size(), 5u);
}

// Positions are kept, not closed up: with App0 and App2 stored and a count of 3, the result has
// three places and the middle one is null.
TEST_F(ShortcutList_, AMissingEntryLeavesAGapThatSavingSkips) {
    setNumber(HKEY_CURRENT_USER, MAIN_KEY, u"NoOfApp", 3);
    testing_support::setRegistryText(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, u"App0", u"*.1");
    testing_support::setRegistryText(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, u"App2",
                                     u"\\Windows\\calc.exe");
    EXPECT_EQ(load(), (std::vector<std::u16string>{u"*.1", u"-", u"\\Windows\\calc.exe"}));

    // Saving after the stored texts were removed writes the two filled positions only.
    m_machine->execute([] {
        // With both texts deleted, whatever is found under these names at the end must come from
        // saveShortcutList and not from the setup above.
        HKEY key = nullptr;
        RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", 0, KEY_ALL_ACCESS, &key);
        RegDeleteValue(key, u"App0");
        RegDeleteValue(key, u"App2");
        RegCloseKey(key);
    });
    onDriver([] {
        ShortcutList list = {};
        // The count covers the gap as well. Position 1 stays null from the empty initializer, and
        // saving must step over it without moving position 2 down.
        list.count = 3;
        // Heap blocks rather than literals, since freeShortcutList is handed these entries below.
        // Eight units hold the three characters of "*.2" and the terminator.
        list.entries[0] = static_cast<WCHAR*>(LocalAlloc(LPTR, 8 * sizeof(WCHAR)));
        lstrcpy(list.entries[0], u"*.2");
        list.entries[2] = static_cast<WCHAR*>(LocalAlloc(LPTR, 8 * sizeof(WCHAR)));
        lstrcpy(list.entries[2], u"*.3");
        saveShortcutList(&list);
        freeShortcutList(&list);
    });
    EXPECT_EQ(stored(u"App0"), std::optional<std::u16string>(u"*.2"));
    // Position 2 is still saved as App2. Had the gap been closed up, "*.3" would be found under
    // App1.
    EXPECT_FALSE(stored(u"App1").has_value());
    EXPECT_EQ(stored(u"App2"), std::optional<std::u16string>(u"*.3"));
}

TEST_F(ShortcutList_, OnlyTheStoredCountOfAnOlderLongerListIsRead) {
    setNumber(HKEY_CURRENT_USER, MAIN_KEY, u"NoOfApp", 2);
    // Writes App0 to App6 with the texts "*.1" to "*.6"; the seventh wraps round, as 6 % 6 is 0,
    // and is "*.1" again.
    for (int i = 0; i < 7; ++i) {
        std::u16string name = u"App" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        testing_support::setRegistryText(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, name,
                                         u"*." + std::u16string(1, static_cast<char16_t>(u'1' + i % 6)));
    }
    EXPECT_EQ(load(), (std::vector<std::u16string>{u"*.1", u"*.2"}));
    // Loading ignores the values beyond the count but does not delete them.
    EXPECT_EQ(stored(u"App6"), std::optional<std::u16string>(u"*.1"));
}

TEST_F(ShortcutList_, ATextThatDoesNotFitItsBufferIsNotLoaded) {
    setNumber(HKEY_CURRENT_USER, MAIN_KEY, u"NoOfApp", 2);
    // One backslash, 254 letters and the four characters of ".exe" make 259, or 260 units with the
    // terminator. App1 gets one character more, so the two entries lie on either side of the
    // limit.
    std::u16string longest = u"\\" + std::u16string(254, u'a') + u".exe"; // 259 characters
    testing_support::setRegistryText(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, u"App0", longest);
    testing_support::setRegistryText(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, u"App1", u"a" + longest);
    // The longer text is dropped whole and leaves a gap; it is not cut short, which would name a
    // different file.
    EXPECT_EQ(load(), (std::vector<std::u16string>{longest, u"-"}));
}

TEST_F(ShortcutList_, ACountBeyondTheListsRoomIsCutAtItsRoom) {
    setNumber(HKEY_CURRENT_USER, MAIN_KEY, u"NoOfApp", 100000);
    // Index 255 is the last of the 256 places. Filling just this one shows that the cut list is
    // read up to its end and not one place less.
    testing_support::setRegistryText(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, u"App255", u"*.4");
    std::vector<std::u16string> texts = load();
    ASSERT_EQ(texts.size(), 256u);
    EXPECT_EQ(texts.back(), u"*.4");
}

TEST_F(ShortcutList_, ContainsIgnoresLetterCase) {
    setNumber(HKEY_CURRENT_USER, MAIN_KEY, u"NoOfApp", 1);
    testing_support::setRegistryText(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, u"App0", u"*.bt");
    // Both flags start as the opposite of what is expected, so the test also fails if the callback
    // never runs.
    bool found = false;
    bool foundOther = true;
    onDriver([&] {
        ShortcutList list = {};
        loadShortcutList(&list);
        found = shortcutListContains(&list, u"*.BT");
        // "*.b" is a prefix of the stored "*.bt"; it must not match, because whole texts are
        // compared.
        foundOther = shortcutListContains(&list, u"*.b");
        freeShortcutList(&list);
    });
    EXPECT_TRUE(found);
    EXPECT_FALSE(foundOther);
}

TEST_F(ShortcutList_, TheChangeMarkIsTakenOnce) {
    bool first = false;
    bool second = true;
    onDriver([&] {
        // One mark followed by two takes: the first take must both report the mark and clear it,
        // so the second finds nothing.
        markShortcutListChanged();
        first = takeShortcutListChanged();
        second = takeShortcutListChanged();
    });
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    // Taking the mark leaves the value in place with the number 0 instead of deleting it.
    EXPECT_EQ(testing_support::registryNumber(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, u"appchg"),
              std::optional<DWORD>(0));
}

TEST_F(ShortcutList_, TheLanguageIsEnglishWhenItCannotBeRead) {
    // Starts at 0 so that 1033 can only come from the call. The whole key is removed, so CurLang
    // has nothing to be read from.
    DWORD language = 0;
    m_machine->execute([] { RegDeleteKey(HKEY_CURRENT_USER, u"MUI"); });
    onDriver([&] { language = currentUiLanguage(); });
    EXPECT_EQ(language, 1033u);
}

} // namespace
