// The layering check on a small tree: what it lets through, what it names, and where.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temporary_folder.h"
#include "tools/layers/layer_check.h"

namespace {

using testing_support::TemporaryFolder;

// These tests write small source trees into a temporary folder and compare what the layering check
// reports with exact expected text. The table below is shared: the fixture parses it, checks the
// tree against it and keeps the checked includes, which the exception test then reuses for stale
// exceptions and the matrix. The tests without the fixture feed text straight to the parser or ask
// the parsed table which folder owns a path.
constexpr const char* kTable = R"(# a comment
allow api:
allow api/host: api
allow low: api api/host
allow high: api low
allow app: api
exception high/old.cpp: app
exception high/gone.cpp: app
)";

class LayerCheckTest : public ::testing::Test {
  protected:
    void write(const std::string& relative, const std::string& text) {
        std::filesystem::path path = folder.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        // The unnamed stream is destroyed at the end of this statement, which closes the file, so
        // the text is on disk before checkTree reads it.
        std::ofstream(path) << text;
    }

    std::vector<std::string> failuresOfTree() {
        std::string error;
        auto table = layers::parseTable(kTable, error);
        EXPECT_TRUE(table) << error;
        checked = layers::checkTree(folder.path(), *table);
        return layers::failures(checked);
    }

    TemporaryFolder folder;
    // Filled by failuresOfTree, so a test must call that before it uses this list.
    std::vector<layers::CheckedInclude> checked;
};

TEST_F(LayerCheckTest, NamesTheFileAndLineOfEveryIncludeThatBreaksTheTable) {
    write("api/types.h", "#pragma once\n");
    write("api/host/view.h", "#include \"api/types.h\"\n");
    // The angle-bracket include of vector names nothing in the tree and is passed over, while the
    // quoted "missing.h" further down is a failure.
    write("low/store.h", "#include \"api/types.h\"\n#include <vector>\n#include \"high/window.h\"\n");
    // "store.h" has no folder part and is found next to the including file, as low/store.h, so it
    // breaks no rule.
    write("low/store.cpp", "#include \"store.h\"\n#include \"api/host/view.h\"\n");
    write("high/window.h", "#include \"low/store.h\"\n  #  include \"app/main.h\"\n");
    write("high/old.cpp", "#include \"app/main.h\"\n");
    write("app/main.h", "#include \"api/types.h\"\n#include \"api/host/view.h\"\n#include \"missing.h\"\n");
    write("app/main.cpp", "#include \"other/thing.h\"\n#include <vector>\n#include <low/store.h>\n");
    write("other/thing.h", "\n");

    // The whole list is compared, so order counts: by path, then by line, whatever order the files
    // were written in. Leave to include api does not extend to api/host, hence the app/main.h:2
    // entry.
    EXPECT_EQ(failuresOfTree(),
              (std::vector<std::string>{
                  "app/main.cpp:1: includes \"other/thing.h\" (other/thing.h), which lies in no folder of "
                  "the table",
                  "app/main.cpp:3: includes \"low/store.h\" (low), which app may not include",
                  "app/main.h:2: includes \"api/host/view.h\" (api/host), which app may not include",
                  "app/main.h:3: includes \"missing.h\", which names no file of the tree",
                  "high/window.h:2: includes \"app/main.h\" (app), which high may not include",
                  "low/store.h:3: includes \"high/window.h\" (high), which low may not include",
              }));
}

TEST_F(LayerCheckTest, AnExceptionCoversItsOwnFileOnlyAndAStaleOneIsNoted) {
    write("app/main.h", "\n");
    write("high/old.cpp", "#include \"app/main.h\"\n");
    write("high/new.cpp", "#include \"app/main.h\"\n");

    EXPECT_EQ(failuresOfTree(),
              (std::vector<std::string>{
                  "high/new.cpp:1: includes \"app/main.h\" (app), which high may not include"}));
    std::string error;
    auto table = layers::parseTable(kTable, error);
    ASSERT_TRUE(table);
    // The exception for high/old.cpp was used by an include and is not stale; high/gone.cpp was
    // never written, so its exception matched nothing.
    EXPECT_EQ(layers::staleExceptions(*table, checked), (std::vector<std::string>{"high/gone.cpp: app"}));
    // The matrix shows the excepted include and the forbidden one in the row of high (row 4).
    const std::string matrix = layers::matrixText(*table, checked);
    EXPECT_NE(matrix.find("  4 high      o.o=!"), std::string::npos) << matrix;
}

TEST(LayerTable, AMalformedLineIsNamed) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"allow a: b\nallow a: c\n", "line 2: a is listed twice"},
        {"allow a b\n", "line 1: expected 'allow FOLDER: ...' or 'exception FILE: ...'"},
        {"# fine\npermit a: b\n", "line 2: expected 'allow FOLDER: ...' or 'exception FILE: ...'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(layers::parseTable(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(LayerTable, AFileBelongsToTheLongestFolderThatHoldsIt) {
    std::string error;
    auto table = layers::parseTable(kTable, error);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->folderOf("api/host/view.h"), "api/host");
    EXPECT_EQ(table->folderOf("api/types.h"), "api");
    // A folder must match up to a slash: "apiary/x.h" begins with the letters of api but does not
    // lie in it.
    EXPECT_EQ(table->folderOf("apiary/x.h"), std::nullopt);
    EXPECT_EQ(table->folderOf("api"), std::nullopt);
}

} // namespace
