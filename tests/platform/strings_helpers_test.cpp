// Length, copy and comparison helpers.
#include <gtest/gtest.h>

#include <string>

#include "platform/strings.h"

namespace {

TEST(StringsHelpers, LengthAndCopyHandleNullAndBounds) {
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrlen(u"four"), 4);

    WCHAR buffer[8] = {};
    lstrcpy(buffer, u"abc");
    lstrcat(buffer, u"de");
    EXPECT_EQ(std::u16string(buffer), u"abcde");

    WCHAR small[4] = {u'#', u'#', u'#', u'#'};
    // The count of 3 includes the terminator, so two letters fit, and index 3 must keep its '#'.
    lstrcpyn(small, u"abcdef", 3);
    EXPECT_EQ(std::u16string(small), u"ab");
    EXPECT_EQ(small[3], u'#');
    lstrcpyn(small, u"xyz", 0); // nothing to write into
    EXPECT_EQ(std::u16string(small), u"ab");
}

TEST(StringsHelpers, ComparisonsOrderAndFoldCase) {
    struct Case {
        LPCWSTR a;
        LPCWSTR b;
        int exact;
        int ignoringCase;
    };
    // Exact order goes by code unit: 'A' (0x41) sorts before 'a' (0x61), and so does 'B' (0x42),
    // which is why "a" against "B" changes sign once case is folded. A null pointer compares like
    // an empty string.
    const Case cases[] = {
        {u"abc", u"abc", 0, 0},
        {u"abc", u"abd", -1, -1},
        {u"abd", u"abc", 1, 1},
        {u"ab", u"abc", -1, -1},
        {u"ABC", u"abc", -1, 0},
        {u"ÉCOLE", u"école", -1, 0},    // Latin-1 letters fold
        {u"\u00D7", u"\u00F7", -1, -1}, // the multiplication and division signs are not letters
        {u"a", u"B", 1, -1},
        {nullptr, u"", 0, 0},
        {nullptr, u"a", -1, -1},
    };
    for (const Case& c : cases) {
        // Reduces a result to -1, 0 or 1, so that the helpers may return any magnitude.
        auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
        EXPECT_EQ(sign(lstrcmp(c.a, c.b)), c.exact);
        EXPECT_EQ(sign(lstrcmpi(c.a, c.b)), c.ignoringCase);
    }
    // The first six units, "HELLO ", match once folded. The seventh, 'w' against 'h', decides the
    // next call.
    EXPECT_EQ(_wcsnicmp(u"HELLO world", u"hello there", 6), 0);
    EXPECT_GT(_wcsnicmp(u"HELLO world", u"hello there", 7), 0);
    // Both strings end before the count of 10 does, and the comparison stops at the terminators.
    EXPECT_EQ(_wcsnicmp(u"ab", u"AB", 10), 0);
}

TEST(StringsHelpers, SearchFindsFirstAndLastOccurrence) {
    // The dots are at offsets 3 and 7, and the terminator is at 13.
    LPCWSTR text = u"one.two.three";
    EXPECT_EQ(wcsstr(text, u"two"), text + 4);
    EXPECT_EQ(wcsstr(text, u"four"), nullptr);
    EXPECT_EQ(wcsstr(text, u""), text);
    EXPECT_EQ(wcschr(text, u'.'), text + 3);
    EXPECT_EQ(wcsrchr(text, u'.'), text + 7);
    EXPECT_EQ(wcschr(text, u'x'), nullptr);
    EXPECT_EQ(wcschr(text, 0), text + 13); // the terminator is part of the string
    EXPECT_EQ(wcsrchr(text, 0), text + 13);
}

} // namespace
