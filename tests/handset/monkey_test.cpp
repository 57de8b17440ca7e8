// The monkey replays exactly from its seed: two sessions with the same seed on fresh handsets do
// the same things and end with the same counts; another seed does other things.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "handset/monkey.h"
#include "support/resident_machine.h"
#include "support/temporary_folder.h"

namespace {

/// The monkey's report on a fresh handset, without the host time it took.
std::string monkeyReport(std::uint64_t seed) {
    testing_support::TemporaryFolder folder;
    auto machine = testing_support::bootForResidentProgram(folder.path() / "image");
    EXPECT_TRUE(machine.ok());
    if (!machine.ok()) {
        return {};
    }
    std::ostringstream out;
    handset::MonkeyOptions options;
    options.seed = seed;
    options.hours = 0.02;
    EXPECT_EQ(handset::runMonkey(**machine, options, out), 0) << out.str();
    // What the session did ends up in the device's clock and event log.
    out << "uptime " << (*machine)->uptimeMs() << '\n';
    for (const auto& entry : (*machine)->events().entries()) {
        out << entry.timeMs << ' ' << entry.text << '\n';
    }
    return std::regex_replace(out.str(), std::regex(" in [0-9.e+-]+ s of host time"), "");
}

TEST(Monkey, TheSameSeedReplaysTheSameSession) {
    const std::string first = monkeyReport(42);
    EXPECT_NE(first.find("monkey: seed 42"), std::string::npos) << first;
    EXPECT_NE(first.find("start: windows "), std::string::npos) << first;
    EXPECT_EQ(monkeyReport(42), first);
    EXPECT_NE(monkeyReport(43), first);
}

} // namespace
