// Running the built handset program as a user's shell does, and what it printed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace testing_support {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string readAll(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/// Runs handset in the folder cwd with arguments already quoted for the shell and the given
/// standard input; its streams pass through files in the scratch folder.
inline ProgramRun runHandset(const std::string& arguments, const std::filesystem::path& scratch,
                             const std::string& input = "", const std::filesystem::path& cwd = {}) {
    const std::filesystem::path in = scratch / "in.txt";
    const std::filesystem::path out = scratch / "out.txt";
    const std::filesystem::path err = scratch / "err.txt";
    std::ofstream(in) << input;
    const std::string command = "cd '" + (cwd.empty() ? scratch : cwd).string() + "' && '" + HANDSET_BINARY +
                                "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "' <'" +
                                in.string() + "'";
    const int raw = std::system(command.c_str());
    return ProgramRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(out), readAll(err)};
}

} // namespace testing_support
