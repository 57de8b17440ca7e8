// The resource compiler as a program: faults in scripts stop it with FILE:LINE: message, and its
// output depends only on what the script defines.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the compiler through the shell on small scripts in a scratch folder and checks its exit
// status, its messages and the source it writes. Each test first writes its input files, then
// calls runRc, which returns the status and the captured text in a RunResult, and then inspects
// that result or reads the generated source back. The table-driven fault tests reuse the same
// script and output names for every case, so they rewrite the script and remove the old output
// before each run.
struct RunResult {
    // Stays -1 when the pipe cannot be opened or the command did not exit normally. No real exit
    // code equals it, since those lie between 0 and 255.
    int status = -1;
    // Holds standard output and standard error together, in the order they reached the pipe.
    std::string output;
};

// A scratch folder per test, removed afterwards.
class RcTest : public ::testing::Test {
  protected:
    // An existing file of that name is replaced, so a loop can rewrite bad.rc for each case. The
    // stream closes when the method returns, so the text is on disk before the compiler starts.
    void write(const std::string& name, const std::string& text) {
        std::ofstream out(m_folder / name, std::ios::binary);
        out << text;
    }

    // A file that cannot be opened reads as an empty string, so callers assert the compiler's
    // status before they rely on the text.
    std::string read(const std::string& name) {
        std::ifstream in(m_folder / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Both names are relative to the scratch folder and are put in single quotes, so they must not
    // contain one. The options go in unquoted so that the shell splits them into words; a value
    // with blanks has to bring its own quotes.
    RunResult runRc(const std::string& script, const std::string& output, const std::string& options = {}) {
        // popen captures standard output alone, so 2>&1 is needed for messages that go to standard
        // error.
        std::string command = std::string("'") + RC_BINARY + "' " + options + " '" +
                              (m_folder / script).string() + "' '" + (m_folder / output).string() + "' 2>&1";
        RunResult result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            return result;
        }
        char buffer[512];
        // A line longer than 511 characters arrives in pieces, which the append joins again.
        // Reading to the end before pclose keeps the program from blocking on a full pipe or
        // losing its reader.
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            result.output += buffer;
        }
        int status = ::pclose(pipe);
        // pclose gives a wait status, not the exit code: on Linux an exit code of 1 arrives as
        // 256. It must be unpacked before the tests compare it with 0, 1 or 2.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // Must stay declared before m_folder, because members are initialised in declaration order and
    // m_folder takes its path from this object.
    testing_support::TemporaryFolder m_scratch;
    fs::path m_folder = m_scratch.path();
};

// Each message is searched for as a substring, so the folder in front of bad.rc does not matter,
// but the line number directly after it does.
TEST_F(RcTest, ScriptFaultsNameFileAndLineAndLeaveNoOutput) {
    struct Case {
        std::string script;
        std::string expected; // after "<folder>/bad.rc:"
    };
    const Case cases[] = {
        {"STRINGTABEL BEGIN 1 \"x\" END\n", "1: unknown keyword 'STRINGTABEL'"},
        {"STRINGTABLE FOO BEGIN 1 \"x\" END\n", "1: unknown keyword 'FOO'"},
        {"STRINGTABLE\nBEGIN\n  1, \"no end\nEND\n", "3: unterminated string"},
        {"STRINGTABLE\nBEGIN\n  IDS_MISSING, \"x\"\nEND\n", "3: undefined name 'IDS_MISSING'"},
        {"\n\n1 BINARY \"absent.bin\"\n", "3: cannot open file"},
        {"#include \"absent.h\"\n", "1: cannot open include file 'absent.h'"},
        {"STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", "4: duplicate string id 1"},
        {"STRINGTABLE\nBEGIN\n 70000 \"a\"\nEND\n", "3: id 70000 is out of range"},
        {"STRINGTABLE\nBEGIN\n 1 \"a\"\n", "4: STRINGTABLE without END"},
        {"/* never closed\nSTRINGTABLE\n", "1: unterminated comment"},
        {"1 MENUEX BEGIN END\n", "1: resource type MENUEX is not supported yet"},
        {"#endif\n", "1: #endif without #if"},
        {"#ifdef X\n", "1: #if without #endif"},
        {"#define A 1\n#define A 2\n", "2: A redefined"},
        {"#define A B\n#define B A\nSTRINGTABLE { A \"x\" }\n", "2: 'A' is defined in terms of itself"},
        {"STRINGTABLE { 1 \"\xC3\x28\" }\n", "1: string is not valid UTF-8"},
        {"STRINGTABLE { 1 2 }\n", "1: expected the text of string 1"},
        // Constants come from the platform's public headers: a name they lack is undefined, and
        // one whose value is not a number is named at its use, never taken as zero.
        {"STRINGTABLE\nBEGIN\n WS_NOSUCHSTYLE \"x\"\nEND\n", "3: undefined name 'WS_NOSUCHSTYLE'"},
        {"\nSTRINGTABLE { WC_LISTVIEW \"x\" }\n",
         "2: 'WC_LISTVIEW' of the platform's headers is not a number"},
        {"STRINGTABLE { CW_USEDEFAULT \"x\" }\n",
         "1: 'CW_USEDEFAULT' of the platform's headers is not a number"},
    };
    for (const Case& c : cases) {
        write("bad.rc", c.script);
        // Output left by anything earlier would make the check for a missing file meaningless.
        // Removing a file that does not exist is not an error here.
        fs::remove(m_folder / "out.cpp");
        RunResult result = runRc("bad.rc", "out.cpp");
        // Status 1 stands for a fault in the script; wrong options give 2. The checks do not stop
        // the loop, so one failing script does not hide the others.
        EXPECT_EQ(result.status, 1) << c.script;
        EXPECT_NE(result.output.find("bad.rc:" + c.expected), std::string::npos)
            << "script:\n"
            << c.script << "output: " << result.output;
        EXPECT_FALSE(fs::exists(m_folder / "out.cpp")) << c.script;
    }
}

TEST_F(RcTest, FaultsInAnIncludedHeaderNameTheHeader) {
    write("ids.h", "#define IDS_A 1\nint notAllowed;\n");
    write("bad.rc", "#include \"ids.h\"\nSTRINGTABLE { IDS_A \"a\" }\n");
    RunResult result = runRc("bad.rc", "out.cpp");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("ids.h:2: an included header may only hold preprocessor lines"),
              std::string::npos)
        << result.output;
}

// The second script swaps the order, splits the table in two, changes the keyword's case, adds
// commas and DISCARDABLE, and writes 10 for IDS_A. The ids, texts and file contents stay equal, so
// the generated bytes must too.
TEST_F(RcTest, OutputDependsOnlyOnWhatTheScriptDefines) {
    write("data.bin", "payload");
    write("ids.h", "#define IDS_A 10\n#define IDS_B 11\n#define IDR_DATA 5\n");
    write("first.rc", "#include \"ids.h\"\n"
                      "STRINGTABLE { IDS_A \"a\" IDS_B \"b\" }\n"
                      "IDR_DATA BINARY \"data.bin\"\n");
    write("second.rc", "#include \"ids.h\"\n"
                       "// the same resources, written in another order and form\n"
                       "IDR_DATA binary \"data.bin\"\n"
                       "STRINGTABLE DISCARDABLE\nBEGIN\n  IDS_B, \"b\"\nEND\n"
                       "STRINGTABLE\nBEGIN\n  10, \"a\"\nEND\n");
    // Both runs have to succeed first: two missing files would both read as empty and compare
    // equal.
    ASSERT_EQ(runRc("first.rc", "first.cpp").status, 0);
    ASSERT_EQ(runRc("second.rc", "second.cpp").status, 0);
    std::string first = read("first.cpp");
    std::string second = read("second.cpp");
    // The sources differ only in the comment naming their script.
    first.erase(0, first.find('\n'));
    // Removes the first line but keeps its newline. Without a newline find returns npos and the
    // whole text would be erased.
    second.erase(0, second.find('\n'));
    EXPECT_EQ(first, second);
    // Guards against two texts that are equal only because nothing is left of them, and shows the
    // name used when no --symbol is given.
    EXPECT_NE(first.find("ModuleResourcesSize"), std::string::npos);
}

// A fault inside a picture is reported with the picture's file and line, although the script's
// ICON or BITMAP statement led there.
TEST_F(RcTest, FaultsInMenusDialogsAndPicturesNameFileAndLine) {
    write("good.px", "palette\n. none\nk 000000\nimage 2 2\n.k\nk.\n");
    write("short_row.px", "palette\nk 000000\nimage 3 2\nkkk\nkk\n");
    write("missing_rows.px", "palette\nk 000000\nimage 2 3\nkk\n");
    write("unknown_colour.px", "palette\nk 000000\nimage 2 1\nkx\n");
    write("bad_colour.px", "palette\nk 00000G\n");
    write("same_size.px", "palette\nk 000000\nimage 1 1\nk\nimage 1 1\nk\n");
    write("no_image.px", "# nothing\npalette\nk 000000\n");
    // Has no palette at all, so the size must be rejected at the image line itself, before
    // anything else is missed.
    write("huge.px", "image 5000 1\n");
    write("two.px", "palette\nk 000000\nimage 1 1\nk\nimage 2 2\nkk\nkk\n");
    struct Case {
        std::string script;
        std::string expected; // after the folder
    };
    const Case cases[] = {
        {"1 ICON\n", "bad.rc:2: expected the file name of the icon"},
        {"\n1 ICON \"absent.px\"\n", "bad.rc:2: cannot open file"},
        {"1 ICON \"short_row.px\"\n", "short_row.px:5: row 2 has 2 pixels, expected 3"},
        {"1 ICON \"missing_rows.px\"\n", "missing_rows.px:4: the image at line 3 has 1 rows, expected 3"},
        {"1 ICON \"unknown_colour.px\"\n",
         "unknown_colour.px:4: 'x' (row 1, column 2) is not in the palette"},
        {"1 ICON \"bad_colour.px\"\n", "bad_colour.px:2: '00000G' is not a colour"},
        {"1 ICON \"same_size.px\"\n", "same_size.px:5: a second 1 x 1 image (the first is at line 3)"},
        {"1 ICON \"no_image.px\"\n", "no_image.px:3: no image"},
        {"1 ICON \"huge.px\"\n", "huge.px:1: expected 'image WIDTH HEIGHT' with sides from 1 to 1024"},
        {"1 BITMAP \"good.px\"\n", "good.px:4: a bitmap has no transparent pixels"},
        {"1 BITMAP \"two.px\"\n", "two.px:5: a bitmap holds one image"},
        {"1 ICON \"good.px\"\n2 ICON \"good.px\"\n1 ICON \"good.px\"\n",
         "bad.rc:3: duplicate resource 1 of type 14"},
        {"1 MENU\nBEGIN\n  MENUITEM \"a\" 5\nEND\n", "bad.rc:3: expected ',' before the menu item's id"},
        {"1 MENU\nBEGIN\n  MENUITEM \"a\", 5, BOLD\nEND\n", "bad.rc:3: unknown menu statement 'BOLD'"},
        {"1 MENU\nBEGIN\n  MENUITEM \"a\", 5, MENUBREAK\nEND\n",
         "bad.rc:3: menu option MENUBREAK is not supported"},
        {"1 MENU\nBEGIN\n  POPUP \"a\"\n  MENUITEM \"b\", 1\nEND\n", "bad.rc:4: expected BEGIN after POPUP"},
        {"1 MENU\nBEGIN\n  POPUP \"a\"\n  BEGIN\n", "bad.rc:5: MENU without END"},
        {"1 MENU\nBEGIN\n  MENUITEM 5, 6\nEND\n", "bad.rc:3: expected the text of the menu item"},
        {"1 MENU\nBEGIN\n  ITEM \"x\", 6\nEND\n", "bad.rc:3: unknown menu statement 'ITEM'"},
        {"1 DIALOG 0, 0, 10\nBEGIN\nEND\n", "bad.rc:2: expected ',' before the dialog's position and size"},
        {"1 DIALOG 0, 0, 10, 70000\nBEGIN\nEND\n", "bad.rc:1: coordinate 70000 is out of range"},
        {"1 DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_BOGUS\nBEGIN\nEND\n",
         "bad.rc:2: undefined name 'WS_BOGUS'"},
        {"1 DIALOG 0, 0, 10, 10\nCAPTION Title\nBEGIN\nEND\n", "bad.rc:2: expected the caption in quotes"},
        {"1 DIALOG 0, 0, 10, 10\nFONT 8\nBEGIN\nEND\n", "bad.rc:3: expected ',' before the font's face"},
        {"1 DIALOG 0, 0, 10, 10\nTITLE \"x\"\nBEGIN\nEND\n", "bad.rc:2: unknown dialog statement 'TITLE'"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 2, 3, 4\nEND\n",
         "bad.rc:4: expected ',' before the control's height"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT 1, 2, 3, 4, 5\nEND\n",
         "bad.rc:3: expected the text of the LTEXT"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  SLIDER \"a\", 1, 2, 3, 4, 5\nEND\n",
         "bad.rc:3: unknown control statement 'SLIDER'"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  CONTROL \"a\", 1, 7, 0, 1, 2, 3, 4\nEND\n",
         "bad.rc:3: expected a class name, found '7'"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"a\", 1, 2, 3, 4, 5, NOT\nEND\n",
         "bad.rc:4: undefined name 'END'"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"a\", 1, 2, 3, 4, 5\n", "bad.rc:4: DIALOG without END"},
    };
    for (const Case& c : cases) {
        write("bad.rc", c.script);
        fs::remove(m_folder / "out.cpp");
        RunResult result = runRc("bad.rc", "out.cpp");
        EXPECT_EQ(result.status, 1) << c.script;
        // The folder is part of the searched text and the expected text brings the file name,
        // because the fault may lie in the script or in a picture.
        EXPECT_NE(result.output.find(m_folder.string() + "/" + c.expected), std::string::npos)
            << "script:\n"
            << c.script << "output: " << result.output;
        EXPECT_FALSE(fs::exists(m_folder / "out.cpp")) << c.script;
    }
}

// The blanks stand inside the palette, before the image and after its last row. If one were taken
// for a palette entry or a pixel row, the run would fail.
TEST_F(RcTest, PixelArtLinesOfOtherBlanksAreBlankLines) {
    // A form feed or vertical tab alone on a line holds no word, like an empty line.
    write("blanks.px", "palette\n\f\nk 000000\n\v\nimage 1 1\nk\n\f\v \n");
    write("blanks.rc", "1 ICON \"blanks.px\"\n");
    RunResult result = runRc("blanks.rc", "blanks.cpp");
    EXPECT_EQ(result.status, 0) << result.output;
}

TEST_F(RcTest, ASymbolNamesTheBlobSoThatSeveralCanBeLinkedTogether) {
    write("a.rc", "STRINGTABLE { 1 \"a\" }\n");
    ASSERT_EQ(runRc("a.rc", "a.cpp", "--symbol CalcResources").status, 0);
    std::string source = read("a.cpp");
    EXPECT_NE(source.find("const unsigned char CalcResources[]"), std::string::npos) << source;
    EXPECT_NE(source.find("const unsigned long CalcResources_size = sizeof(CalcResources)"),
              std::string::npos);
    // This also rules out ModuleResourcesSize, which starts with the same text.
    EXPECT_EQ(source.find("ModuleResources"), std::string::npos);
    // The inner quotes make the shell pass one argument with blanks in it, which cannot be a C++
    // name.
    EXPECT_EQ(runRc("a.rc", "b.cpp", "--symbol 'not a name'").status, 2);
    // With no value given, the script's path stands where the symbol should, and only one path is
    // left after it.
    EXPECT_EQ(runRc("a.rc", "b.cpp", "--symbol").status, 2);
}

} // namespace
