/*
 * Turns shortcut entries into icons and running programs by reading link files and the registry. A
 * link entry goes through readLinkTarget, which finds the file below the Start Menu folder, takes
 * its command text and splits it into target and arguments. A target that begins with a colon is
 * then looked up in the application index, whose registered command is split by the same routine.
 * getLinkIcon and startLinkEntry share these steps and end in an icon extraction or a process
 * start. File types take a separate path through HKEY_CLASSES_ROOT. No state is kept between
 * calls, so each call reads the file and registry afresh.
 */
#include "shortcut_resolution.h"

#include "shortcut_list.h"

namespace {

const WCHAR* const RAI_KEY_FORMAT = u"SOFTWARE\\Microsoft\\Shell\\Rai\\%s";
const WCHAR* const RAI_COMMAND_VALUE = u"1";
// Leaves room for the longest name resolveIndexTarget can pass: 29 characters of fixed path, 259
// of name and the terminator make 289.
const int RAI_KEY_UNITS = 300;
const int CLASS_NAME_UNITS = 128;
const int DEFAULT_ICON_UNITS = 130;
const WCHAR* const OUTLOOK_PROGRAM = u"\\Windows\\poutlook.exe";
const WCHAR* const OUTLOOK_ICONS = u"\\windows\\outres.dll";
// Negative, so extractFileIcon takes the icon by its resource id and not by its position in the
// file.
const int OUTLOOK_CONTACTS_ICON = -10000;
const int OUTLOOK_TASKS_ICON = -10001;
const int OUTLOOK_CALENDAR_ICON = -10002;
const WCHAR* const SHELL_LIBRARY = u"ceshell.dll";
const int SHELL_LIBRARY_MISSING_ICON = -8213;

WCHAR upperCase(WCHAR c) {
    return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c;
}

// The Start Menu folder's path, a backslash, then the entry.
void linkFilePath(const WCHAR* entry, WCHAR* path) {
    specialFolderPath(CSIDL_STARTMENU, path);
    int used = lstrlen(path);
    // The copy is limited to what the folder path leaves of MAX_PATH, terminator included, so an
    // entry that is too long is cut short.
    lstrcpyn(path + used, entry, MAX_PATH - used);
}

// Reads the link's command and splits it.
void readLinkTarget(const WCHAR* entry, WCHAR* target, WCHAR* arguments) {
    WCHAR path[MAX_PATH + 2] = {};
    linkFilePath(entry, path);
    WCHAR command[LINK_COMMAND_UNITS] = {};
    readLinkCommand(path, command);
    splitCommandLine(command, target, arguments);
}

// Replaces a target that names an application index entry by what the index registers, looking
// once more when the registered target is itself an index name. The arguments stay those of the
// first resolution.
void resolveIndexTarget(WCHAR* target, WCHAR* arguments) {
    // The name is copied out first because resolveRaiName empties target before it reads the
    // registry. The copy ends at "?", so an icon suffix does not become part of the key name.
    WCHAR name[LINK_TARGET_UNITS] = {};
    int length = 0;
    while (target[length] != 0 && target[length] != u'?' && target[length] >= 0x20 &&
           length < LINK_TARGET_UNITS - 1) {
        name[length] = target[length];
        ++length;
    }
    name[length] = 0;
    resolveRaiName(name, target, arguments);
    // Only one further lookup is made, so two index names that point at each other cannot loop.
    // When it finds nothing, target is left empty, which both callers take as nothing to show or
    // start.
    if (target[0] == u':') {
        WCHAR again[LINK_TARGET_UNITS] = {};
        lstrcpy(again, target);
        WCHAR ignoredArguments[LINK_ARGUMENTS_UNITS] = {};
        resolveRaiName(again, target, ignoredArguments);
    }
}

// Parses a signed decimal number at text.
int parseIndex(const WCHAR* text) {
    bool negative = false;
    if (*text == u'-') {
        negative = true;
        ++text;
    } else if (*text == u'+') {
        ++text;
    }
    int value = 0;
    while (*text >= u'0' && *text <= u'9') {
        // Digits are dropped once the value reaches 100000000, so the largest result is 999999999
        // and the int cannot overflow. Text that does not begin with a digit after its sign gives
        // 0.
        if (value < 100000000)
            value = value * 10 + (*text - u'0');
        ++text;
    }
    return negative ? -value : value;
}

const WCHAR* const BLUETOOTH_CONTROL_PANEL = u"\\Windows\\BTCplCE.exe";
const WCHAR* const BLUETOOTH_SETTINGS = u"\\Windows\\BTSetting.exe";

} // namespace

const WCHAR* bluetoothProgram() {
    return GetFileAttributes(BLUETOOTH_CONTROL_PANEL) != INVALID_FILE_ATTRIBUTES ? BLUETOOTH_CONTROL_PANEL
                                                                                 : BLUETOOTH_SETTINGS;
}

// The icon stays null when the extraction gives none. Only the asked size is requested, so there
// is no second handle to release; the caller destroys the one returned.
HICON extractFileIcon(const WCHAR* file, int index, bool large) {
    HICON icon = nullptr;
    if (large)
        ExtractIconEx(file, index, &icon, nullptr, 1);
    else
        ExtractIconEx(file, index, nullptr, &icon, 1);
    return icon;
}

void readLinkCommand(const WCHAR* path, WCHAR* command) {
    command[0] = 0;
    HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    bool afterHash = false;
    int length = 0;
    for (;;) {
        BYTE byte = 0;
        DWORD read = 0;
        if (!ReadFile(file, &byte, 1, &read, nullptr) || read == 0)
            break;
        // Everything up to and including the first "#" is skipped, and a later "#" belongs to the
        // command. A file holding "5#\a.exe" and a line break gives "\a.exe". A file without "#"
        // gives an empty command.
        if (!afterHash) {
            afterHash = byte == '#';
            continue;
        }
        if (byte < 0x20)
            break;
        // The command holds at most LINK_COMMAND_UNITS - 1 characters; the rest is dropped.
        if (length < LINK_COMMAND_UNITS - 1)
            command[length++] = byte;
    }
    command[length] = 0;
    CloseHandle(file);
}

// The target ends after ".exe" in any case, or at the first space when the text does not begin
// with a quote. For "\Windows\My App.EXE" -x with the path in quotes, the opening quote lets the
// space through, the target becomes \Windows\My App.exe and the arguments -x. Quotes are dropped
// from both parts, and text beyond either buffer is cut.
void splitCommandLine(const WCHAR* text, WCHAR* target, WCHAR* arguments) {
    bool quoted = text[0] == u'"';
    int targetLength = 0;
    int argumentLength = 0;
    const WCHAR* c = text;
    while (*c != 0) {
        if (*c == u'"') {
            ++c;
            continue;
        }
        if (*c == u'.') {
            // The comparisons stop at the first mismatch, so a terminator just after the dot is
            // never read past.
            if (upperCase(c[1]) == u'E' && upperCase(c[2]) == u'X' && upperCase(c[3]) == u'E') {
                for (const WCHAR* extension = u".exe"; *extension != 0; ++extension) {
                    if (targetLength < LINK_TARGET_UNITS - 1)
                        target[targetLength++] = *extension;
                }
                c += 4;
                break;
            }
        } else if (*c == u' ' && !quoted) {
            break;
        }
        if (targetLength < LINK_TARGET_UNITS - 1)
            target[targetLength++] = *c;
        ++c;
    }
    target[targetLength] = 0;
    while (*c == u'"' || *c == u' ')
        ++c;
    for (; *c != 0; ++c) {
        if (*c != u'"' && argumentLength < LINK_ARGUMENTS_UNITS - 1)
            arguments[argumentLength++] = *c;
    }
    arguments[argumentLength] = 0;
}

void resolveRaiName(const WCHAR* name, WCHAR* target, WCHAR* arguments) {
    // Both results are emptied before the first early return, so a missing key or value leaves no
    // part of an earlier target behind.
    target[0] = 0;
    arguments[0] = 0;
    WCHAR keyPath[RAI_KEY_UNITS] = {};
    _snwprintf(keyPath, RAI_KEY_UNITS, RAI_KEY_FORMAT, name);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    WCHAR command[LINK_ARGUMENTS_UNITS] = {};
    DWORD size = sizeof(command);
    if (RegQueryValueEx(key, RAI_COMMAND_VALUE, nullptr, nullptr, reinterpret_cast<BYTE*>(command), &size) !=
        ERROR_SUCCESS)
        command[0] = 0;
    RegCloseKey(key);
    // A value that fills the buffer without a terminator does not fit.
    if (command[LINK_ARGUMENTS_UNITS - 1] != 0 || command[0] == 0)
        return;
    splitCommandLine(command, target, arguments);
}

HICON getLinkIcon(const WCHAR* entry, bool large) {
    WCHAR target[LINK_TARGET_UNITS] = {};
    WCHAR arguments[LINK_ARGUMENTS_UNITS] = {};
    readLinkTarget(entry, target, arguments);
    int index = 0;

    // The text after "?" names an icon file and, after a comma, an index: "?\a.dll,-5" asks for
    // icon -5 of \a.dll. The copy cannot overrun iconFile, which is as large as the target it
    // comes from. A failed extraction falls through to the target's own icon.
    if (const WCHAR* suffix = wcschr(target, u'?')) {
        WCHAR iconFile[LINK_TARGET_UNITS] = {};
        int length = 0;
        const WCHAR* c = suffix + 1;
        while (*c != 0 && *c != u',' && *c >= 0x20)
            iconFile[length++] = *c++;
        iconFile[length] = 0;
        if (*c == u',' && c[1] >= 0x20)
            index = parseIndex(c + 1);
        if (HICON icon = extractFileIcon(iconFile, index, large))
            return icon;
        // Tested only after the extraction has failed, so an icon the shell library really has
        // comes first.
        if (lstrcmpi(iconFile, SHELL_LIBRARY) == 0 && index == SHELL_LIBRARY_MISSING_ICON)
            return loadShellSubstituteIcon(large);
    }

    if (lstrcmpi(target, OUTLOOK_PROGRAM) == 0) {
        if (lstrcmpi(arguments, u"Contacts") == 0)
            index = OUTLOOK_CONTACTS_ICON;
        else if (lstrcmpi(arguments, u"Calendar") == 0)
            index = OUTLOOK_CALENDAR_ICON;
        else if (lstrcmpi(arguments, u"Tasks") == 0)
            index = OUTLOOK_TASKS_ICON;
    } else if (target[0] == u':') {
        resolveIndexTarget(target, arguments);
    }

    // Compared again because an index name may have resolved to this program, whose icons are
    // taken from the separate resource library.
    if (lstrcmpi(target, OUTLOOK_PROGRAM) == 0)
        return extractFileIcon(OUTLOOK_ICONS, index, large);
    if (target[0] == 0)
        return nullptr;
    return extractFileIcon(target, index, large);
}

HICON getFileTypeIcon(const WCHAR* extension, bool large) {
    // Only A to Z are lowered, so ".TXT" opens the key ".txt"; other letters stay as they are.
    WCHAR lowered[CLASS_NAME_UNITS] = {};
    lstrcpyn(lowered, extension, CLASS_NAME_UNITS);
    for (WCHAR* c = lowered; *c != 0; ++c) {
        if (*c >= u'A' && *c <= u'Z')
            *c = static_cast<WCHAR>(*c - u'A' + u'a');
    }

    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, lowered, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return nullptr;
    WCHAR className[CLASS_NAME_UNITS] = {};
    DWORD size = sizeof(className);
    bool read = RegQueryValueEx(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(className), &size) ==
                ERROR_SUCCESS;
    RegCloseKey(key);
    if (!read || className[0] == 0 || className[CLASS_NAME_UNITS - 1] != 0)
        return nullptr;

    // The class name has at most 127 characters and "\DefaultIcon" adds 12, so with the terminator
    // 140 of the 144 units are used.
    WCHAR iconKeyPath[CLASS_NAME_UNITS + 16] = {};
    _snwprintf(iconKeyPath, CLASS_NAME_UNITS + 16, u"%s\\DefaultIcon", className);
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, iconKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return nullptr;
    WCHAR iconValue[DEFAULT_ICON_UNITS] = {};
    size = sizeof(iconValue);
    read = RegQueryValueEx(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(iconValue), &size) ==
           ERROR_SUCCESS;
    RegCloseKey(key);
    if (!read || iconValue[0] == 0 || iconValue[DEFAULT_ICON_UNITS - 1] != 0)
        return nullptr;

    int index = 0;
    // The value is cut at its first comma, leaving the file name in iconValue and the number in
    // index. Without a comma the whole value is the file and the index stays 0.
    for (WCHAR* c = iconValue; *c != 0; ++c) {
        if (*c == u',') {
            *c = 0;
            index = parseIndex(c + 1);
            break;
        }
    }
    return extractFileIcon(iconValue, index, large);
}

void startLinkEntry(const WCHAR* entry) {
    WCHAR target[LINK_TARGET_UNITS] = {};
    WCHAR arguments[LINK_ARGUMENTS_UNITS] = {};
    readLinkTarget(entry, target, arguments);
    // The icon suffix is cut off before the start, as it is no part of the program's path.
    for (WCHAR* c = target; *c != 0; ++c) {
        if (*c == u'?') {
            *c = 0;
            break;
        }
    }
    if (target[0] == u':')
        resolveIndexTarget(target, arguments);
    if (target[0] == 0)
        return;
    PROCESS_INFORMATION process = {};
    if (CreateProcess(target, arguments[0] != 0 ? arguments : nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, nullptr, &process)) {
        // Closing the handles does not end the program; it only gives up this caller's hold on it.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}
