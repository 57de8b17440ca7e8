// The resource compiler on any script: it compiles to a blob or fails with a compile error, never
// anything else. The script sits in a folder of its own beside a small picture and header it may
// name, so that the fuzzer can reach ICON, BITMAP and #include.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/scratch_folder.h"
#include "tools/rc/blob_writer.h"
#include "tools/rc/lexer.h"
#include "tools/rc/script_compiler.h"

namespace {

namespace fs = std::filesystem;

const fs::path& scriptFolder() {
    static const fuzzing::ScratchFolder folder("rc-fuzz");
    static const bool filled = [] {
        std::ofstream(folder.path() / "a.px") << "palette\n. none\nk 000000\nimage 2 2\n.k\nk.\n";
        std::ofstream(folder.path() / "ids.h") << "#define IDI_A 101\n#define IDS_B 7\n";
        std::ofstream(folder.path() / "data.bin") << "abc";
        return true;
    }();
    (void)filled;
    return folder.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path script = scriptFolder() / "fuzz.rc";
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        rc::ScriptCompiler compiler(script);
        (void)rc::writeBlob(compiler.compile());
    } catch (const rc::CompileError&) {
    }
    return 0;
}
