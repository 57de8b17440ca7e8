// The handlers behind the command table, grouped by what they work on.
#pragma once

#include <cstddef>
#include <vector>

#include "handset/command.h"

namespace handset {

// Device, time and programs.
Outcome bootCommand(CommandContext& context, CommandArguments arguments);
Outcome waitCommand(CommandContext& context, CommandArguments arguments);
Outcome idleCommand(CommandContext& context, CommandArguments arguments);
Outcome timeCommand(CommandContext& context, CommandArguments arguments);
Outcome dateCommand(CommandContext& context, CommandArguments arguments);
Outcome launchCommand(CommandContext& context, CommandArguments arguments);
Outcome psCommand(CommandContext& context, CommandArguments arguments);
Outcome endedCommand(CommandContext& context, CommandArguments arguments);

// Packages.
Outcome installCommand(CommandContext& context, CommandArguments arguments);
Outcome uninstallCommand(CommandContext& context, CommandArguments arguments);

// Windows and messages.
Outcome closeCommand(CommandContext& context, CommandArguments arguments);
Outcome postCommand(CommandContext& context, CommandArguments arguments);
Outcome sendCommand(CommandContext& context, CommandArguments arguments);
Outcome windowsCommand(CommandContext& context, CommandArguments arguments);
Outcome buttonCommand(CommandContext& context, CommandArguments arguments);
Outcome menuCommand(CommandContext& context, CommandArguments arguments);
Outcome eventsCommand(CommandContext& context, CommandArguments arguments);

// The screen.
Outcome shotCommand(CommandContext& context, CommandArguments arguments);
Outcome pixelCommand(CommandContext& context, CommandArguments arguments);
Outcome expectPixelCommand(CommandContext& context, CommandArguments arguments);

// Stylus and keys.
Outcome tapCommand(CommandContext& context, CommandArguments arguments);
Outcome stylusDownCommand(CommandContext& context, CommandArguments arguments);
Outcome stylusMoveCommand(CommandContext& context, CommandArguments arguments);
Outcome stylusUpCommand(CommandContext& context, CommandArguments arguments);
Outcome holdCommand(CommandContext& context, CommandArguments arguments);
Outcome doubleTapCommand(CommandContext& context, CommandArguments arguments);
Outcome keyCommand(CommandContext& context, CommandArguments arguments);
Outcome typeCommand(CommandContext& context, CommandArguments arguments);
// Reads one word and leaves the screen alone if that word is rejected. A refusal by the machine
// also comes back as an error.
Outcome rotateCommand(CommandContext& context, CommandArguments arguments);

// Text messages and contacts.
Outcome smsCommand(CommandContext& context, CommandArguments arguments);
Outcome contactsCommand(CommandContext& context, CommandArguments arguments);

// Registry.
Outcome regGetCommand(CommandContext& context, CommandArguments arguments);
Outcome regSetCommand(CommandContext& context, CommandArguments arguments);
Outcome regDelCommand(CommandContext& context, CommandArguments arguments);
Outcome regListCommand(CommandContext& context, CommandArguments arguments);

// Simulated hardware.
Outcome powerBatteryCommand(CommandContext& context, CommandArguments arguments);
// The order of calls matters: `low` followed by `charging` asks for both bits, while `charging`
// followed by `low` passes the level alone, without the charging bit.
Outcome powerFlagCommand(CommandContext& context, CommandArguments arguments);
// Takes one switch word, parsed before the device is touched, and repeats it as typed in the
// output.
Outcome powerAcCommand(CommandContext& context, CommandArguments arguments);
// Needs two words, the total and then the free amount. Both must fit in 32 bits, and the free
// amount may equal the total but not exceed it.
Outcome memoryCommand(CommandContext& context, CommandArguments arguments);
// Takes the same pair as memoryCommand but with 64-bit figures, and unlike it can fail after
// parsing, when the handset has no file system.
Outcome storageCommand(CommandContext& context, CommandArguments arguments);
// Takes an alarm number counted from zero and then a switch word; both are parsed before the alarm
// changes.
Outcome alarmCommand(CommandContext& context, CommandArguments arguments);
// Accepts `up`, `noaddress`, `dialing` or `down`, in exactly this lower-case spelling.
Outcome gprsCommand(CommandContext& context, CommandArguments arguments);
// Takes the same words as gprsCommand and shares its code, but acts on the desktop connection, so
// the two are set separately.
Outcome desktopCommand(CommandContext& context, CommandArguments arguments);

// The cellular network, calls and the messenger.
Outcome gsmOperatorCommand(CommandContext& context, CommandArguments arguments);
Outcome gsmServiceCommand(CommandContext& context, CommandArguments arguments);
Outcome gsmForwardCommand(CommandContext& context, CommandArguments arguments);
Outcome gsmForwardSetCommand(CommandContext& context, CommandArguments arguments);
Outcome gsmForwardClearCommand(CommandContext& context, CommandArguments arguments);
Outcome gsmFailForwardCommand(CommandContext& context, CommandArguments arguments);
Outcome expectForwardCommand(CommandContext& context, CommandArguments arguments);
Outcome callIncomingCommand(CommandContext& context, CommandArguments arguments);
Outcome callAnswerCommand(CommandContext& context, CommandArguments arguments);
Outcome callEndCommand(CommandContext& context, CommandArguments arguments);
Outcome messengerSignCommand(CommandContext& context, CommandArguments arguments);
// Takes one switch word. The change can fail on the device's side, and the error then carries the
// numeric status.
Outcome messengerCredentialsCommand(CommandContext& context, CommandArguments arguments);

// Injected faults.
Outcome failRegistryWriteCommand(CommandContext& context, CommandArguments arguments);
// The second word is optional: a path alone makes starts of that program fail, and the switch word
// can turn the fault off again. An empty path is an error.
Outcome failStartCommand(CommandContext& context, CommandArguments arguments);
// Takes one switch word that turns the fault on or off, and reports an error if the device could
// not apply it.
Outcome storageFullCommand(CommandContext& context, CommandArguments arguments);

// Tray.
Outcome trayCommand(CommandContext& context, CommandArguments arguments);
Outcome trayClickCommand(CommandContext& context, CommandArguments arguments);
Outcome okCommand(CommandContext& context, CommandArguments arguments);
Outcome expectTrayCommand(CommandContext& context, CommandArguments arguments);

// Expectations.
Outcome expectRegCommand(CommandContext& context, CommandArguments arguments);
// Takes one or two words for the window, or three or four when a place is given with `at`. It
// looks once and does not wait for the window to appear.
Outcome expectWindowCommand(CommandContext& context, CommandArguments arguments);
// Takes a class and an optional title, with no `at` form, and passes when the search finds nothing
// at the moment of the call.
Outcome expectNoWindowCommand(CommandContext& context, CommandArguments arguments);
// Moves the log's expectation cursor on success, so the result depends on the earlier `expect
// event` commands.
Outcome expectEventCommand(CommandContext& context, CommandArguments arguments);
// Takes a program and an exit code. A program that is still running fails the check at once, so it
// must have ended before the call.
Outcome expectExitCommand(CommandContext& context, CommandArguments arguments);

// Dialogs.
Outcome expectForegroundCommand(CommandContext& context, CommandArguments arguments);
Outcome controlCommand(CommandContext& context, CommandArguments arguments);

// Looking closer, recording, snapshots.
Outcome childrenCommand(CommandContext& context, CommandArguments arguments);
Outcome messageBoxesCommand(CommandContext& context, CommandArguments arguments);
Outcome sipCommand(CommandContext& context, CommandArguments arguments);
Outcome sipUpCommand(CommandContext& context, CommandArguments arguments);
Outcome sipDownCommand(CommandContext& context, CommandArguments arguments);
Outcome sipKeysCommand(CommandContext& context, CommandArguments arguments);
Outcome sipTapCommand(CommandContext& context, CommandArguments arguments);
Outcome recordStartCommand(CommandContext& context, CommandArguments arguments);
Outcome recordStopCommand(CommandContext& context, CommandArguments arguments);
Outcome snapshotSaveCommand(CommandContext& context, CommandArguments arguments);
Outcome snapshotLoadCommand(CommandContext& context, CommandArguments arguments);
// Looks at lines already logged and does not wait for later ones, so it belongs after the steps
// that might cause the event. It shares its cursor with expectEventCommand but never moves it.
Outcome expectNoEventCommand(CommandContext& context, CommandArguments arguments);
// Takes a program as a full path or a bare file name, and passes if at least one such process is
// running at the moment of the call.
Outcome expectRunningCommand(CommandContext& context, CommandArguments arguments);
Outcome expectFocusCommand(CommandContext& context, CommandArguments arguments);
Outcome expectTextCommand(CommandContext& context, CommandArguments arguments);
Outcome expectMessageBoxCommand(CommandContext& context, CommandArguments arguments);
Outcome expectSendCommand(CommandContext& context, CommandArguments arguments);

} // namespace handset
