// rc: compiles a resource script into a C++ source that defines the module's resource blob.
//
//   rc [--depfile FILE] [--symbol NAME] INPUT.rc OUTPUT.cpp
//
// The output defines ModuleResources and ModuleResourcesSize, the names the loader looks up in a
// module; with --symbol it defines NAME and NAME_size instead, so that several blobs can be linked
// into one program (the built-in programs, which register theirs with the kernel).
//
// A fault in the script prints "FILE:LINE: message" and exits with status 1, leaving no output.
// With --depfile it also writes, in the make syntax that Ninja reads, every file the output was
// made from (the script, the headers it includes, the files it embeds).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "blob_writer.h"
#include "lexer.h"
#include "script_compiler.h"

namespace {

std::string escapeForDepfile(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') {
            out.push_back('\\');
        } else if (c == '$') {
            out.push_back('$');
        }
        out.push_back(c);
    }
    return out;
}

// Writes beside the target and renames, so that a failed run never leaves a half-written file
// that the build would take as up to date.
bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

bool isIdentifier(const std::string& text) {
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

int usage() {
    std::cerr << "usage: rc [--depfile FILE] [--symbol NAME] INPUT.rc OUTPUT.cpp\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path input;
    std::filesystem::path output;
    std::filesystem::path depfile;
    std::string symbol;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--depfile") {
            if (i + 1 >= argc) {
                return usage();
            }
            depfile = argv[++i];
        } else if (argument == "--symbol") {
            if (i + 1 >= argc || !isIdentifier(argv[i + 1])) {
                return usage();
            }
            symbol = argv[++i];
        } else if (positional == 0) {
            input = argument;
            ++positional;
        } else if (positional == 1) {
            output = argument;
            ++positional;
        } else {
            return usage();
        }
    }
    if (positional != 2) {
        return usage();
    }

    try {
        rc::ScriptCompiler compiler(input);
        std::vector<rc::Resource> resources = compiler.compile();
        std::string source =
            rc::writeSource(rc::writeBlob(std::move(resources)), input.filename().string(), symbol);
        if (!writeFile(output, source)) {
            std::cerr << output.string() << ": cannot write the output\n";
            return 1;
        }
        if (!depfile.empty()) {
            std::string rule = escapeForDepfile(output.string()) + ":";
            std::vector<std::string> listed;
            for (const auto& dependency : compiler.dependencies()) {
                std::string path = dependency.string();
                if (std::find(listed.begin(), listed.end(), path) == listed.end()) {
                    listed.push_back(path);
                    rule += " " + escapeForDepfile(path);
                }
            }
            rule += "\n";
            if (!writeFile(depfile, rule)) {
                std::cerr << depfile.string() << ": cannot write the dependency file\n";
                return 1;
            }
        }
    } catch (const rc::CompileError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << input.string() << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
