// The bounded formatter: conversions, flags, widths, and cutting to the caller's buffer.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/host/utf.h"
#include "platform/strings.h"

namespace {

// Formats into a fixed buffer and returns UTF-8, so that a failing case prints readable text. Each
// call also checks that the returned length equals the number of units before the terminator, so
// the whole conversion table tests the return value as well. A result of more than 255 units would
// be cut to the buffer.
std::string format(LPCWSTR pattern, ...) {
    WCHAR buffer[256];
    va_list args;
    va_start(args, pattern);
    int length = _vsnwprintf(buffer, 256, pattern, args);
    va_end(args);
    std::u16string text(buffer);
    EXPECT_EQ(static_cast<std::size_t>(length), text.size()) << platform::toUtf8(text);
    return platform::toUtf8(text);
}

struct FormatCase {
    std::string actual;
    std::string expected;
};

// The format() calls run while the vector is being built, so a wrong length is reported before the
// loop starts and carries no case index.
TEST(StringsFormat, ConversionsMatchTheExpectedText) {
    const std::vector<FormatCase> cases = {
        {format(u"Battery: %d%%", 87), "Battery: 87%"},
        {format(u"Memory: %d%% %0.1fM", 25, 1.0), "Memory: 25% 1.0M"},
        {format(u"%0.1fK", 1024.0), "1024.0K"},
        {format(u"%0.1f", 2.25), "2.2"}, // an exact tie rounds to even, as printf does
        {format(u"%0.1f", 0.05), "0.1"}, // 0.05 is slightly above the tie in binary
        {format(u"%0.1f", 99.96), "100.0"},
        {format(u"%f", 3.5), "3.500000"},
        {format(u"%5.1f|%-6.2f|", 3.14159, 2.0), "  3.1|2.00  |"},
        {format(u"%06.2f", -1.5), "-01.50"},
        {format(u"%d %i", -7, 0), "-7 0"},
        {format(u"%d", INT_MIN), "-2147483648"},
        {format(u"%05d", 42), "00042"},
        {format(u"%05d", -42), "-0042"},
        {format(u"%5d|%-5d|", -42, 42), "  -42|42   |"},
        {format(u"%-05d|", 42), "42   |"}, // '-' wins over '0'
        {format(u"%.3d", 7), "007"},
        {format(u"%*d|%-*d|", 5, 42, 4, 1), "   42|1   |"},
        {format(u"%*d|", -4, 9), "9   |"}, // a negative '*' width aligns left
        {format(u"%u", -1), "4294967295"},
        {format(u"%x", 0xFFFFFFFFu), "ffffffff"},
        {format(u"%X %08X %x", 0xABCDEFu, 0x1Fu, 0u), "ABCDEF 0000001F 0"},
        {format(u"%ld %lu", -5L, 6UL), "-5 6"},
        {format(u"%c%c", u'Z', 0x263A), "Z\u263A"},
        {format(u"[%s] [%ls]", u"abc", u"Grüße"), "[abc] [Grüße]"},
        {format(u"%s", static_cast<LPCWSTR>(nullptr)), "(null)"},
        {format(u"%.2s|%-6s|%6s|", u"abcdef", u"ab", u"ab"), "ab|ab    |    ab|"},
        {format(u"%.*s", 3, u"abcdef"), "abc"},
        {format(u"%q %d", 5), "%q 5"}, // unknown conversions are copied and take no argument
        {format(u"100%"), "100%"},
        {format(u"plain"), "plain"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
    }
}

TEST(StringsFormat, OutputIsCutToTheBufferAndAlwaysTerminated) {
    struct Case {
        std::size_t count;
        std::u16string expected;
    };
    // The count includes the terminator. The full text "123456 hello" has 12 units: count 7 holds
    // just the six digits, 8 keeps the space too, and 20 holds everything.
    const Case cases[] = {{1, u""}, {4, u"123"}, {7, u"123456"}, {8, u"123456 "}, {20, u"123456 hello"}};
    for (const Case& c : cases) {
        // The '#' fill makes untouched units visible. 32 units are more than the largest count, so
        // buffer[c.count] always lies inside the vector.
        std::vector<WCHAR> buffer(32, u'#');
        int length = _snwprintf(buffer.data(), c.count, u"%d %s", 123456, u"hello");
        EXPECT_EQ(std::u16string(buffer.data()), c.expected) << "count " << c.count;
        // The result is the length of the cut text, not of the text that was asked for: 3 for
        // count 4.
        EXPECT_EQ(static_cast<std::size_t>(length), c.expected.size());
        EXPECT_EQ(buffer[c.count], u'#') << "wrote past the buffer with count " << c.count;
    }
}

TEST(StringsFormat, CountZeroWritesNothing) {
    WCHAR buffer[4] = {u'x', u'y', u'z', 0};
    // With a count of zero there is no room even for a terminator, so the old contents must
    // survive whole.
    EXPECT_EQ(_snwprintf(buffer, 0, u"%d", 5), 0);
    EXPECT_EQ(std::u16string(buffer), u"xyz");
}

TEST(StringsFormat, WsprintfStopsAtTheLimitOf1024Units) {
    std::u16string longText(2000, u'a');
    // The room beyond 1024 units lets a write past the limit land in the vector, where the lost
    // '#' shows it.
    std::vector<WCHAR> buffer(1100, u'#');
    int length = wsprintf(buffer.data(), u"%s", longText.c_str());
    // The limit includes the terminator: 1023 letters, then the zero at index 1023.
    EXPECT_EQ(length, 1023);
    EXPECT_EQ(buffer[1023], 0);
    EXPECT_EQ(buffer[1024], u'#');
}

} // namespace
