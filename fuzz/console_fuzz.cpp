// A console session in process: any lines, run by the console against a handset booted on a fresh
// image. Lines may fail; the handset must not crash, hang or leak. Two commands are held back
// because of what they are for, not because they fail: `shot` writes a host file the fuzzer would
// scatter, and long waits only slow the run down.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "device/image.h"
#include "fuzz/scratch_folder.h"
#include "handset/console.h"
#include "handset/numbers.h"
#include "handset/tokenizer.h"
#include "platform/host/machine.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxLines = 24;
constexpr std::uint64_t kMaxWaitMs = 3000;

const fs::path& scratch() {
    static const fuzzing::ScratchFolder folder("console-fuzz");
    setenv("HANDSET_MODULE_DIR", HANDSET_MODULE_DIR, 0);
    return folder.path();
}

/// Whether the session runs the line: everything but a shot and a wait longer than the bound.
bool runsLine(std::string_view line) {
    auto words = handset::tokenize(line);
    if (!words || words->empty()) {
        return true;
    }
    const std::string& command = (*words)[0].text;
    if (command == "shot") {
        return false;
    }
    if (command == "wait" && words->size() == 2) {
        auto ms = handset::parseUnsigned((*words)[1].text, UINT64_MAX);
        return !ms || *ms <= kMaxWaitMs;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; lines.size() < kMaxLines && std::getline(input, line);) {
        if (runsLine(line)) {
            lines.push_back(line);
        }
    }
    const fs::path image = scratch() / "image";
    std::error_code ignored;
    fs::remove_all(image, ignored);
    if (!device::prepareImage(image)) {
        std::abort();
    }
    platform::MachineConfig config;
    config.imageDir = image;
    auto booted = platform::Machine::boot(config);
    if (!booted) {
        std::abort();
    }
    std::unique_ptr<platform::Machine> machine = std::move(booted.value());
    device::registerBuiltins(*machine);
    std::ostringstream out;
    std::ostringstream err;
    handset::Console console(*machine, out, err);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        (void)console.runLine(lines[i], static_cast<int>(i + 1));
    }
    machine.reset();
    fs::remove_all(image, ignored);
    return 0;
}
