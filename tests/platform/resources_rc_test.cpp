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

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string output;
};

// A scratch folder per test, removed afterwards.
class RcTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fs::temp_directory_path() /
                   ("rc_test_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void write(const std::string& name, const std::string& text) {
        std::ofstream out(m_folder / name, std::ios::binary);
        out << text;
    }

    std::string read(const std::string& name) {
        std::ifstream in(m_folder / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    RunResult runRc(const std::string& script, const std::string& output) {
        std::string command = std::string("'") + RC_BINARY + "' '" + (m_folder / script).string() + "' '" +
                              (m_folder / output).string() + "' 2>&1";
        RunResult result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            return result;
        }
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            result.output += buffer;
        }
        int status = ::pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    fs::path m_folder;
};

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
        {"1 ICON \"x.ico\"\n", "1: resource type ICON is not supported yet"},
        {"#endif\n", "1: #endif without #if"},
        {"#ifdef X\n", "1: #if without #endif"},
        {"#define A 1\n#define A 2\n", "2: A redefined"},
        {"#define A B\n#define B A\nSTRINGTABLE { A \"x\" }\n", "2: 'A' is defined in terms of itself"},
        {"STRINGTABLE { 1 \"\xC3\x28\" }\n", "1: string is not valid UTF-8"},
        {"STRINGTABLE { 1 2 }\n", "1: expected the text of string 1"},
    };
    for (const Case& c : cases) {
        write("bad.rc", c.script);
        fs::remove(m_folder / "out.cpp");
        RunResult result = runRc("bad.rc", "out.cpp");
        EXPECT_EQ(result.status, 1) << c.script;
        EXPECT_NE(result.output.find("bad.rc:" + c.expected), std::string::npos)
            << "script:\n" << c.script << "output: " << result.output;
        EXPECT_FALSE(fs::exists(m_folder / "out.cpp")) << c.script;
    }
}

TEST_F(RcTest, FaultsInAnIncludedHeaderNameTheHeader) {
    write("ids.h", "#define IDS_A 1\nint notAllowed;\n");
    write("bad.rc", "#include \"ids.h\"\nSTRINGTABLE { IDS_A \"a\" }\n");
    RunResult result = runRc("bad.rc", "out.cpp");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("ids.h:2: an included header may only hold preprocessor lines"), std::string::npos)
        << result.output;
}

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
    ASSERT_EQ(runRc("first.rc", "first.cpp").status, 0);
    ASSERT_EQ(runRc("second.rc", "second.cpp").status, 0);
    std::string first = read("first.cpp");
    std::string second = read("second.cpp");
    // The sources differ only in the comment naming their script.
    first.erase(0, first.find('\n'));
    second.erase(0, second.find('\n'));
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("ModuleResourcesSize"), std::string::npos);
}

} // namespace
