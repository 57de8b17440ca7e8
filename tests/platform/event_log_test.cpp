// The event log's ring: what is kept once more lines came than it holds, and how readers that keep
// their place by index see the lines that went.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/host/event_log.h"

namespace {

using platform::EventLog;

std::vector<std::string> textsOf(const std::vector<EventLog::Entry>& entries) {
    std::vector<std::string> texts;
    for (const EventLog::Entry& entry : entries) {
        texts.push_back(entry.text);
    }
    return texts;
}

TEST(EventLogTest, AFullRingKeepsTheLatestLinesUnderTheirOwnIndices) {
    EventLog log;
    constexpr std::size_t kDropped = 10;
    constexpr std::size_t kTotal = EventLog::kCapacity + kDropped;
    for (std::size_t i = 0; i < kTotal; ++i) {
        log.add("line " + std::to_string(i));
    }
    EXPECT_EQ(log.added(), kTotal);

    const std::vector<EventLog::Entry> kept = log.entries();
    ASSERT_EQ(kept.size(), EventLog::kCapacity);
    EXPECT_EQ(kept.front().text, "line 10");
    EXPECT_EQ(kept.back().text, "line " + std::to_string(kTotal - 1));

    // A reader whose place was among the dropped lines goes on from the oldest kept one.
    EXPECT_EQ(log.entriesSince(3).front().text, "line 10");
    EXPECT_EQ(textsOf(log.entriesSince(kTotal - 2)),
              (std::vector<std::string>{"line " + std::to_string(kTotal - 2),
                                        "line " + std::to_string(kTotal - 1)}));
    EXPECT_TRUE(log.entriesSince(kTotal).empty());

    EXPECT_EQ(textsOf(log.lastEntries(1)), std::vector<std::string>{"line " + std::to_string(kTotal - 1)});
    EXPECT_EQ(log.lastEntries(kTotal * 2).size(), EventLog::kCapacity);
    EXPECT_TRUE(log.lastEntries(0).empty());
}

TEST(EventLogTest, FindLooksOnlyAtKeptLinesFromItsStartOn) {
    EventLog log;
    constexpr std::size_t kTotal = EventLog::kCapacity + 10;
    for (std::size_t i = 0; i < kTotal; ++i) {
        log.add("line " + std::to_string(i));
    }
    struct Case {
        std::size_t first;
        const char* text;
        std::optional<std::size_t> found;
    };
    const Case cases[] = {
        {0, "line 3", 30},                // "line 3" itself was dropped; "line 30" is the first kept match
        {0, "line 10", 10},               // the oldest kept line
        {40, "line 3", 300},              // the search starts at its index
        {kTotal - 1, "line", kTotal - 1}, // the newest line
        {kTotal, "line", std::nullopt},   // nothing after the newest
        {0, "absent", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.first));
        EXPECT_EQ(log.find(c.first, c.text), c.found);
    }
}

} // namespace
