// Turning a shortcut entry into an icon and, for a link entry, into the program and command line
// to start: the platform's shortcut files, the shell's application index and the file types.
#pragma once

#include "platform/platform.h"

#define LINK_COMMAND_UNITS 260
#define LINK_TARGET_UNITS 260
#define LINK_ARGUMENTS_UNITS 128

// The command of a shortcut file: what follows its first "#" up to the first control character.
// Empty when the file cannot be opened.
void readLinkCommand(const WCHAR* path, WCHAR* command);
// Splits a command text into its target (LINK_TARGET_UNITS) and arguments (LINK_ARGUMENTS_UNITS).
void splitCommandLine(const WCHAR* text, WCHAR* target, WCHAR* arguments);
// The target and arguments registered in the shell's application index under name (its leading
// colon included); both empty when nothing is registered.
void resolveRaiName(const WCHAR* name, WCHAR* target, WCHAR* arguments);
// The icon of a link entry (a path below the Start Menu folder), or none.
HICON getLinkIcon(const WCHAR* entry, bool large);
// The icon of a file type, by its extension with the leading ".", or none.
HICON getFileTypeIcon(const WCHAR* extension, bool large);
// The icon of an entry. The resident program and the Today item each define their own variant.
HICON getEntryIcon(const WCHAR* entry, bool large);
// The resident program's small icon of a row of BuiltInShortcuts, or none.
HICON getBuiltInShortcutIcon(int row);
// Starts the program a link entry points to, with its arguments; nothing is reported.
void startLinkEntry(const WCHAR* entry);

// "\Windows\BTCplCE.exe" when that file exists, else "\Windows\BTSetting.exe".
const WCHAR* bluetoothProgram();

// Defined by each deliverable: the icon that stands for the shell library's missing icon, and
// icons of the deliverable's own resources at the asked size.
HICON loadShellSubstituteIcon(bool large);
HICON loadShortcutIcon(int id, bool large);
// The first icon (or, with a negative index, the icon of that id) of a file at the asked size.
HICON extractFileIcon(const WCHAR* file, int index, bool large);
