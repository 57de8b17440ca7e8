/*
 * Holds the table that ties each command name to its handler, argument bounds and help text, and
 * answers lookups on it. findCommand takes the words of a line and picks the entry whose name
 * covers the most leading words; the count goes back with the entry, so a caller can tell where
 * the arguments start. Help is printed from the same entries, as the full list here or, through
 * commandTable, as the forms of one command. The order of the table sets the order of the printed
 * lists but not which command is found.
 */
#include "handset/command_table.h"

#include <algorithm>
#include <array>
#include <string>

#include "handset/command_help.h"
#include "handset/handlers.h"

namespace handset {

namespace {

// Serves both forms of help. It has to stand before the table, which takes its address, and it
// reaches the entries only through functions declared in the headers, so neither needs the other's
// definition first.
Outcome helpCommand(CommandContext& context, CommandArguments arguments) {
    // The plain list has one line for each command and no examples, so the closing hint tells the
    // user how to get them.
    if (arguments.empty()) {
        printCommandHelp(context.out);
        context.out << "help COMMAND shows a command's forms with an example.\n";
        return Outcome::done();
    }
    // printCommandForms writes nothing when it returns false, so no partial listing comes before
    // the error. There is at least one argument at this point, which unknownCommandMessage needs
    // because it reads the first word. For example, "help wiat" fails with "help: unknown command:
    // wiat (did you mean wait?)".
    if (!printCommandForms(arguments, context.out)) {
        return Outcome::error("help: " + unknownCommandMessage(arguments));
    }
    return Outcome::done();
}

// The one place that lists the console's commands. `help` prints them in this order, and
// docs/console.md describes each of them.
const std::array kCommands{
    Command{"boot", "", "start the shell and the programs set to start, if not yet running", 0, 0,
            bootCommand},
    Command{"wait", "MS", "let the handset run for MS milliseconds of device time", 1, 1, waitCommand},
    Command{"idle", "", "run every runnable thread until all are blocked, without moving the clock", 0, 0,
            idleCommand},
    Command{"time", "", "print the device clock as YYYY-MM-DD HH:MM:SS.mmm", 0, 0, timeCommand},
    Command{"date", "YYYY-MM-DDTHH:MM:SS", "set the device's date and time", 1, 1, dateCommand},
    Command{"launch", "PATH [ARGS]", "start a program by device path or name; prints pid N", 1, kAnyNumber,
            launchCommand},
    Command{"install", "PACKAGE",
            "install a package file of the host (a bare name: the build's package) with the handset's "
            "installer",
            1, 1, installCommand},
    Command{"uninstall", "\"NAME\"", "remove an installed package with the handset's installer", 1, 1,
            uninstallCommand},
    Command{"close", "CLASS [\"TITLE\"]",
            "send WM_CLOSE to the first top-level window of that class (and title)", 1, 2, closeCommand},
    Command{"post", "CLASS MSG [WPARAM [LPARAM]]",
            "post a message to the first top-level window of that class", 2, 4, postCommand},
    Command{"send", "CLASS MSG [WPARAM [LPARAM]] | CLASS WM_SETTEXT \"TEXT\"",
            "send a message to that window and print the result", 2, 4, sendCommand},
    Command{"ps", "", "list the running processes: pid PATH", 0, 0, psCommand},
    Command{"ended", "", "list the ended processes: pid PATH CODE", 0, 0, endedCommand},
    Command{"windows", "",
            "list the top-level windows, top first: HWND CLASS \"TITLE\" X,Y,W,H visible|hidden PID", 0, 0,
            windowsCommand},
    Command{"children", "CLASS [\"TITLE\"]",
            "list the child windows of that top-level window, depth first: HWND CLASS ID \"TEXT\" X,Y,W,H "
            "visible|hidden",
            1, 2, childrenCommand},
    Command{"messageboxes", "",
            "list the message boxes on the screen, top first: HWND \"TITLE\" \"TEXT\" icon NAME buttons "
            "\"TEXT\"... default \"TEXT\"",
            0, 0, messageBoxesCommand},
    Command{"sip", "", "print the input panel: up|down [locked] X,Y,W,H visible X,Y,W,H", 0, 0, sipCommand},
    Command{"sip up", "", "raise the input panel, as a program would", 0, 0, sipUpCommand},
    Command{"sip down", "", "lower the input panel, as a program would", 0, 0, sipDownCommand},
    Command{"sip keys", "", "list the keys of the input panel's page shown: \"NAME\" X,Y,W,H", 0, 0,
            sipKeysCommand},
    Command{"sip tap", "\"NAME\"", "tap that key of the input panel with the stylus", 1, 1, sipTapCommand},
    Command{"events", "[N]", "print the last N lines of the event log (all without N)", 0, 1, eventsCommand},
    Command{"shot", "FILE", "write the screen as a PNG file; prints the path", 1, 1, shotCommand},
    Command{"pixel", "X Y", "print the colour at a screen point as RRGGBB", 2, 2, pixelCommand},
    Command{"button", "\"TEXT\"", "tap the button with that text in the foreground window", 1, 1,
            buttonCommand},
    Command{"menu", "\"TEXT\"", "tap the item with that text in the open popup menu", 1, 1, menuCommand},
    Command{"tap", "X Y", "stylus down and up at a screen point", 2, 2, tapCommand},
    Command{"down", "X Y", "the stylus goes down at a screen point", 2, 2, stylusDownCommand},
    Command{"move", "X Y", "the stylus, held down, moves to a screen point", 2, 2, stylusMoveCommand},
    Command{"up", "X Y", "the stylus comes up at a screen point", 2, 2, stylusUpCommand},
    Command{"hold", "X Y", "stylus down, held for a tap-and-hold (1 s), then up", 2, 2, holdCommand},
    Command{"dtap", "X Y", "a double tap at a screen point", 2, 2, doubleTapCommand},
    Command{"key", "NAME", "a key to the focus window: up down left right enter escape tab backspace space",
            1, 1, keyCommand},
    Command{"type", "\"TEXT\"", "characters to the focus window", 1, 1, typeCommand},
    Command{"rotate", "0|90|270", "turn the display; windows get the settings-change broadcast", 1, 1,
            rotateCommand},
    Command{"reg get", "PATH NAME", "print a value as TYPE DATA, or absent", 2, 2, regGetCommand},
    Command{"reg set", "PATH NAME dword|sz|binary DATA", "write a value, creating missing keys", 3,
            kAnyNumber, regSetCommand},
    Command{"reg del", "PATH [NAME]", "delete a value, or the key with its subkeys", 1, 2, regDelCommand},
    Command{"reg list", "PATH", "print the subkeys (key NAME) then the values (NAME TYPE DATA)", 1, 1,
            regListCommand},
    Command{"power battery", "PERCENT|unknown", "set the battery level (0 to 100; unknown is 255)", 1, 1,
            powerBatteryCommand},
    Command{"power flag", "high|low|critical|charging|none|N", "set the battery flag (charging adds its bit)",
            1, 1, powerFlagCommand},
    Command{"power ac", "on|off", "plug external power in or out", 1, 1, powerAcCommand},
    Command{"memory", "TOTAL FREE", "set the physical memory in bytes", 2, 2, memoryCommand},
    Command{"storage", "TOTAL FREE", "set the storage of the root folder in bytes", 2, 2, storageCommand},
    Command{"alarm", "N on|off", "turn clock alarm N (0 to 2) on or off", 2, 2, alarmCommand},
    Command{"gprs", "up|noaddress|dialing|down", "the cellular data connection", 1, 1, gprsCommand},
    Command{"desktop", "up|noaddress|dialing|down", "the desktop pass-through connection", 1, 1,
            desktopCommand},
    Command{"gsm operator", "\"NAME\" [\"SHORT\" [\"NUMERIC\"]]", "the operator the network registers with",
            1, 3, gsmOperatorCommand},
    Command{"gsm service", "on|none|unavailable|flight", "the radio's service as the operator query sees it",
            1, 1, gsmServiceCommand},
    Command{"gsm forward", "", "print the network's call forwarding, one condition a line", 0, 0,
            gsmForwardCommand},
    Command{"gsm forward set", "all|busy|noanswer|unavailable \"NUMBER\"",
            "forward on that condition, set outside the handset's programs", 2, 2, gsmForwardSetCommand},
    Command{"gsm forward clear", "[all|busy|noanswer|unavailable]",
            "stop forwarding on that condition (on every one without it)", 0, 1, gsmForwardClearCommand},
    Command{"gsm fail forward", "N", "the next N forwarding requests of the line fail", 1, 1,
            gsmFailForwardCommand},
    Command{"call incoming", "\"NUMBER\"", "a call comes in from that number", 1, 1, callIncomingCommand},
    Command{"call answer", "", "the ringing call is answered", 0, 0, callAnswerCommand},
    Command{"call end", "", "the call ends", 0, 0, callEndCommand},
    Command{"messenger", "signin|signout", "sign the messenger in (confirming its dialog) or out", 1, 1,
            messengerSignCommand},
    Command{"messenger credentials", "on|off", "the messenger has saved a sign-in, or not", 1, 1,
            messengerCredentialsCommand},
    Command{"fail registry write", "N", "the next N registry writes fail", 1, 1, failRegistryWriteCommand},
    Command{"fail start", "PATH [on|off]", "starting that program fails (until off)", 1, 2, failStartCommand},
    Command{"storage full", "on|off", "the storage has no room: registry writes fail, free space reads 0", 1,
            1, storageFullCommand},
    Command{"sms", "\"NUMBER\" \"TEXT\"", "deliver a text message to the Inbox, which opens it", 2, 2,
            smsCommand},
    Command{"contacts", "", "print the contacts database: contact OID 0xTAG \"TEXT\"...", 0, 0,
            contactsCommand},
    Command{"tray", "", "list the tray icons in the taskbar's order: OWNERCLASS ID [picture RES]", 0, 0,
            trayCommand},
    Command{"trayclick", "ID", "tap the tray icon with that id where the taskbar shows it", 1, 1,
            trayClickCommand},
    Command{"ok", "", "tap the ok button in the title bar of the window in front", 0, 0, okCommand},
    Command{"expect tray", "ID present|absent|picture RES",
            "the tray holds (or lacks) that icon, or shows that "
            "picture for it",
            2, 3, expectTrayCommand},
    Command{"expect reg", "PATH NAME TYPE DATA|absent|present",
            "the value has that type and data (or is absent, "
            "or present)",
            3, kAnyNumber, expectRegCommand},
    Command{"expect window", "CLASS [\"TITLE\"] [at X,Y,W,H]",
            "a top-level window of that class (and title) exists, at that place and size", 1, 4,
            expectWindowCommand},
    Command{"expect nowindow", "CLASS [\"TITLE\"]", "no top-level window of that class (and title) exists", 1,
            2, expectNoWindowCommand},
    Command{"expect event", "\"TEXT\"", "an event line since the last matched one contains the text", 1, 1,
            expectEventCommand},
    Command{"expect noevent", "\"TEXT\"", "no event line since the last matched one contains the text", 1, 1,
            expectNoEventCommand},
    Command{"expect running", "PATH", "a process of that program is running", 1, 1, expectRunningCommand},
    Command{"expect focus", "ID", "the control with that id has the keyboard focus", 1, 1,
            expectFocusCommand},
    Command{"expect text", "ID \"TEXT\"", "the control with that id in the foreground window shows the text",
            2, 2, expectTextCommand},
    Command{"expect messagebox", "\"TITLE\" \"TEXT\"",
            "a message box with that title and text is on the screen", 2, 2, expectMessageBoxCommand},
    Command{"expect send", "CLASS MSG [WPARAM [LPARAM]] result N", "sending the message returns N", 4, 6,
            expectSendCommand},
    Command{"expect exit", "PATH CODE", "a process of that program has ended with that exit code", 2, 2,
            expectExitCommand},
    Command{"expect foreground", "CLASS [\"TITLE\"]", "the foreground window has that class (and title)", 1,
            2, expectForegroundCommand},
    Command{"control", "ID [set VALUE]",
            "show a control of the foreground window, or set its text, check, "
            "selection or position",
            1, 3, controlCommand},
    Command{"expect forward", "all|busy|noanswer|unavailable off|\"NUMBER\"",
            "the network forwards on that condition to that number (or not at all)", 2, 2,
            expectForwardCommand},
    Command{"expect pixel", "X Y RRGGBB", "the screen has that colour at that point", 3, 3,
            expectPixelCommand},
    Command{"snapshot save", "NAME", "save the image's registry, files and clock beside the image", 1, 1,
            snapshotSaveCommand},
    Command{"snapshot load", "NAME", "restore a saved snapshot; the programs start again", 1, 1,
            snapshotLoadCommand},
    Command{"record start", "FILE", "record the screen as it changes, in device time, as an animated GIF", 1,
            1, recordStartCommand},
    Command{"record stop", "", "end the recording and write its file", 0, 0, recordStopCommand},
    Command{"help", "[COMMAND]", "list the commands, or show a command's forms with an example", 0, 2,
            helpCommand},
};

/// How many leading words of the line spell name, or 0 when they do not.
std::size_t nameMatch(std::string_view name, std::span<const Word> words) {
    // Serves both as the index of the next word to compare and as the result. For a line that
    // starts with gsm forward set, the name "gsm forward" gives 2 and "gsm forward set" gives 3,
    // while "gsm fail forward" gives 0 because its second word differs.
    std::size_t count = 0;
    while (!name.empty()) {
        const auto space = name.find(' ');
        // For the last word of a name, space is npos and substr takes all that is left.
        const std::string_view part = name.substr(0, space);
        // The count is tested first, so a line shorter than the name never reads past its end. A
        // quoted word does not match even with the right text: in sip "up" only the name sip
        // matches, and "up" is left over as an argument. The comparison is exact, so case matters
        // here, unlike in the suggestions for unknown commands.
        if (count >= words.size() || words[count].quoted || words[count].text != part) {
            // A name matched only in part counts as no match at all. The word reg alone gives 0
            // for "reg get", not 1; otherwise findCommand could choose a command whose name was
            // never completed.
            return 0;
        }
        ++count;
        // The last word has to be told apart here: npos + 1 wraps round to 0, and substr(0) would
        // give the same word again, to be looked for a second time. For "reg get" the name shrinks
        // to "get" and then to nothing, which ends the loop.
        name = space == std::string_view::npos ? std::string_view{} : name.substr(space + 1);
    }
    // The names in the table are not empty, so a full match is at least 1 and cannot be confused
    // with the 0 of a failed one.
    return count;
}

} // namespace

// The span refers to the table itself and copies nothing. The table lives as long as the program,
// so callers may keep the span, or pointers to its entries.
std::span<const Command> commandTable() {
    return kCommands;
}

CommandMatch findCommand(std::span<const Word> words) {
    CommandMatch best;
    // Every entry is tried, since a longer name may come after a shorter one that already matches:
    // sip stands before "sip up" in the table, and the line "sip up" must find the second.
    for (const Command& command : kCommands) {
        const std::size_t count = nameMatch(command.name, words);
        // Only a longer match replaces the best one. Two different names cannot match the same
        // number of words of one line, so ties do not arise as long as the names in the table are
        // unique. A count of 0 does not get in unless best starts below it, which an unsigned
        // count cannot.
        if (count > best.nameWords) {
            // The entry is pointed to, not copied, and the pointer stays valid because the table
            // is never rebuilt.
            best = CommandMatch{&command, count};
        }
    }
    // When no name matches, this is still the match as it was first made. That happens for an
    // unknown word, and also for a group word such as reg followed by a wrong second word, since
    // reg is no command by itself.
    return best;
}

void printCommandHelp(std::ostream& out) {
    // Both passes below build the text through this one function, so the width measured is the
    // width printed. A command without arguments gets no space after its name, which would
    // otherwise count towards its length.
    auto formOf = [](const Command& command) {
        std::string form(command.name);
        if (!command.usage.empty()) {
            form += ' ';
            form += command.usage;
        }
        return form;
    };
    // The first pass finds the longest form, because the help texts can be lined up only once the
    // widest entry is known. A new command with a long usage therefore moves the whole column to
    // the right.
    std::size_t width = 0;
    for (const Command& command : kCommands) {
        width = std::max(width, formOf(command).size());
    }
    for (const Command& command : kCommands) {
        const std::string form = formOf(command);
        // No form is longer than width, so the unsigned subtraction cannot wrap, and the longest
        // form still has two spaces before its help text. With the usage of send as the longest at
        // 58 characters, boot is followed by 58 - 4 + 2 = 56 spaces.
        out << "  " << form << std::string(width - form.size() + 2, ' ') << command.help << '\n';
    }
}

} // namespace handset
