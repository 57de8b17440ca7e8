// Opening files through the shell: program files, documents by their type, and the failures.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/utf.h"
#include "platform/platform.h"
#include "support/booted_machine.h"

using testing_support::BootedMachine;

namespace {

// Opens files with ShellExecuteEx inside a booted machine and checks which program starts and with
// what command line. A probe program adds the command line it receives to this list, and registry
// entries made in SetUp tie the test's own file types to that program. Tests open a file, let the
// machine run until idle and then read the list, clearing it between cases. Media player starts
// are read from the event log instead, and failures are judged by result, last error and a list
// that stays empty.
std::vector<std::u16string> g_commandLines;

// Stores a null command line as an empty string, so each start adds exactly one entry and the
// list's size counts the starts.
int probeProgram(HINSTANCE, LPCWSTR commandLine) {
    g_commandLines.emplace_back(commandLine ? commandLine : u"");
    Sleep(1000);
    return 3;
}

// Writes the unnamed default value of a key under HKEY_CLASSES_ROOT, creating the key if needed.
// The size is in bytes and includes the terminator: "probefile" has 9 characters, so 20 bytes are
// written.
void setClassesText(LPCWSTR path, const std::u16string& text) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
        ERROR_SUCCESS);
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

// CREATE_ALWAYS empties a file that already exists, so one path can be rewritten with shorter text
// and keep nothing of the old. Without bytes the file is empty, which is enough where only its
// name matters. Call it inside execute.
void makeFile(LPCWSTR path, std::string_view bytes = {}) {
    HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

class ShellExecuteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_commandLines.clear();
        // Gives the probe a path on the machine, so the commands registered below can start it
        // like any installed program.
        machine->registerBuiltin(u"\\Windows\\probe.exe", probeProgram);
        machine->execute([] {
            // A type of the test's own: ".probe" files open with the probe, %1 left unquoted, and
            // ".bare" files with a command that does not name the file at all.
            setClassesText(u".probe", u"probefile");
            setClassesText(u"probefile\\shell\\open\\command", u"\\Windows\\probe.exe -open %1");
            // Here the program and %1 are both quoted, unlike in the open command, so the two
            // spellings of a command are both covered.
            setClassesText(u"probefile\\shell\\print\\command", u"\"\\Windows\\probe.exe\" -print \"%1\"");
            setClassesText(u".bare", u"barefile");
            setClassesText(u"barefile\\shell\\open\\command", u"\\Windows\\probe.exe");
            // Points to a class for which no key is made, so the lookup finds the extension and
            // then has nowhere to go.
            setClassesText(u".orphan", u"nosuchclass");
            makeFile(u"\\My Documents\\notes.probe");
            makeFile(u"\\My Documents\\list.bare");
            makeFile(u"\\My Documents\\data.xyz");
            makeFile(u"\\My Documents\\lost.orphan");
            makeFile(u"\\My Documents\\README");
        });
    }

    // The process handle is set when the mask asks for it with SEE_MASK_NOCLOSEPROCESS, and the
    // test then has to close it.
    struct Outcome {
        BOOL ok = FALSE;
        DWORD error = 0;
        HANDLE process = nullptr;
    };
    // Makes one ShellExecuteEx call and copies out its results. The size can be overridden so that
    // a test can pass a record with a wrong cbSize.
    Outcome open(LPCWSTR file, LPCWSTR verb = nullptr, LPCWSTR parameters = nullptr, ULONG mask = 0,
                 LPCWSTR directory = nullptr, DWORD size = sizeof(SHELLEXECUTEINFO)) {
        Outcome outcome;
        machine->execute([&] {
            SHELLEXECUTEINFO info{};
            info.cbSize = size;
            info.fMask = mask;
            info.lpVerb = verb;
            info.lpFile = file;
            info.lpParameters = parameters;
            info.lpDirectory = directory;
            info.nShow = SW_SHOW;
            SetLastError(0);
            outcome.ok = ShellExecuteEx(&info);
            // Read within the same execute as the call, after being cleared before it, so the code
            // belongs to this call.
            outcome.error = GetLastError();
            outcome.process = info.hProcess;
        });
        return outcome;
    }
    // Searches from the newest entry back, so it finds the most recent start; the result is empty
    // if nothing was started.
    std::string lastStartLine() {
        // Works on a copy of the log, which keeps both iterators valid through the search.
        auto entries = machine->events().entries();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->text.rfind("start ", 0) == 0) {
                return it->text;
            }
        }
        return {};
    }

    BootedMachine machine;
};

TEST_F(ShellExecuteTest, ProgramsAndDocumentsStartWithTheirCommandLines) {
    struct Case {
        LPCWSTR file;
        LPCWSTR verb;
        LPCWSTR parameters;
        LPCWSTR directory;
        std::u16string commandLine;
    };
    // A program gets its parameters unchanged, while a document ignores them and gets the command
    // of its type. Verbs match in any case, and a relative name is completed from the directory:
    // notes.probe in \My Documents becomes the full path. %1 arrives in quotes even where the
    // command has none, and a command without %1 gets the quoted path added at the end.
    const Case cases[] = {
        {u"\\Windows\\probe.exe", nullptr, u"-x \"a b\"", nullptr, u"-x \"a b\""},
        {u"probe.exe", u"OPEN", nullptr, nullptr, u""},
        {u"\"\\Windows\\probe.exe\"", u"", u"42", nullptr, u"42"},
        {u"\\My Documents\\notes.probe", nullptr, u"ignored", nullptr,
         u"-open \"\\My Documents\\notes.probe\""},
        {u"notes.probe", u"print", nullptr, u"\\My Documents", u"-print \"\\My Documents\\notes.probe\""},
        {u"\\My Documents\\list.bare", u"open", nullptr, nullptr, u"\"\\My Documents\\list.bare\""},
    };
    for (const Case& c : cases) {
        g_commandLines.clear();
        Outcome outcome = open(c.file, c.verb, c.parameters, 0, c.directory);
        EXPECT_TRUE(outcome.ok) << platform::toUtf8(c.file) << " error " << outcome.error;
        // No handle comes back because the mask did not ask for one.
        EXPECT_EQ(outcome.process, nullptr);
        machine->runUntilIdle();
        // One start for each call, neither none nor two; the check also guards the index below.
        ASSERT_EQ(g_commandLines.size(), 1u) << platform::toUtf8(c.file);
        EXPECT_EQ(g_commandLines[0], c.commandLine) << platform::toUtf8(c.file);
    }
}

TEST_F(ShellExecuteTest, ASoundOpensTheMediaPlayerWithTheQuotedPath) {
    Outcome outcome = open(u"\\Windows\\Ring-Classic.wav", nullptr, nullptr, SEE_MASK_NOCLOSEPROCESS);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // The log puts the command line in quotes and doubles the quotes inside it. Three in a row are
    // thus one outer quote and one real quote, so the player received the path in a single pair.
    EXPECT_EQ(lastStartLine(), "start \\Windows\\mediaplay.exe \"\"\"\\Windows\\Ring-Classic.wav\"\"\"");
    ASSERT_NE(outcome.process, nullptr);
    // Long enough for the player to finish the sound and exit.
    machine->runFor(5000);
    // Starts as STILL_ACTIVE, so neither a failed query nor a player still running can pass for
    // exit code 0.
    DWORD code = STILL_ACTIVE;
    machine->execute([&] {
        EXPECT_TRUE(GetExitCodeProcess(outcome.process, &code));
        CloseHandle(outcome.process);
    });
    EXPECT_EQ(code, 0u);
    for (LPCWSTR sound : {u"\\Windows\\Ring-Bells.mid", u"\\Windows\\Ring-Tune.wma"}) {
        ASSERT_TRUE(open(sound).ok);
        EXPECT_EQ(lastStartLine(),
                  "start \\Windows\\mediaplay.exe \"\"\"" + platform::toUtf8(sound) + "\"\"\"");
    }
}

TEST_F(ShellExecuteTest, FailuresSayWhy) {
    struct Case {
        LPCWSTR file;
        LPCWSTR verb;
        DWORD size;
        DWORD error;
    };
    const DWORD good = sizeof(SHELLEXECUTEINFO);
    // ERROR_NO_ASSOCIATION means that no command was found for the file and verb, and
    // ERROR_FILE_NOT_FOUND that the file is not there. The missing .wav shows the difference: its
    // type is known, so the absent file is what gets reported. A size off by one byte is refused
    // even for a program that exists.
    const Case cases[] = {
        {u"\\My Documents\\data.xyz", nullptr, good, ERROR_NO_ASSOCIATION},    // no type
        {u"\\My Documents\\README", nullptr, good, ERROR_NO_ASSOCIATION},      // no extension
        {u"\\My Documents\\lost.orphan", nullptr, good, ERROR_NO_ASSOCIATION}, // type without class
        {u"\\My Documents", nullptr, good, ERROR_NO_ASSOCIATION},              // a folder
        {u"\\Windows\\Ring-Classic.wav", u"edit", good, ERROR_NO_ASSOCIATION}, // verb the class lacks
        {u"\\Windows\\probe.exe", u"print", good, ERROR_NO_ASSOCIATION},       // programs only open
        {u"\\Windows\\missing.wav", nullptr, good, ERROR_FILE_NOT_FOUND},
        {u"\\Windows\\missing.exe", nullptr, good, ERROR_FILE_NOT_FOUND},
        {u"", nullptr, good, ERROR_FILE_NOT_FOUND},
        {nullptr, nullptr, good, ERROR_FILE_NOT_FOUND},
        {u"\\Windows\\probe.exe", nullptr, good - 1, ERROR_INVALID_PARAMETER},
        {u"\\Windows\\probe.exe", nullptr, 0, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Asks for the process handle, so that its staying null shows that no process was made.
        Outcome outcome = open(c.file, c.verb, nullptr, SEE_MASK_NOCLOSEPROCESS, nullptr, c.size);
        EXPECT_FALSE(outcome.ok) << (c.file ? platform::toUtf8(c.file) : "null");
        EXPECT_EQ(outcome.error, c.error) << (c.file ? platform::toUtf8(c.file) : "null");
        EXPECT_EQ(outcome.process, nullptr);
    }
    machine->runUntilIdle();
    // Several cases name the probe itself, so this shows that a refused call did not start it
    // anyway.
    EXPECT_TRUE(g_commandLines.empty());
    // Called directly, because open() always passes a record.
    machine->execute([] {
        SetLastError(0);
        EXPECT_FALSE(ShellExecuteEx(nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    });
}

TEST_F(ShellExecuteTest, AShortcutStartsItsTargetWithItsArguments) {
    machine->execute([] {
        HKEY key = nullptr;
        DWORD disposition = 0;
        // A shortcut can name its target by a word with a leading colon. The word is a key under
        // Rai, and its value named 1 holds the command to run.
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Shell\\Rai\\:PROBE", 0, nullptr, 0,
                       KEY_ALL_ACCESS, nullptr, &key, &disposition);
        const std::u16string command = u"\\Windows\\probe.exe -indexed";
        RegSetValueEx(key, u"1", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                      static_cast<DWORD>((command.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
    });
    struct Case {
        std::string_view bytes;
        std::u16string commandLine; // empty: the start fails
        DWORD error;
    };
    // The target follows the # sign, and text from the question mark on is left out, as is the
    // line end. The number in front need not equal the target's length: 22 stands before 23
    // characters, and all of -a b still arrives. Arguments after an indexed name are added to its
    // command, so :PROBE more gives -indexed more. A document as target opens through its type,
    // but another shortcut is not followed.
    const Case cases[] = {
        {"22#\\Windows\\probe.exe -a b\r\n", u"-a b", 0},
        {"30#\"\\Windows\\probe.exe\" \"x y\"?\\Windows\\probe.exe,-3", u"\"x y\"", 0},
        {"6#:PROBE", u"-indexed", 0},
        {"10#:PROBE more?icon.dll,0", u"-indexed more", 0},
        {"27#\"\\My Documents\\notes.probe\"", u"-open \"\\My Documents\\notes.probe\"", 0},
        {"9#:UNKNOWN", u"", ERROR_FILE_NOT_FOUND},
        {"no command here", u"", ERROR_FILE_NOT_FOUND},
        {"", u"", ERROR_FILE_NOT_FOUND},
        {"22#\"\\My Documents\\a.lnk\"", u"", ERROR_NO_ASSOCIATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bytes));
        // Each case overwrites the same shortcut file, so the path to open stays the same
        // throughout.
        machine->execute([&] { makeFile(u"\\My Documents\\Probe.lnk", c.bytes); });
        g_commandLines.clear();
        Outcome outcome = open(u"\\My Documents\\Probe.lnk");
        machine->runUntilIdle();
        // An error of 0 marks a case that is expected to start the probe.
        if (c.error == 0) {
            EXPECT_TRUE(outcome.ok) << outcome.error;
            ASSERT_EQ(g_commandLines.size(), 1u);
            EXPECT_EQ(platform::toUtf8(g_commandLines[0]), platform::toUtf8(c.commandLine));
        } else {
            EXPECT_FALSE(outcome.ok);
            EXPECT_EQ(outcome.error, c.error);
            EXPECT_TRUE(g_commandLines.empty());
        }
    }
    // Here the shortcut itself is missing, which gives the same error as a shortcut whose target
    // cannot be found.
    EXPECT_EQ(open(u"\\My Documents\\Missing.lnk").error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(open(u"\\My Documents\\Probe.lnk", u"print").error, static_cast<DWORD>(ERROR_NO_ASSOCIATION));
}

} // namespace
