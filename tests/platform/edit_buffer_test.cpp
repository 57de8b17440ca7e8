// The edit control's buffer without a window: replacing the selection under the limit and the
// case and line rules, deleting around line breaks, undo and redo, and the lines a text breaks
// into for a width.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "user/controls/edit_buffer.h"

using namespace platform::user::controls;

namespace {

// Spells returns and newlines out as visible escapes, so that a failed comparison prints on one
// line and shows which half of a break is wrong. Other characters are cut to one byte, which is
// enough for the plain ASCII texts used here.
std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out += c == u'\r'   ? std::string("\\r")
               : c == u'\n' ? std::string("\\n")
                            : std::string(1, static_cast<char>(c));
    }
    return out;
}

// The selection has to come last, because setting the text puts the caret back to 0. A limit of 0
// means that none is set and the buffer keeps its default.
EditBuffer bufferWith(std::u16string text, std::size_t anchor, std::size_t caret, std::size_t limit = 0) {
    EditBuffer buffer;
    buffer.setText(std::move(text));
    if (limit) {
        buffer.setLimit(limit);
    }
    buffer.select(anchor, caret);
    return buffer;
}

} // namespace

TEST(EditBuffer, EditsKeepToTheLimitTheCaseAndTheLineRules) {
    enum class Op { Replace, Backspace, Delete };
    constexpr EditRules single{Lines::Single, TextCase::AsTyped};
    constexpr EditRules multi{Lines::Multiple, TextCase::AsTyped};
    // The last two fields are independent. A full field that is typed into is truncated but not
    // changed, while a single line that stops at a break is changed but not truncated: only the
    // limit counts as truncation.
    struct Case {
        const char* name;
        std::u16string text;
        std::size_t anchor, caret, limit;
        EditRules rules;
        Op op;
        std::u16string insert;
        std::u16string expected;
        std::size_t caretAfter;
        bool changed, truncated;
    };
    // Room under the limit is counted after the selection is gone: "abc" with a limit of 5 takes
    // only "de" of "defg", but a fully selected "abcde" takes all of "vwxyz". "ab" with a limit of
    // 3 has room for one more character, yet refuses "\r\n" whole rather than keep a lone return.
    // Backspace at 5 in "one\r\ntwo" removes both characters of the break and leaves the caret at
    // 3.
    const Case cases[] = {
        {"typing at the caret", u"helo", 3, 3, 0, single, Op::Replace, u"l", u"hello", 4, true, false},
        {"typing over a selection", u"hello", 1, 4, 0, single, Op::Replace, u"ipp", u"hippo", 4, true, false},
        {"upper case",
         u"",
         0,
         0,
         0,
         {Lines::Single, TextCase::Upper},
         Op::Replace,
         u"aZ9",
         u"AZ9",
         3,
         true,
         false},
        {"lower case",
         u"",
         0,
         0,
         0,
         {Lines::Single, TextCase::Lower},
         Op::Replace,
         u"aZ9",
         u"az9",
         3,
         true,
         false},
        {"single line stops at a break", u"", 0, 0, 0, single, Op::Replace, u"one\r\ntwo", u"one", 3, true,
         false},
        {"multi-line keeps breaks", u"", 0, 0, 0, multi, Op::Replace, u"one\r\ntwo", u"one\r\ntwo", 8, true,
         false},
        {"the limit cuts what comes in", u"abc", 3, 3, 5, single, Op::Replace, u"defg", u"abcde", 5, true,
         true},
        {"a full field takes nothing", u"abcde", 5, 5, 5, single, Op::Replace, u"f", u"abcde", 5, false,
         true},
        {"a replaced selection makes room", u"abcde", 0, 5, 5, single, Op::Replace, u"vwxyz", u"vwxyz", 5,
         true, false},
        {"the limit never splits a break", u"ab", 2, 2, 3, multi, Op::Replace, u"\r\n", u"ab", 2, false,
         true},
        {"backspace over a break", u"one\r\ntwo", 5, 5, 0, multi, Op::Backspace, u"", u"onetwo", 3, true,
         false},
        {"backspace at the start", u"one", 0, 0, 0, single, Op::Backspace, u"", u"one", 0, false, false},
        {"backspace takes a selection", u"hello", 1, 3, 0, single, Op::Backspace, u"", u"hlo", 1, true,
         false},
        {"delete over a break", u"one\r\ntwo", 3, 3, 0, multi, Op::Delete, u"", u"onetwo", 3, true, false},
        {"delete at the end", u"one", 3, 3, 0, single, Op::Delete, u"", u"one", 3, false, false},
        {"a lone return is one character", u"a\rb", 3, 3, 0, multi, Op::Backspace, u"", u"a\r", 2, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBuffer buffer = bufferWith(c.text, c.anchor, c.caret, c.limit);
        // The inserted text is used by Replace alone; the two deleting operations take just the
        // rules.
        Replaced result = c.op == Op::Replace     ? buffer.replaceSelection(c.insert, c.rules, Undoable::Yes)
                          : c.op == Op::Backspace ? buffer.backspace(c.rules)
                                                  : buffer.deleteForward(c.rules);
        EXPECT_EQ(narrow(buffer.text()), narrow(c.expected));
        EXPECT_EQ(buffer.caret(), c.caretAfter);
        EXPECT_FALSE(buffer.hasSelection());
        EXPECT_EQ(result.changed, c.changed);
        EXPECT_EQ(result.truncated, c.truncated);
        // The buffer starts unmodified with nothing to undo, so both flags must match whether this
        // one edit changed anything. An edit that does nothing must not leave an undo step behind.
        EXPECT_EQ(buffer.modified(), c.changed);
        EXPECT_EQ(buffer.canUndo(), c.changed);
    }
}

TEST(EditBuffer, UndoPutsTextAndSelectionBackAndUndoingAgainRedoes) {
    constexpr EditRules rules{Lines::Single, TextCase::AsTyped};
    EditBuffer buffer = bufferWith(u"hello world", 6, 11);
    // Setting the text and selecting, as the helper does, are not edits that can be undone.
    EXPECT_FALSE(buffer.undo());
    buffer.replaceSelection(u"there", rules, Undoable::Yes);
    // A change the program makes without undo keeps the last undoable one.
    buffer.replaceSelection(u"!", rules, Undoable::No);
    ASSERT_EQ(narrow(buffer.text()), "hello there!");
    // Undo puts back the whole text from before "there" was typed, so the "!" added later without
    // undo goes as well. The selection over "world", 6 to 11, returns with it.
    ASSERT_TRUE(buffer.undo());
    EXPECT_EQ(narrow(buffer.text()), "hello world");
    EXPECT_EQ(buffer.anchor(), 6u);
    EXPECT_EQ(buffer.caret(), 11u);
    // Redo brings back the text as it was when undone.
    ASSERT_TRUE(buffer.undo());
    EXPECT_EQ(narrow(buffer.text()), "hello there!");
    // The caret returns to where it stood at the moment of the undo, after the "!", and not to 11,
    // where typing "there" had left it.
    EXPECT_EQ(buffer.caret(), 12u);
    // Text set by the program starts afresh: nothing to undo, not modified.
    buffer.setText(u"new");
    EXPECT_FALSE(buffer.canUndo());
    EXPECT_FALSE(buffer.modified());
    EXPECT_EQ(buffer.caret(), 0u);
}

TEST(EditBuffer, PositionsNeverSitInsideALineBreak) {
    EditBuffer buffer = bufferWith(u"ab\r\ncd\re", 0, 0);
    // The neighbours are those of the settled position, not of the one asked for: 3 settles at 2,
    // whose neighbours are 1 and 4. At either end a step stays where it is, and 20 is pulled back
    // to the text's length, 8.
    struct Case {
        std::size_t position, settled, before, after;
    };
    // The break "\r\n" at 2..3 is one step; the lone "\r" at 6 is a character like any other.
    const Case cases[] = {
        {0, 0, 0, 1}, {2, 2, 1, 4}, {3, 2, 1, 4}, {4, 4, 2, 5}, {7, 7, 6, 8}, {8, 8, 7, 8}, {20, 8, 7, 8},
    };
    for (const Case& c : cases) {
        buffer.select(c.position, c.position);
        EXPECT_EQ(buffer.caret(), c.settled) << "at " << c.position;
        EXPECT_EQ(buffer.before(buffer.caret()), c.before) << "at " << c.position;
        EXPECT_EQ(buffer.after(buffer.caret()), c.after) << "at " << c.position;
    }
}

TEST(EditBuffer, LinesBreakAtReturnsAndWrapAfterTheLastSpaceThatFits) {
    // Every character is 10 pixels wide.
    auto measure = [](std::size_t, std::size_t length) { return static_cast<int>(length) * 10; };
    using Spans = std::vector<std::pair<std::size_t, std::size_t>>;
    // The spans are start and length. A line's length counts the space it wraps after but not the
    // break that ends it, so the next start can lie two past the end of the line before.
    struct Case {
        std::u16string text;
        Lines kind;
        Wrap wrap;
        int width;
        Spans expected;
    };
    // In "aa bb cc" at 40, four characters fit, "aa b", so the line goes back to the space at 2
    // and ends after it: {0, 3}. A word without spaces is cut where the width runs out, and a
    // width of 1 still takes one character a line, so the wrapping moves on. A text ending in a
    // break has an empty last line, and an empty text has one line.
    const Case cases[] = {
        {u"one\r\ntwo", Lines::Single, Wrap::AtWidth, 30, {{0, 8}}},
        {u"one\r\ntwo", Lines::Multiple, Wrap::No, 10, {{0, 3}, {5, 3}}},
        {u"one\r\n", Lines::Multiple, Wrap::No, 100, {{0, 3}, {5, 0}}},
        {u"", Lines::Multiple, Wrap::AtWidth, 100, {{0, 0}}},
        {u"aa bb cc",
         Lines::Multiple,
         Wrap::AtWidth,
         50,
         {{0, 6}, {6, 2}}}, // the overflowing space ends the line
        {u"aa bb cc", Lines::Multiple, Wrap::AtWidth, 40, {{0, 3}, {3, 3}, {6, 2}}},
        {u"abcdefgh", Lines::Multiple, Wrap::AtWidth, 30, {{0, 3}, {3, 3}, {6, 2}}},
        {u"abc", Lines::Multiple, Wrap::AtWidth, 1, {{0, 1}, {1, 1}, {2, 1}}},
        {u"ab cd\r\nef", Lines::Multiple, Wrap::AtWidth, 30, {{0, 3}, {3, 2}, {7, 2}}},
    };
    for (const Case& c : cases) {
        EditBuffer buffer = bufferWith(c.text, 0, 0);
        Spans got;
        for (const EditLine& line : buffer.lines(c.kind, c.wrap, c.width, measure)) {
            got.emplace_back(line.start, line.length);
        }
        EXPECT_EQ(got, c.expected) << narrow(c.text) << " in " << c.width;
    }
}

TEST(EditBuffer, APositionBelongsToTheNextLineAtAWrapAndToItsOwnAtABreak) {
    // "aa bb" wrapped after the space, then a break, then "cc".
    const std::vector<EditLine> lines{{0, 3}, {3, 2}, {7, 2}};
    // Position 3 is both the end of the first line and the start of the second, and goes to the
    // second. Position 5 is the end of the second line, before the break, and stays there, as does
    // 6 inside the break. Anything past the end, such as 30, belongs to the last line.
    const std::pair<std::size_t, int> cases[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1},
                                                 {6, 1}, {7, 2}, {9, 2}, {30, 2}};
    for (auto [position, line] : cases) {
        EXPECT_EQ(EditBuffer::lineOf(lines, position), line) << "at " << position;
    }
}
