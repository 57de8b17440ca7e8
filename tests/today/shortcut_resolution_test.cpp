// Resolving shortcut entries: shortcut files with plain, quoted and colon commands, icon suffixes,
// the personal information manager's windows, the application index and file types, as a table
// of entries with the target, icon and started program each must give.
#include <string>
#include <vector>

#include "shortcut_driver.h"

namespace {

// One shortcut file and what each stage makes of it: the split command, the icon and the program
// start. The stages are checked separately, so a failing row shows which of them went wrong.
struct LinkCase {
    const char* name;         // of the shortcut file below \Windows\Start Menu\Programs
    std::string fileText;     // its bytes
    // A colon name keeps its "?file,-id" suffix here, as in Contacts.lnk, while after a file path
    // the suffix moves to the arguments, as in Shell.lnk.
    std::u16string target;    // splitCommandLine of its command
    std::u16string arguments; //
    std::string icon;         // getEntryIcon of the entry, at 32 pixels
    std::string started;      // the start event of startLinkEntry, or "" for none
};

class ShortcutResolution : public testing_support::ShortcutDriver {};

TEST_F(ShortcutResolution, LinkEntriesGiveTheirTargetIconAndProgram) {
    // Two colon names, one registered in terms of the other.
    testing_support::setRegistryText(*m_machine, HKEY_LOCAL_MACHINE,
                                     u"SOFTWARE\\Microsoft\\Shell\\Rai\\:OUTER", u"1", u":INNER tasks");
    // Resolving :OUTER takes two steps: it gives ":INNER tasks", and :INNER gives calc.exe. The
    // arguments of the outer name win, so Twice.lnk starts calc.exe with "tasks" and the word
    // "ignored" is dropped.
    testing_support::setRegistryText(*m_machine, HKEY_LOCAL_MACHINE,
                                     u"SOFTWARE\\Microsoft\\Shell\\Rai\\:INNER", u"1",
                                     u"\\Windows\\calc.exe ignored");
    // The number before "#" does not limit the command: Upper.lnk says 9, yet all 17 characters of
    // its path are expected. A file without "#" gives an empty command, and a trailing line break
    // is not part of it.
    const std::vector<LinkCase> cases = {
        {"Calc.lnk", "19#\\Windows\\calc.exe\r\n", u"\\Windows\\calc.exe", u"", "\\Windows\\calc.exe 100",
         "start \\Windows\\calc.exe \"\""},
        {"Quoted.lnk", "22#\"\\Windows\\My Prog.exe\" -x", u"\\Windows\\My Prog.exe", u"-x",
         "\\Windows\\palktoday.dll 133", ""},
        // The extension is written in lower case; the rest keeps its letters.
        {"Upper.lnk", "9#\\Windows\\CALC.EXE", u"\\Windows\\CALC.exe", u"", "\\Windows\\CALC.exe 100",
         "start \\Windows\\CALC.exe \"\""},
        {"Contacts.lnk", "40#:MSCONTACTS?\\windows\\outres.dll,-10000",
         u":MSCONTACTS?\\windows\\outres.dll,-10000", u"", "\\windows\\outres.dll 10000",
         "start \\Windows\\poutlook.exe \"contacts\""},
        {"Tasks.lnk", "27#\\Windows\\poutlook.exe TaSkS", u"\\Windows\\poutlook.exe", u"TaSkS",
         "\\windows\\outres.dll 10001", "start \\Windows\\poutlook.exe \"TaSkS\""},
        {"Twice.lnk", "6#:OUTER", u":OUTER", u"", "\\Windows\\calc.exe 100",
         "start \\Windows\\calc.exe \"tasks\""},
        {"Shell.lnk", "30#\\Windows\\none.exe?ceshell.dll,-8213", u"\\Windows\\none.exe",
         u"?ceshell.dll,-8213", "\\Windows\\palktoday.dll 133", ""},
        {"Suffix.lnk", "30#:NOTHING?ceshell.dll,-8213", u":NOTHING?ceshell.dll,-8213", u"",
         "\\Windows\\palktoday.dll 147", ""},
        {"Empty.lnk", "no command here", u"", u"", "\\Windows\\palktoday.dll 133", ""},
    };
    // All files are written before the first entry is resolved, so every row meets the same
    // Programs folder.
    for (const LinkCase& c : cases)
        writeDeviceFile(std::string("Windows/Start Menu/Programs/") + c.name, c.fileText);

    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries are relative to the Start Menu folder. Only readLinkCommand below gets the full
        // device path; getEntryIcon and startLinkEntry take the short form.
        std::u16string entry = u"Programs\\" + platform::fromUtf8(c.name);
        std::u16string target;
        std::u16string arguments;
        std::string icon;
        // Marks the end of the event log before the driver runs, so that starts caused by earlier
        // rows are not counted for this one.
        std::size_t from = m_machine->events().added();
        onDriver([&] {
            // The buffers have the sizes the reading and splitting functions are used with, and
            // begin zeroed, so they hold a terminated empty text even if nothing is written.
            WCHAR command[LINK_COMMAND_UNITS] = {};
            readLinkCommand((u"\\Windows\\Start Menu\\" + entry).c_str(), command);
            WCHAR splitTarget[LINK_TARGET_UNITS] = {};
            WCHAR splitArguments[LINK_ARGUMENTS_UNITS] = {};
            splitCommandLine(command, splitTarget, splitArguments);
            target = splitTarget;
            arguments = splitArguments;
            // True asks for the 32 pixel icon; the table of other entries further down passes
            // false.
            HICON entryIcon = getEntryIcon(entry.c_str(), true);
            // The name must be taken while the handle is still valid, hence before DestroyIcon. An
            // entry may have no icon, so the handle is checked before it is destroyed.
            icon = testing_support::iconName(entryIcon);
            if (entryIcon != nullptr)
                DestroyIcon(entryIcon);
            startLinkEntry(entry.c_str());
        });
        // Compared as UTF-8 so that a failure prints readable text.
        EXPECT_EQ(platform::toUtf8(target), platform::toUtf8(c.target));
        EXPECT_EQ(platform::toUtf8(arguments), platform::toUtf8(c.arguments));
        EXPECT_EQ(icon, c.icon);
        std::vector<std::string> starts =
            testing_support::eventsStartingWith(*m_machine, "start \\Windows\\", from);
        // The driver that runs the callback is itself a program under \Windows, so its own start
        // falls into the same range of events. Without this filter no row could expect an empty
        // list.
        std::erase_if(
            starts, [](const std::string& line) { return line.find("shortcutdriver") != std::string::npos; });
        if (c.started.empty())
            EXPECT_TRUE(starts.empty()) << starts.front();
        else
            EXPECT_EQ(starts, std::vector<std::string>{c.started});
    }
}

// An entry that is not a shortcut file, with the icon it must get; these are not started.
struct EntryCase {
    std::u16string entry;
    std::string icon;
};

TEST_F(ShortcutResolution, EntriesOtherThanLinksGetTheTodayItemsIcons) {
    // The lookup goes from the extension to its type name and then to that type's DefaultIcon:
    // ".abc" leads to "abcfile", which leads to calc.exe.
    testing_support::setRegistryText(*m_machine, HKEY_CLASSES_ROOT, u".abc", u"", u"abcfile");
    testing_support::setRegistryText(*m_machine, HKEY_CLASSES_ROOT, u"abcfile\\DefaultIcon", u"",
                                     u"\\Windows\\calc.exe");
    // The type "bare" is named but has no DefaultIcon key, so the chain breaks at its second step.
    // The expected icon is then 133, the same as for a name with no extension.
    testing_support::setRegistryText(*m_machine, HKEY_CLASSES_ROOT, u".nodefault", u"", u"bare");
    const std::vector<EntryCase> cases = {
        {u"*.*", "\\Windows\\palktoday.dll 115"},
        {u"*.1", "\\Windows\\palktoday.dll 143"},
        {u"*.2", "\\Windows\\palktoday.dll 140"},
        {u"*.3", "\\Windows\\palktoday.dll 141"},
        {u"*.4", "\\Windows\\palktoday.dll 142"},
        {u"*.5", "\\Windows\\palktoday.dll 138"},
        {u"*.6", "\\Windows\\palktoday.dll 139"},
        // "*." with any other character has no icon at all in the row.
        {u"*.9", "none"},
        {u"*.BT", "\\Windows\\BTSetting.exe 100"},
        {u"\\Windows\\ButtonLock.exe", "\\Windows\\palktoday.dll 145"},
        {u"\\Windows\\BackLight.exe", "\\Windows\\BackLight.exe 100"},
        {u"\\Windows\\WLanMgr.exe", "\\Windows\\palktoday.dll 133"},
        // A DefaultIcon without a comma names icon 0 of the file; the extension's case is folded.
        {u"\\My Documents\\notes.ABC", "\\Windows\\calc.exe 100"},
        {u"\\My Documents\\notes.nodefault", "\\Windows\\palktoday.dll 133"},
        {u"\\My Documents\\readme", "\\Windows\\palktoday.dll 133"},
        {u"\\My Documents\\a.txt", "\\Windows\\fexplore.exe 100"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.entry));
        // Empty at first, and no row expects an empty name, so a callback that never ran would
        // fail every row.
        std::string icon;
        onDriver([&] {
            HICON entryIcon = getEntryIcon(c.entry.c_str(), false);
            icon = testing_support::iconName(entryIcon);
            if (entryIcon != nullptr)
                DestroyIcon(entryIcon);
        });
        EXPECT_EQ(icon, c.icon);
    }
}

// An index command that is too long must be refused as a whole. A cut one could start the right
// program with the wrong arguments.
TEST_F(ShortcutResolution, AnIndexNameWithAnOverlongCommandCountsAsUnregistered) {
    // The path and its space take 18 characters, so the stored command is 138 long. The path alone
    // would fit easily; it is the arguments that make it overlong.
    testing_support::setRegistryText(*m_machine, HKEY_LOCAL_MACHINE,
                                     u"SOFTWARE\\Microsoft\\Shell\\Rai\\:LONG", u"1",
                                     u"\\Windows\\calc.exe " + std::u16string(120, u'x'));
    // A start value that differs from the expected empty text shows that the callback ran and
    // copied its buffer back.
    std::u16string target = u"unchanged";
    onDriver([&] {
        WCHAR resolvedTarget[LINK_TARGET_UNITS] = {};
        WCHAR resolvedArguments[LINK_ARGUMENTS_UNITS] = {};
        resolveRaiName(u":LONG", resolvedTarget, resolvedArguments);
        target = resolvedTarget;
    });
    EXPECT_EQ(target, u"");
}

} // namespace
