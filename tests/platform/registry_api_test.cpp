// The registry calls on a store in a temporary folder: buffer sizes, names, enumeration, handles.
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "registry_store.h"

namespace registry_test {
namespace {

// The names an enumeration gives for index 0, 1, ... until it reports that there are no more.
template <typename Enumerate> std::vector<std::u16string> enumeratedNames(Enumerate enumerate) {
    // Asks for one index after another and builds the list from the answers. Both an ordinary end
    // and an error return what was gathered so far, but the error also fails the test.
    std::vector<std::u16string> names;
    for (DWORD index = 0;; ++index) {
        std::array<WCHAR, 256> name{};
        // Goes in as the buffer's capacity with room for the terminator and comes back as the
        // length without it, so it has to be set again for each index.
        DWORD size = name.size();
        LONG result = enumerate(index, name.data(), &size);
        if (result == ERROR_NO_MORE_ITEMS) {
            return names;
        }
        EXPECT_EQ(result, ERROR_SUCCESS);
        // Leaving here matters because an error that repeats for each index would otherwise keep
        // the loop running without end.
        if (result != ERROR_SUCCESS) {
            return names;
        }
        // Built from the reported length and not up to the first NUL, so a wrong length shows up
        // as a wrong name.
        names.emplace_back(name.data(), size);
    }
}

std::vector<std::u16string> subKeyNames(HKEY key) {
    return enumeratedNames([key](DWORD index, WCHAR* name, DWORD* size) {
        return RegEnumKeyEx(key, index, name, size, nullptr, nullptr, nullptr, nullptr);
    });
}

std::vector<std::u16string> valueNames(HKEY key) {
    return enumeratedNames([key](DWORD index, WCHAR* name, DWORD* size) {
        return RegEnumValue(key, index, name, size, nullptr, nullptr, nullptr, nullptr);
    });
}

// One stored value and one read of it. The expected result also decides how many bytes of the
// buffer may change.
struct SizeCase {
    const char* what;
    DWORD type;
    std::vector<BYTE> stored;
    DWORD bufferSize;
    LONG expectedResult;
};

class RegistrySizes : public RegistryTest {};

TEST_F(RegistrySizes, ValuesThatDoNotFitGiveMoreDataTheNeededSizeAndAnUntouchedBuffer) {
    std::u16string settings = u"1010000000000001";
    // 16 characters and the NUL make 17 units of two bytes, the 34 bytes that the exact-fit case
    // and the one-byte-short case depend on.
    std::vector<BYTE> settingsBytes = bytesOf(std::u16string(settings) + u'\0');
    // 299 characters and the NUL are 300 units, or 600 bytes, which is more than the 512-byte
    // buffer.
    std::vector<BYTE> longText = bytesOf(std::u16string(299, u'x') + u'\0');
    std::vector<BYTE> dword = {0x1f, 0, 0, 0};
    // Three bytes are not a whole number of UTF-16 units and have no NUL. The read must give back
    // these three bytes without rounding the size or adding a terminator.
    std::vector<BYTE> oddText = {0x41, 0x00, 0x42};
    const SizeCase cases[] = {
        {"34-byte text into 512 bytes", REG_SZ, settingsBytes, 512, ERROR_SUCCESS},
        {"600-byte text into 512 bytes", REG_SZ, longText, 512, ERROR_MORE_DATA},
        {"text into exactly its size", REG_SZ, settingsBytes, 34, ERROR_SUCCESS},
        {"text into one byte less", REG_SZ, settingsBytes, 33, ERROR_MORE_DATA},
        {"DWORD into 4 bytes", REG_DWORD, dword, 4, ERROR_SUCCESS},
        {"DWORD into 2 bytes", REG_DWORD, dword, 2, ERROR_MORE_DATA},
        {"text without its NUL, odd size", REG_SZ, oddText, 512, ERROR_SUCCESS},
        {"empty binary into 0 bytes", REG_BINARY, {}, 0, ERROR_SUCCESS},
    };
    HKEY key = create(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus");
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases write the same value name one after another, so each write also has to replace
        // the type and size left by the case before.
        ASSERT_EQ(
            RegSetValueEx(key, u"Value", 0, c.type, c.stored.data(), static_cast<DWORD>(c.stored.size())),
            ERROR_SUCCESS);

        DWORD type = 0;
        DWORD size = 0;
        // Without a data pointer the call is a question about size and type. It succeeds although
        // the size passed in is 0.
        ASSERT_EQ(RegQueryValueEx(key, u"Value", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.stored.size());

        // The 16 extra bytes lie beyond the size told to the call and catch a write past the end.
        // They also give the zero-byte case a real buffer to point at.
        std::vector<BYTE> buffer(c.bufferSize + 16, 0xCC);
        size = c.bufferSize;
        type = 0;
        EXPECT_EQ(RegQueryValueEx(key, u"Value", nullptr, &type, buffer.data(), &size), c.expectedResult);
        EXPECT_EQ(size, c.stored.size()) << "the needed or copied size";
        EXPECT_EQ(type, c.type);
        // A failed read may copy nothing, so the loop below then starts at byte 0. After the
        // 34-byte text is read into 512 bytes it starts at 34 and runs to 527, covering the unused
        // room and the guard bytes.
        std::size_t copied = c.expectedResult == ERROR_SUCCESS ? c.stored.size() : 0;
        EXPECT_TRUE(std::equal(c.stored.begin(), c.stored.begin() + static_cast<std::ptrdiff_t>(copied),
                               buffer.begin()));
        for (std::size_t i = copied; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], 0xCC) << "byte " << i << " was written";
        }
    }
    RegCloseKey(key);
}

TEST_F(RegistrySizes, MissingValuesAndBadArgumentsFailWithoutWriting) {
    HKEY key = create(HKEY_CURRENT_USER, u"Software");
    DWORD value = 7;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(key, u"absent", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value, 7u);
    // A buffer without a size is refused as a bad argument even though the value is absent, so the
    // arguments are judged before the result of the lookup.
    EXPECT_EQ(RegQueryValueEx(key, u"absent", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), nullptr),
              ERROR_INVALID_PARAMETER);
    // Null data is an error here because the size claims 4 bytes.
    EXPECT_EQ(RegSetValueEx(key, u"x", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteValue(key, u"absent"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

class RegistryNames : public RegistryTest {};

TEST_F(RegistryNames, KeysAndValuesMatchWithoutCaseAndKeepTheCaseTheyWereCreatedWith) {
    HKEY key = create(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus");
    ASSERT_EQ(setDword(key, u"phnProfile", 3), ERROR_SUCCESS);
    // A name outside ASCII, so that the lookups below show that case folding goes beyond a to z.
    ASSERT_EQ(setDword(key, u"\u00C4rger", 1), ERROR_SUCCESS); // Latin-1 capital A with diaeresis
    RegCloseKey(key);

    DWORD disposition = 0;
    HKEY again = create(HKEY_CURRENT_USER, u"SOFTWARE\\norv\\NORVPLUS", &disposition);
    // The path differs from the first one only in case, so it must lead to the existing key and
    // not make a second one beside it.
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(again, u"PHNPROFILE", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 3u);
    // Lower-case U+00E4 followed by capitals must match the stored capital U+00C4 with small
    // letters. Asking for the size alone is enough to show that the value was found.
    EXPECT_EQ(RegQueryValueEx(again, u"\u00E4RGER", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // Rewriting under another case updates the value in place and keeps its first name.
    ASSERT_EQ(setDword(again, u"PhnPROFILE", 4), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(again), (std::vector<std::u16string>{u"phnProfile", u"\u00C4rger"}));
    RegCloseKey(again);

    HKEY norv = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"software\\NORV", 0, KEY_READ, &norv), ERROR_SUCCESS);
    // Enumeration gives the spelling used at creation, although the key was later opened as
    // NORVPLUS.
    EXPECT_EQ(subKeyNames(norv), std::vector<std::u16string>{u"NorvPlus"});
    RegCloseKey(norv);
}

TEST_F(RegistryNames, NullAndEmptyNamesAreTheDefaultValue) {
    HKEY key = create(HKEY_CLASSES_ROOT, u".txt");
    // Written under a null name, then read and deleted under an empty one, and looked up under
    // null again: both spellings must reach the same value at each step.
    ASSERT_EQ(setText(key, nullptr, u"txtfile"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, u"", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // Seven characters and the NUL, 8 units of two bytes.
    EXPECT_EQ(size, 16u);
    // The default value takes part in enumeration and appears there with an empty name.
    EXPECT_EQ(valueNames(key), std::vector<std::u16string>{u""});
    EXPECT_EQ(RegDeleteValue(key, u""), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryNames, PathsTolerateOneLeadingBackslashAndRejectEmptyNames) {
    // Created with a leading backslash and opened below without it, so both forms must name the
    // same key.
    HKEY key = create(HKEY_LOCAL_MACHINE, u"\\Software\\Microsoft\\Today\\Items\\Norv Plus");
    RegCloseKey(key);
    HKEY opened = nullptr;
    EXPECT_EQ(
        RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Today\\Items\\norv plus", 0, 0, &opened),
        ERROR_SUCCESS);
    RegCloseKey(opened);
    // The doubled backslash leaves an empty name between the two parts. That is a malformed path,
    // reported differently from a key that does not exist.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\\\Microsoft", 0, 0, &opened),
              ERROR_INVALID_PARAMETER);
    // The variable still held the handle closed above, so the failed open must have set it to
    // null. A caller that ignores the result is not left with an old handle.
    EXPECT_EQ(opened, nullptr);
    // A single name of 256 characters is too long to be a key name. With its terminator it would
    // also not fit the 256-unit buffer that enumeratedNames uses.
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, std::u16string(256, u'k').c_str(), 0, nullptr, 0, 0, nullptr,
                             &opened, nullptr),
              ERROR_INVALID_PARAMETER);
    // The roots are separate trees.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Microsoft", 0, 0, &opened), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(opened, nullptr);
}

class RegistryEnumeration : public RegistryTest {};

TEST_F(RegistryEnumeration, SubkeysComeInNameOrderWithoutCase) {
    HKEY parent = create(HKEY_CURRENT_USER, u"Order");
    // Created out of order and in mixed case, so neither the order of creation nor a plain
    // comparison of capitals before small letters would give the expected list.
    for (const char16_t* name : {u"beta", u"Alpha", u"gamma", u"Delta", u"\u00C9cho", u"zulu"}) {
        RegCloseKey(create(parent, name));
    }
    // The accented name comes after zulu because the order follows character codes and not a
    // language's alphabet: U+00C9 lies above the code of z.
    EXPECT_EQ(subKeyNames(parent),
              (std::vector<std::u16string>{u"Alpha", u"beta", u"Delta", u"gamma", u"zulu", u"\u00C9cho"}));

    std::array<WCHAR, 5> small{};
    DWORD size = small.size(); // "Alpha" needs 6 with its terminator
    EXPECT_EQ(RegEnumKeyEx(parent, 0, small.data(), &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    // A name that does not fit leaves the size as it was passed in. This differs from
    // RegQueryValueEx, which reports the size needed, so a caller cannot learn the name's length
    // from this failure.
    EXPECT_EQ(size, small.size());
    EXPECT_EQ(small[0], u'\0');
    // Six units are exactly enough for the five letters and the terminator. On return the count is
    // 5, since the terminator is needed as room but not reported.
    size = 6;
    std::array<WCHAR, 6> exact{};
    EXPECT_EQ(RegEnumKeyEx(parent, 0, exact.data(), &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::u16string(exact.data()), u"Alpha");
    RegCloseKey(parent);
}

TEST_F(RegistryEnumeration, ValuesComeInTheOrderTheyWereFirstWritten) {
    HKEY key = create(HKEY_CURRENT_USER, u"Values");
    // Written as c, a, b so that the order of writing and the order of names differ. Values follow
    // the first, unlike subkeys.
    ASSERT_EQ(setText(key, u"c", u"3"), ERROR_SUCCESS);
    ASSERT_EQ(setText(key, u"a", u"1"), ERROR_SUCCESS);
    ASSERT_EQ(setText(key, u"b", u"2"), ERROR_SUCCESS);
    ASSERT_EQ(setText(key, u"A", u"one"), ERROR_SUCCESS); // rewriting keeps the place
    ASSERT_EQ(RegDeleteValue(key, u"c"), ERROR_SUCCESS);
    ASSERT_EQ(setText(key, u"c", u"three"), ERROR_SUCCESS); // deleted and written again: last
    EXPECT_EQ(valueNames(key), (std::vector<std::u16string>{u"a", u"b", u"c"}));

    std::array<WCHAR, 8> name{};
    DWORD nameSize = name.size();
    DWORD type = 0;
    std::array<BYTE, 4> data{};
    DWORD dataSize = data.size(); // "one" needs 8 bytes
    // The name fits but the data does not. The call fails as a whole, reports the 8 bytes needed
    // and leaves the data buffer at its zeros.
    EXPECT_EQ(RegEnumValue(key, 0, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize),
              ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 8u);
    EXPECT_EQ(data, (std::array<BYTE, 4>{}));
    // With no data buffer, a size of 0 is a question and not a shortage, so the call succeeds. The
    // name size is set again because the previous call may have changed it.
    dataSize = 0;
    nameSize = name.size();
    EXPECT_EQ(RegEnumValue(key, 0, name.data(), &nameSize, nullptr, &type, nullptr, &dataSize),
              ERROR_SUCCESS);
    EXPECT_EQ(dataSize, 8u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    // One unit has room for the letter but not for its terminator, so the short name is refused.
    nameSize = 1; // "a" needs 2 with its terminator
    EXPECT_EQ(RegEnumValue(key, 0, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    nameSize = name.size();
    // Three values have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(RegEnumValue(key, 3, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST_F(RegistryEnumeration, QueryInfoKeyCountsAndMeasures) {
    HKEY key = create(HKEY_CURRENT_USER, u"Info");
    RegCloseKey(create(key, u"ab"));
    // Creates three levels in one call. Only abcdef is a direct child of Info, so the key counts 2
    // subkeys with a longest name of 6, and the deeper ones do not matter.
    RegCloseKey(create(key, u"abcdef\\deeper\\still"));
    ASSERT_EQ(setText(key, u"Opr", std::u16string(40, u'o')), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, u"fwdinprogress", 0), ERROR_SUCCESS);
    // Starting at 99 makes an output that was not written differ from each expected number, the
    // class length of 0 included.
    DWORD subKeys = 99, maxSubKey = 99, maxClass = 99, values = 99, maxValueName = 99, maxValue = 99;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, &maxClass, &values,
                              &maxValueName, &maxValue, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 2u);
    EXPECT_EQ(maxSubKey, 6u);
    EXPECT_EQ(maxClass, 0u);
    EXPECT_EQ(values, 2u);
    // The longest name is fwdinprogress with 13 characters, counted without a terminator.
    EXPECT_EQ(maxValueName, 13u);
    // Data is measured in bytes with its terminator: 40 characters and the NUL are 41 units, or 82
    // bytes, against 4 for the DWORD.
    EXPECT_EQ(maxValue, 82u);
    RegCloseKey(key);
}

class RegistryHandles : public RegistryTest {};

TEST_F(RegistryHandles, CreateTellsWhetherTheKeyIsNewAndOpenDoesNotCreate) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Norv", 0, KEY_ALL_ACCESS, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    DWORD disposition = 0;
    key = create(HKEY_CURRENT_USER, u"Software\\Norv", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    key = create(HKEY_CURRENT_USER, u"Software\\Norv", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    // Creates the child relative to an open key and not a root. The new disposition must replace
    // the one left in the variable by the call before.
    HKEY child = create(key, u"NorvPlus", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(child);
    RegCloseKey(key);
}

TEST_F(RegistryHandles, ClosedAndForgedHandlesFailEveryCall) {
    HKEY closed = create(HKEY_CURRENT_USER, u"Software");
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    HKEY reused = create(HKEY_CURRENT_USER, u"Other"); // may take the closed handle's slot
    // A handle that was once valid, a null one and made-up bit patterns, which must be rejected by
    // value and not followed as pointers.
    const HKEY bad[] = {closed,
                        nullptr,
                        reinterpret_cast<HKEY>(std::uintptr_t{0x1234}),
                        reinterpret_cast<HKEY>(std::uintptr_t{4}),
                        reinterpret_cast<HKEY>(~std::uintptr_t{0}),
                        reinterpret_cast<HKEY>(std::uintptr_t{0x80000003u})};
    for (HKEY key : bad) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(key));
        HKEY result = nullptr;
        DWORD size = 0;
        std::array<WCHAR, 16> name{};
        DWORD nameSize = name.size();
        // The handle is judged before the name, so the result is an invalid handle and not a
        // missing key.
        EXPECT_EQ(RegOpenKeyEx(key, u"x", 0, 0, &result), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCreateKeyEx(key, u"x", 0, nullptr, 0, 0, nullptr, &result, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueEx(key, u"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
        EXPECT_EQ(setDword(key, u"x", 1), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteValue(key, u"x"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteKey(key, u"x"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumKeyEx(key, 0, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumValue(key, 0, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegFlushKey(key), ERROR_INVALID_HANDLE);
        // For the first entry this is a second close of the same handle. It must fail and must not
        // close the live handle that may have taken its slot.
        EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    }
    // The live handle in the reused slot still works and saw nothing of the calls above.
    EXPECT_EQ(valueNames(reused), std::vector<std::u16string>{});
    EXPECT_EQ(RegCloseKey(reused), ERROR_SUCCESS);
}

TEST_F(RegistryHandles, AHandleToADeletedKeyFailsAndNeverReachesALaterKey) {
    HKEY inner = create(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus");
    ASSERT_EQ(setDword(inner, u"BTRY", 80), ERROR_SUCCESS);
    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, 0, &software), ERROR_SUCCESS);
    // Deletes the parent while a handle to the child below it is still open, so the child goes
    // with the subtree and its handle is left without a key.
    ASSERT_EQ(RegDeleteKey(software, u"Norv"), ERROR_SUCCESS);

    // The same path created again is another key: the old handle does not reach it.
    HKEY recreated = create(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus");
    ASSERT_EQ(setDword(recreated, u"MEM", 50), ERROR_SUCCESS);
    DWORD size = 0;
    HKEY result = nullptr;
    // MEM exists under the same path in the new key, so finding it here would mean that the handle
    // is resolved by path. A handle belongs to the one key it was opened on.
    EXPECT_EQ(RegQueryValueEx(inner, u"MEM", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueEx(inner, u"BTRY", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(setDword(inner, u"BTRY", 1), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCreateKeyEx(inner, u"Sub", 0, nullptr, 0, 0, nullptr, &result, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(valueNames(recreated), std::vector<std::u16string>{u"MEM"});
    // The handle outlives its key and still has to be closed. That works although the other calls
    // on it report the deletion.
    EXPECT_EQ(RegCloseKey(inner), ERROR_SUCCESS);
    RegCloseKey(recreated);
    RegCloseKey(software);
}

TEST_F(RegistryHandles, DeleteKeyRemovesTheWholeSubtreeOnly) {
    HKEY key = create(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\P0");
    ASSERT_EQ(setDword(key, u"SYSVOL", 3), ERROR_SUCCESS);
    RegCloseKey(key);
    // A second branch with a level that holds no values, so the deletion has to go down through
    // more than one child.
    RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\C0\\Deep"));
    RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Keep"));

    // Deletes by a path in another case, which must match as it does for opening.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"software\\NORV"), ERROR_SUCCESS);
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\C0\\Deep", 0, 0, &opened),
              ERROR_FILE_NOT_FOUND);
    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, 0, &software), ERROR_SUCCESS);
    // The sibling beside the deleted branch is still there, so the deletion took neither the
    // parent nor its other children.
    EXPECT_EQ(subKeyNames(software), std::vector<std::u16string>{u"Keep"});
    RegCloseKey(software);

    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Norv"), ERROR_FILE_NOT_FOUND);
    // An empty name means the key behind the handle itself, here a root, which may not be deleted.
    // A null name is a bad argument instead.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);
}

class RegistryReadsAfterWrites : public RegistryTest {};

// One way of changing the store between two reads, with the values that the second reads must
// give.
struct ChangeCase {
    const char* what;
    // Changes the store after BTRY (80) was read and MEM was found missing, through key.
    std::function<void(HKEY key, platform::RegistryStore& store)> change;
    DWORD expectedBattery; // 0xDEADBEEF: not there
    DWORD expectedMemory;
};

// A value read once is read again from what the store holds after every kind of change: each case
// reads both values first, so that they are known, then changes the store and reads them again.
TEST_F(RegistryReadsAfterWrites, EveryChangeIsSeenByTheNextRead) {
    const std::vector<ChangeCase> cases = {
        {"a new value written under another case", [](HKEY key, auto&) { setDword(key, u"btry", 20); }, 20,
         0xDEADBEEF},
        {"a missing value written", [](HKEY key, auto&) { setDword(key, u"MEM", 7); }, 80, 7},
        {"a value deleted", [](HKEY key, auto&) { RegDeleteValue(key, u"BTRY"); }, 0xDEADBEEF, 0xDEADBEEF},
        {"a write that fails",
         [](HKEY key, platform::RegistryStore& store) {
             // One failure is ordered and the write that follows uses it up, so later cases write
             // normally. The old value of 80 has to stay readable.
             store.failNextWrites(1);
             EXPECT_EQ(setDword(key, u"BTRY", 20), ERROR_CANTWRITE);
         },
         80, 0xDEADBEEF},
        {"a write refused for want of room",
         [](HKEY key, platform::RegistryStore& store) {
             store.setStorageFull(true);
             EXPECT_EQ(setDword(key, u"MEM", 7), ERROR_DISK_FULL);
             // The cases share one store, so the full state must be lifted again or the next case
             // could not write its values.
             store.setStorageFull(false);
         },
         80, 0xDEADBEEF},
        {"the key deleted and made again with other values",
         [](HKEY, auto&) {
             // Leaves the key passed in by the loop deleted, so the change works through a handle
             // of its own. The later reads must not bring back the 80 of the old key.
             RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Norv");
             HKEY again = create(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus");
             setDword(again, u"MEM", 9);
             RegCloseKey(again);
         },
         0xDEADBEEF, 9},
        {"the group committed", [](HKEY, platform::RegistryStore& store) { store.flush(); }, 80, 0xDEADBEEF},
    };
    for (const ChangeCase& entry : cases) {
        SCOPED_TRACE(entry.what);
        // Clears what the case before left behind. The result is ignored because there may be
        // nothing to delete.
        RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Norv");
        HKEY key = create(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus");
        ASSERT_EQ(setDword(key, u"BTRY", 80), ERROR_SUCCESS);
        ASSERT_EQ(readDword(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", u"BTRY"), 80u);
        // Reading the missing value matters as much as reading the present one: an answer of not
        // there must also be given up once the value is written.
        ASSERT_EQ(readDword(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", u"MEM"), 0xDEADBEEFu);
        entry.change(key, store());
        // Reads by path from the root and not through the handle, so the check also works for the
        // case that deleted the key.
        EXPECT_EQ(readDword(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", u"BTRY"), entry.expectedBattery);
        EXPECT_EQ(readDword(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", u"MEM"), entry.expectedMemory);
        RegCloseKey(key);
    }
    // And what was read is what the file holds, seen afresh after a reopen.
    reopen();
    // The last case commits without changing a value, so the 80 written at the start of its pass
    // is what the file must hold.
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", u"BTRY"), 80u);
}

TEST_F(RegistryHandles, CallsFailCleanlyWithoutACurrentStore) {
    platform::setCurrentRegistry(nullptr);
    // Starts as a value other than null, so that the check after the failed open shows that the
    // output was cleared.
    HKEY key = reinterpret_cast<HKEY>(std::uintptr_t{0x1234});
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, 0, &key), ERROR_CANTOPEN);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(setDword(HKEY_CURRENT_USER, u"x", 1), ERROR_CANTOPEN);
    // Closing does not report the missing store as the calls above do. With none set, even a
    // predefined root is an invalid handle.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_INVALID_HANDLE);
    // The fixture still owns the store and only the current pointer was taken away, so it is put
    // back before the test ends.
    platform::setCurrentRegistry(m_store.get());
}

} // namespace
} // namespace registry_test
