// The console's text forms taken alone: words, numbers, registry paths, values and the clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "handset/clock_text.h"
#include "handset/numbers.h"
#include "handset/reg_value.h"
#include "handset/registry_path.h"
#include "handset/tokenizer.h"
#include "platform/registry.h"

namespace {

using handset::Word;

// The flag tells a word written plainly from one in quotes. It matters where the same text means
// two things, as with @ further down.
Word bare(std::string text) {
    return Word{std::move(text), false};
}
Word quotedWord(std::string text) {
    return Word{std::move(text), true};
}

TEST(Tokenizer, SplitsLinesIntoWordsAsTheLanguageWritesThem) {
    struct Case {
        std::string line;
        std::vector<Word> words;
    };
    // A # opens a comment only as the first thing on a line; later it is an ordinary word. Inside
    // quotes a doubled quote stands for one, so four quotes in a row make a word holding a single
    // quote. A backslash escapes nothing, so "a\" is complete and ends at its second quote. The
    // carriage return of a Windows line ending is dropped.
    const std::vector<Case> cases{
        {"", {}},
        {"   \t  ", {}},
        {"# a comment with \"quotes", {}},
        {"   # an indented comment", {}},
        {"wait 500", {bare("wait"), bare("500")}},
        {"  wait   500  \r", {bare("wait"), bare("500")}},
        {"launch \"\\Windows\\norvplus.exe\"", {bare("launch"), quotedWord("\\Windows\\norvplus.exe")}},
        {"type \"say \"\"hi\"\"\"", {bare("type"), quotedWord("say \"hi\"")}},
        {"reg get HKCU\\Software\\Norv @",
         {bare("reg"), bare("get"), bare("HKCU\\Software\\Norv"), bare("@")}},
        {"button \"\"", {bare("button"), quotedWord("")}},
        {"x \"a\\\" y", {bare("x"), quotedWord("a\\"), bare("y")}},
        {"events # not a comment here",
         {bare("events"), bare("#"), bare("not"), bare("a"), bare("comment"), bare("here")}},
        {"\"\"\"\"", {quotedWord("\"")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto words = handset::tokenize(c.line);
        ASSERT_TRUE(words.ok()) << words.error();
        EXPECT_EQ(*words, c.words);
    }
}

TEST(Tokenizer, RejectsBrokenQuoting) {
    // The first two are never closed: in the second, the last two quotes make one literal quote
    // and the word runs on to the end. In the others a quote touches bare text, which could be
    // read as one word or as two and is therefore refused.
    for (const std::string line : {"button \"OK", "say \"a\"\"", "x \"a\"b", "x a\"b\"", "x ab\""}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(handset::tokenize(line).ok());
    }
}

TEST(Numbers, ReadsDecimalAndHexadecimal) {
    struct Case {
        std::string text;
        std::uint64_t value;
    };
    // Leading zeros are allowed, and both the prefix and the hexadecimal digits may be in either
    // case. The last entry is the largest value 64 bits can hold.
    for (const auto& c : std::vector<Case>{{"0", 0},
                                           {"31", 31},
                                           {"007", 7},
                                           {"0x1F", 31},
                                           {"0X1f", 31},
                                           {"0xFFFFFFFF", 0xFFFFFFFF},
                                           {"18446744073709551615", UINT64_MAX}}) {
        SCOPED_TRACE(c.text);
        auto value = handset::parseUnsigned(c.text);
        ASSERT_TRUE(value.ok()) << value.error();
        EXPECT_EQ(*value, c.value);
    }
}

TEST(Numbers, RejectsMalformedAndOutOfRangeText) {
    // The whole text has to be digits: signs, blanks, fractions, exponents and a prefix with
    // nothing after it are malformed, and no leading part is taken as the number.
    for (const std::string text : {"", "0x", "12a", "x12", "+5", "-5", " 5", "5 ", "1.5", "0x1G", "1e3"}) {
        SCOPED_TRACE(text);
        auto value = handset::parseUnsigned(text);
        ASSERT_FALSE(value.ok());
        EXPECT_NE(value.error().find("malformed number"), std::string::npos);
    }
    // Both are 2^64, one more than fits. Arithmetic that wrapped round would give 0, so the
    // overflow has to be noticed while the digits are being added up.
    for (const std::string text : {"18446744073709551616", "0x10000000000000000"}) {
        EXPECT_FALSE(handset::parseUnsigned(text).ok()) << text;
    }
    // The limit is inclusive: 4294967295 passes and the next number fails, with a message
    // different from the one for malformed text.
    EXPECT_TRUE(handset::parseUnsigned("4294967295", 0xFFFFFFFF).ok());
    auto over = handset::parseUnsigned("4294967296", 0xFFFFFFFF);
    ASSERT_FALSE(over.ok());
    EXPECT_NE(over.error().find("out of range"), std::string::npos);
}

TEST(Numbers, ReadsNegativeDecimalWithinItsRange) {
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(*handset::parseSigned("-1", kMin, kMax), -1);
    // The lowest value has magnitude 2^63, one more than the highest, so reading the digits as a
    // positive signed number and negating it afterwards would not work.
    EXPECT_EQ(*handset::parseSigned("-9223372036854775808", kMin, kMax), kMin);
    EXPECT_EQ(*handset::parseSigned("0x10", kMin, kMax), 16);
    EXPECT_FALSE(handset::parseSigned("-9223372036854775809", kMin, kMax).ok());
    // A minus sign goes with decimal digits only, although plain hexadecimal is accepted.
    EXPECT_FALSE(handset::parseSigned("-0x10", kMin, kMax).ok());
    EXPECT_FALSE(handset::parseSigned("-", kMin, kMax).ok());
    // One step outside either end of a small range fails, so the caller's bounds are enforced and
    // not just the limits of the type.
    EXPECT_FALSE(handset::parseSigned("-11", -10, 10).ok());
    EXPECT_FALSE(handset::parseSigned("11", -10, 10).ok());
}

TEST(RegistryPath, NamesARootAndAKeyBelowIt) {
    struct Case {
        std::string text;
        HKEY root;
        std::u16string subKey;
        std::string shown;
    };
    // A root may be written short or long and in any case, and is shown in its short form. One
    // trailing backslash is dropped, so "HKCU\A\" and "HKCU\A" name the same key. The root alone
    // gives an empty subkey. Case and spaces in the key names are kept.
    const std::vector<Case> cases{
        {"HKCU\\Software\\Norv\\NorvPlus", HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus",
         "HKCU\\Software\\Norv\\NorvPlus"},
        {"HKLM\\System", HKEY_LOCAL_MACHINE, u"System", "HKLM\\System"},
        {"HKCR\\.txt", HKEY_CLASSES_ROOT, u".txt", "HKCR\\.txt"},
        {"HKEY_LOCAL_MACHINE\\Comm\\X", HKEY_LOCAL_MACHINE, u"Comm\\X", "HKLM\\Comm\\X"},
        {"HKEY_CURRENT_USER\\A", HKEY_CURRENT_USER, u"A", "HKCU\\A"},
        {"HKEY_CLASSES_ROOT\\A", HKEY_CLASSES_ROOT, u"A", "HKCR\\A"},
        {"hkcu\\Lower", HKEY_CURRENT_USER, u"Lower", "HKCU\\Lower"},
        {"HKCU", HKEY_CURRENT_USER, u"", "HKCU"},
        {"HKCU\\", HKEY_CURRENT_USER, u"", "HKCU"},
        {"HKCU\\A\\", HKEY_CURRENT_USER, u"A", "HKCU\\A"},
        {"HKCU\\With Space\\x", HKEY_CURRENT_USER, u"With Space\\x", "HKCU\\With Space\\x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto path = handset::parseRegistryPath(c.text);
        ASSERT_TRUE(path.ok()) << path.error();
        EXPECT_EQ(path->root, c.root);
        EXPECT_EQ(path->subKey, c.subKey);
        EXPECT_EQ(path->text, c.shown);
    }
}

TEST(RegistryPath, RejectsUnknownRootsAndEmptyKeyNames) {
    // The root is the whole text before the first backslash. HKCUX is therefore not HKCU with
    // something after it, and a leading backslash leaves an empty root.
    for (const std::string text :
         {"", "HKU\\X", "HKEY_USERS\\X", "HKCUX\\A", "Software\\Norv", "\\HKCU\\A"}) {
        SCOPED_TRACE(text);
        auto path = handset::parseRegistryPath(text);
        ASSERT_FALSE(path.ok());
        EXPECT_NE(path.error().find("unknown registry root"), std::string::npos);
    }
    // Only one backslash may end a path. After the root and its separator, a second backslash
    // would stand for a key without a name, whether at the start, in the middle or at the end.
    for (const std::string text : {"HKCU\\A\\\\B", "HKCU\\\\", "HKCU\\\\A"}) {
        SCOPED_TRACE(text);
        auto path = handset::parseRegistryPath(text);
        ASSERT_FALSE(path.ok());
        EXPECT_NE(path.error().find("empty key name"), std::string::npos);
    }
}

// Gives the low byte of each unit first, as the registry stores text: U+00E9 becomes E9 00. No
// terminator is added, so each case decides whether its data has one.
std::vector<BYTE> utf16Bytes(std::u16string_view text) {
    std::vector<BYTE> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<BYTE>(unit & 0xFF));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
    return bytes;
}

TEST(RegValueFormat, ShowsEachTypeAsTypeAndData) {
    using handset::RegValue;
    struct Case {
        RegValue value;
        std::string shown;
    };
    // A DWORD is read low byte first, so 1F 00 00 00 is 31; with any size other than four bytes,
    // as in the two-byte case, the plain bytes are shown. Single strings stop at the first NUL or
    // at the end of the data. The views with an explicit length keep the NULs inside the literal:
    // "cut", a NUL and "hidden" make 10 units. A list of strings ends at an empty one or where the
    // data ends.
    const std::vector<Case> cases{
        {RegValue{REG_DWORD, {0x1F, 0, 0, 0}}, "REG_DWORD 0x0000001F (31)"},
        {RegValue{REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}}, "REG_DWORD 0xFFFFFFFF (4294967295)"},
        {RegValue{REG_DWORD, {1, 2}}, "REG_DWORD 01 02"},
        {handset::stringValue(u"text"), "REG_SZ \"text\""},
        {RegValue{REG_SZ, utf16Bytes(u"no terminator")}, "REG_SZ \"no terminator\""},
        {RegValue{REG_SZ, utf16Bytes(std::u16string_view(u"cut\0hidden", 10))}, "REG_SZ \"cut\""},
        {RegValue{REG_SZ, {}}, "REG_SZ \"\""},
        {handset::stringValue(u"say \"hi\""), "REG_SZ \"say \"\"hi\"\"\""},
        {handset::stringValue(u"caf\u00e9"), "REG_SZ \"caf\xc3\xa9\""},
        {RegValue{REG_EXPAND_SZ, utf16Bytes(std::u16string_view(u"%x%\0", 4))}, "REG_EXPAND_SZ \"%x%\""},
        {RegValue{REG_BINARY, {0x01, 0x02, 0xFF}}, "REG_BINARY 01 02 ff"},
        {RegValue{REG_BINARY, {}}, "REG_BINARY"},
        {RegValue{REG_MULTI_SZ, utf16Bytes(std::u16string_view(u"a\0b c\0\0", 7))},
         "REG_MULTI_SZ \"a\" \"b c\""},
        {RegValue{REG_MULTI_SZ, utf16Bytes(std::u16string_view(u"last", 4))}, "REG_MULTI_SZ \"last\""},
        {RegValue{REG_MULTI_SZ, {0, 0}}, "REG_MULTI_SZ"},
        {RegValue{REG_NONE, {}}, "REG_NONE"},
        {RegValue{REG_NONE, {0xAB}}, "REG_NONE ab"},
        {RegValue{11, {0x00, 0x10}}, "REG_UNKNOWN(11) 00 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(handset::formatValue(c.value), c.shown);
    }
}

TEST(RegValueFormat, ValueNamesReadBackAsTheSameWord) {
    // A bare @ stands for the default value, whose name is empty. A value really called @ must be
    // quoted, or it would read back as the default.
    EXPECT_EQ(handset::formatValueName(u""), "@");
    EXPECT_EQ(handset::formatValueName(u"Plain"), "Plain");
    EXPECT_EQ(handset::formatValueName(u"two words"), "\"two words\"");
    EXPECT_EQ(handset::formatValueName(u"@"), "\"@\"");
    EXPECT_EQ(handset::formatValueName(u"#hash"), "\"#hash\"");
    EXPECT_EQ(handset::formatValueName(u"a\"b"), "\"a\"\"b\"");
    for (const std::u16string name : {u"", u"Plain", u"two words", u"@", u"#hash", u"a\"b"}) {
        // The word in front puts the name in second place, where reg commands would have it.
        // Exactly two words must come back, which shows that no space or quote in the name has
        // split it.
        auto words = handset::tokenize("x " + handset::formatValueName(name));
        ASSERT_TRUE(words.ok());
        ASSERT_EQ(words->size(), 2u);
        auto parsed = handset::parseValueName((*words)[1]);
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(*parsed, name);
    }
}

TEST(RegValueParse, ReadsTypedDataAsRegSetWritesIt) {
    using handset::RegValue;
    struct Case {
        std::vector<Word> words;
        RegValue value;
    };
    // Type names work with or without REG_ and in any case. 0x01020304 is stored low byte first as
    // 4, 3, 2, 1. Bytes may be separate words or run together, two digits each, so "0102FF" equals
    // "01 02 ff". Binary data may be left out altogether, while an empty string has to be written
    // as a quoted word.
    const std::vector<Case> cases{
        {{bare("dword"), bare("31")}, RegValue{REG_DWORD, {31, 0, 0, 0}}},
        {{bare("DWORD"), bare("0x01020304")}, RegValue{REG_DWORD, {4, 3, 2, 1}}},
        {{bare("REG_DWORD"), bare("0xFFFFFFFF")}, RegValue{REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}}},
        {{bare("sz"), quotedWord("a b")}, handset::stringValue(u"a b")},
        {{bare("sz"), quotedWord("")}, handset::stringValue(u"")},
        {{bare("reg_sz"), bare("word")}, handset::stringValue(u"word")},
        {{bare("binary"), bare("01"), bare("02"), bare("ff")}, RegValue{REG_BINARY, {1, 2, 0xFF}}},
        {{bare("binary"), bare("0102FF")}, RegValue{REG_BINARY, {1, 2, 0xFF}}},
        {{bare("binary")}, RegValue{REG_BINARY, {}}},
    };
    for (const auto& c : cases) {
        // The size is checked because "binary" can stand alone.
        SCOPED_TRACE(c.words[0].text + (c.words.size() > 1 ? " " + c.words[1].text : ""));
        auto value = handset::parseTypedValue(c.words);
        ASSERT_TRUE(value.ok()) << value.error();
        EXPECT_EQ(*value, c.value);
    }
}

TEST(RegValueParse, RejectsMalformedData) {
    // A dword or a string takes exactly one word of data, and 0x100000000 is one more than 32 bits
    // hold. Bytes need two hexadecimal digits each, so a lone "1" is refused and not padded.
    const std::vector<std::vector<Word>> cases{
        {},
        {bare("dword")},
        {bare("dword"), bare("0x100000000")},
        {bare("dword"), bare("12x")},
        {bare("dword"), bare("1"), bare("2")},
        {bare("sz")},
        {bare("sz"), bare("a"), bare("b")},
        {bare("binary"), bare("1")},
        {bare("binary"), bare("0g")},
        {bare("qword"), bare("1")},
    };
    for (const auto& words : cases) {
        // The first case has no words, so there is no type name to print for it.
        EXPECT_FALSE(handset::parseTypedValue(words).ok()) << (words.empty() ? "" : words[0].text);
    }
}

TEST(RegValueMatch, TextsCompareUpToTheirFirstNul) {
    // The stored bytes have no terminator, and the text must match all the same. The next check
    // shows that a mere beginning of it does not.
    const auto stored = handset::RegValue{REG_SZ, utf16Bytes(u"text")};
    EXPECT_TRUE(handset::valueMatches(handset::stringValue(u"text"), stored));
    EXPECT_FALSE(handset::valueMatches(handset::stringValue(u"tex"), stored));
    // Equal bytes are not enough: the type has to agree too, for texts here and for numbers below,
    // where 1, 0, 0, 0 is the number 1 only as REG_DWORD.
    EXPECT_FALSE(
        handset::valueMatches(handset::stringValue(u"text"), handset::RegValue{REG_EXPAND_SZ, stored.data}));
    EXPECT_FALSE(handset::valueMatches(handset::dwordValue(1), handset::RegValue{REG_BINARY, {1, 0, 0, 0}}));
    EXPECT_TRUE(handset::valueMatches(handset::dwordValue(1), handset::RegValue{REG_DWORD, {1, 0, 0, 0}}));
}

TEST(ClockText, ShowsAndReadsTheDeviceClock) {
    // Times are milliseconds since 1970. January and February 2006 have 31 + 28 = 59 days, which
    // leads to 1 March, and 3,723,045 ms are 1 h, 2 min, 3 s and 45 ms.
    EXPECT_EQ(handset::formatDeviceTime(1136073600000), "2006-01-01 00:00:00.000");
    EXPECT_EQ(handset::formatDeviceTime(1136073600000 + 86'400'000LL * 59 + 3'723'045),
              "2006-03-01 01:02:03.045");
    // Times before 1970 have to round down. Division that cuts towards zero would put -1 in the
    // first second of 1970 with a negative remainder.
    EXPECT_EQ(handset::formatDeviceTime(-1), "1969-12-31 23:59:59.999");
    EXPECT_EQ(*handset::parseDeviceTime("2006-01-01T00:00:00"), 1136073600000);
    EXPECT_EQ(*handset::parseDeviceTime("2008-02-29T23:59:59"), 1204329599000);
    // A leap day, the first day accepted (the last second of 1600 is refused below) and the last
    // year of four digits.
    for (const std::string text : {"2008-02-29T23:59:59", "1601-01-01T00:00:00", "9999-12-31T23:59:59"}) {
        auto ms = handset::parseDeviceTime(text);
        ASSERT_TRUE(ms.ok()) << text;
        std::string shown = handset::formatDeviceTime(*ms);
        // Reading wants a T between date and time, while showing puts a space there and adds the
        // milliseconds. Position 11 is the first character after the T.
        EXPECT_EQ(shown, text.substr(0, 10) + " " + text.substr(11) + ".000");
    }
}

TEST(ClockText, RejectsImpossibleDates) {
    // Every field has a fixed width and the separators must match, so the space used for showing
    // is refused here. Days are checked against the month and the year: 2007 has no 29 February.
    // Hour 24, second 60 and anything after the seconds are refused too.
    for (const std::string text :
         {"", "2006-01-01", "2006-01-01 00:00:00", "2006-1-01T00:00:00", "2007-02-29T00:00:00",
          "2006-13-01T00:00:00", "2006-00-10T00:00:00", "2006-01-32T00:00:00", "2006-01-01T24:00:00",
          "2006-01-01T00:60:00", "2006-01-01T00:00:60", "1600-12-31T23:59:59", "2006-01-01T00:00:00Z",
          "2006-01-0xT00:00:00"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(handset::parseDeviceTime(text).ok());
    }
}

} // namespace
