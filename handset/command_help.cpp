/*
 * Finds the commands a mistyped line may have meant, and prints the forms and examples of those a
 * help request names. Both work from commandTable, so a new entry there is suggested and printed
 * without a change here; example lines are kept apart and joined by name. Suggestions rank
 * candidates by edit distance, first among the second words of a known group such as reg,
 * otherwise among the first words of all commands. unknownCommandMessage wraps the result in a
 * sentence.
 */
#include "handset/command_help.h"

#include <algorithm>
#include <array>
#include <utility>

#include "handset/command_table.h"

namespace handset {

namespace {

// Joined to a command by name, which has to equal the name in the command table, spaces included,
// for commandExample to find it.
struct Example {
    std::string_view name;
    std::string_view line;
};

// One example line for each command, as a user would type it on this handset.
constexpr std::array kExamples{
    Example{"boot", "boot"},
    Example{"wait", "wait 11000"},
    Example{"idle", "idle"},
    Example{"time", "time"},
    Example{"date", "date 2006-05-01T08:30:00"},
    Example{"launch", R"(launch "\Windows\norvplus.exe")"},
    Example{"install", "install NorvPlus.cab"},
    Example{"uninstall", R"(uninstall "Norv Plus")"},
    Example{"close", "close __NORVPLUS__"},
    Example{"post", "post __NORVPLUS__ 0x0400"},
    Example{"send", "send __NORVPLUS__ 0x0400 0 0"},
    Example{"ps", "ps"},
    Example{"ended", "ended"},
    Example{"windows", "windows"},
    Example{"children", R"(children Dialog "Settings")"},
    Example{"messageboxes", "messageboxes"},
    Example{"sip", "sip"},
    Example{"sip up", "sip up"},
    Example{"sip down", "sip down"},
    Example{"sip keys", "sip keys"},
    Example{"sip tap", R"(sip tap "q")"},
    Example{"events", "events 10"},
    Example{"shot", "shot today.png"},
    Example{"pixel", "pixel 120 160"},
    Example{"button", R"(button "OK")"},
    Example{"menu", R"(menu "Settings")"},
    Example{"tap", "tap 168 10"},
    Example{"down", "down 20 100"},
    Example{"move", "move 60 100"},
    Example{"up", "up 60 100"},
    Example{"hold", "hold 120 160"},
    Example{"dtap", "dtap 120 160"},
    Example{"key", "key enter"},
    Example{"type", R"(type "Hello")"},
    Example{"rotate", "rotate 90"},
    Example{"reg get", R"(reg get HKCU\Software\Norv\NorvPlus BTRY)"},
    Example{"reg set", R"(reg set HKCU\Software\Test Count dword 5)"},
    Example{"reg del", R"(reg del HKCU\Software\Test Count)"},
    Example{"reg list", R"(reg list HKCU\Software\Norv\NorvPlus)"},
    Example{"power battery", "power battery 15"},
    Example{"power flag", "power flag charging"},
    Example{"power ac", "power ac on"},
    Example{"memory", "memory 33554432 1048576"},
    Example{"storage", "storage 33554432 1048576"},
    Example{"alarm", "alarm 0 on"},
    Example{"gprs", "gprs up"},
    Example{"desktop", "desktop up"},
    Example{"messenger credentials", "messenger credentials on"},
    Example{"tray", "tray"},
    Example{"trayclick", "trayclick 1"},
    Example{"ok", "ok"},
    Example{"control", "control 1001 set checked"},
    Example{"snapshot save", "snapshot save before-update"},
    Example{"snapshot load", "snapshot load before-update"},
    Example{"record start", "record start today.gif"},
    Example{"record stop", "record stop"},
    Example{"expect tray", "expect tray 1 present"},
    Example{"expect reg", R"(expect reg HKCU\Software\Norv\NorvPlus BTRY present)"},
    Example{"expect window", "expect window __NORVPLUS__"},
    Example{"expect nowindow", "expect nowindow Dialog"},
    Example{"expect event", R"(expect event "start \Windows\norvplus.exe")"},
    Example{"expect noevent", R"(expect noevent "messagebox")"},
    Example{"expect exit", "expect exit norvplus.exe 0"},
    Example{"expect running", "expect running norvplus.exe"},
    Example{"expect foreground", "expect foreground DesktopExplorerWindow"},
    Example{"expect focus", "expect focus 1001"},
    Example{"expect text", R"(expect text 1001 "Outdoor")"},
    Example{"expect messagebox", R"(expect messagebox "Norv Plus" "Saved")"},
    Example{"expect send", "expect send __NORVPLUS__ 0x0400 0 0 result 1"},
    Example{"expect pixel", "expect pixel 120 160 FFFFFF"},
    Example{"help", "help wait"},
};

/// The edits (insert, delete, change, swap two neighbours) that turn one text into the other.
std::size_t editDistance(std::string_view a, std::string_view b) {
    const std::size_t rows = a.size() + 1;
    const std::size_t columns = b.size() + 1;
    // One flat table, row after row. Cell (i, j) holds the edits between the first i characters of
    // a and the first j of b, so the answer ends up in the last cell.
    std::vector<std::size_t> d(rows * columns);
    auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * columns + j]; };
    // Against an empty text, each character is one deletion or insertion; these edges are what the
    // main loop builds on.
    for (std::size_t i = 0; i < rows; ++i) {
        at(i, 0) = i;
    }
    for (std::size_t j = 0; j < columns; ++j) {
        at(0, j) = j;
    }
    for (std::size_t i = 1; i < rows; ++i) {
        for (std::size_t j = 1; j < columns; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            // The cheapest of deleting from a, inserting from b, or pairing the two characters,
            // which is free when they are equal.
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // Two neighbours in swapped order cost one edit instead of two: for tpa and tap the
            // last cell takes cell (1, 1), which is 0, plus 1. The tests on i and j keep the
            // indexes from going below zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
            }
        }
    }
    return at(rows - 1, columns - 1);
}

/// How many edits still count as a slip of the fingers for a word of that length.
std::size_t slipAllowed(std::size_t length) {
    // The length is that of the typed word: tpa may be 1 edit away, wiat 2, and a word of eight or
    // more characters 3.
    return length <= 3 ? 1 : length <= 7 ? 2 : 3;
}

// Without a space, find gives npos and substr returns the whole name.
std::string_view firstWord(std::string_view name) {
    return name.substr(0, name.find(' '));
}

bool isGroup(std::string_view word) {
    return std::any_of(commandTable().begin(), commandTable().end(), [&](const Command& command) {
        // The size test comes first so that the index stays inside the name. The space makes it a
        // whole word: reg is a group because of "reg get", but rot is not one because of rotate. A
        // word such as sip can be both a command and a group.
        return command.name.size() > word.size() && command.name.starts_with(word) &&
               command.name[word.size()] == ' ';
    });
}

/// The names among the candidates within a slip of the typed text (or starting with it), nearest
/// first, at most three.
std::vector<std::string> nearest(std::string_view typed, const std::vector<std::string>& candidates) {
    std::vector<std::pair<std::size_t, std::string>> close;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = editDistance(typed, candidate);
        // A beginning of two characters or more is accepted at any distance: mess finds
        // messageboxes although 8 letters are missing. A single letter would match too many names
        // this way.
        if (distance <= slipAllowed(typed.size()) || (typed.size() >= 2 && candidate.starts_with(typed))) {
            close.emplace_back(distance, candidate);
        }
    }
    // Stable, so names at the same distance stay in the order of the candidates, which is the
    // table's order.
    std::stable_sort(close.begin(), close.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (auto& [distance, name] : close) {
        if (names.size() == 3) {
            break;
        }
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace

std::vector<std::string> nearestCommands(std::span<const Word> words) {
    // A quoted word is not matched as a command name, so nothing is suggested for it.
    if (words.empty() || words[0].quoted) {
        return {};
    }
    const std::string first = lowerAscii(words[0].text);
    std::vector<std::string> candidates;
    if (isGroup(first) && words.size() > 1) {
        // A known first word with a wrong second one: the nearest of its group, else all of it.
        // The second words are compared alone, so the shared first word does not count.
        std::vector<std::string> group;
        for (const Command& command : commandTable()) {
            // The longer size leaves out a command that is the group word itself, such as plain
            // sip. What remains has a space after the first word, so the text after it is the
            // second word and whatever follows, as in "forward set".
            if (firstWord(command.name) == first && command.name.size() > first.size()) {
                group.emplace_back(command.name.substr(first.size() + 1));
            }
        }
        std::vector<std::string> names = nearest(lowerAscii(words[1].text), group);
        // With nothing near, the whole group is offered, beyond the usual three: "reg xyz" lists
        // all four reg commands.
        if (names.empty()) {
            names = std::move(group);
        }
        for (std::string& name : names) {
            name.insert(0, first + ' ');
        }
        return names;
    }
    // Only first words are compared here, so a mistyped group word yields the group's name and not
    // its commands. The search keeps a group with several commands from filling the three places
    // with one word.
    for (const Command& command : commandTable()) {
        const std::string word(firstWord(command.name));
        if (std::find(candidates.begin(), candidates.end(), word) == candidates.end()) {
            candidates.push_back(word);
        }
    }
    return nearest(first, candidates);
}

// Needs at least one word. The name keeps the user's own spelling; lower case is used only for the
// lookups.
std::string unknownCommandMessage(std::span<const Word> words) {
    std::string name = words[0].text;
    // The second word is part of the name only after a group word; otherwise it is an argument and
    // is left out of the message.
    if (words.size() > 1 && !words[0].quoted && isGroup(lowerAscii(name))) {
        name += ' ' + words[1].text;
    }
    std::string message = "unknown command: " + name;
    const std::vector<std::string> names = nearestCommands(words);
    if (names.empty()) {
        return message;
    }
    message += " (did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names read as "a, b or c", and two as "a or b".
        message += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return message + "?)";
}

std::string_view commandExample(std::string_view name) {
    for (const Example& example : kExamples) {
        if (example.name == name) {
            return example.line;
        }
    }
    return {};
}

bool printCommandForms(std::span<const Word> words, std::ostream& out) {
    // Joined with single spaces and in lower case, the words take the form of the table's names.
    std::string wanted;
    for (const Word& word : words) {
        wanted += (wanted.empty() ? "" : " ") + lowerAscii(word.text);
    }
    bool printed = false;
    for (const Command& command : commandTable()) {
        // An equal name is accepted first, so the index on the right is used only on a longer
        // name. The space demands whole words: "help re" prints nothing. With no words at all,
        // wanted is empty and no command matches either.
        const bool named = command.name == wanted ||
                           (command.name.starts_with(wanted) && command.name[wanted.size()] == ' ');
        if (!named) {
            continue;
        }
        out << command.name << (command.usage.empty() ? "" : " ") << command.usage << '\n'
            << "  " << command.help << '\n';
        // The example line is left out for a command that has none.
        if (const std::string_view example = commandExample(command.name); !example.empty()) {
            out << "  example: " << example << '\n';
        }
        printed = true;
    }
    return printed;
}

} // namespace handset
