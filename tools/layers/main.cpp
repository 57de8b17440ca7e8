// check_layers: checks every #include of the tree against the layer table and names the
// file and line of each include that breaks it; with --print, prints the include matrix first.
//
//   check_layers [--print] ROOT [TABLE]     (TABLE defaults to ROOT/cmake/layers.txt)
//
// Exit status: 0 when every include keeps to the table, 1 when some breaks it, 2 on bad usage or
// an unreadable or malformed table.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "layer_check.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    bool print = false;
    if (!arguments.empty() && arguments.front() == "--print") {
        print = true;
        arguments.erase(arguments.begin());
    }
    if (arguments.empty() || arguments.size() > 2) {
        std::cerr << "usage: check_layers [--print] ROOT [TABLE]\n";
        return 2;
    }
    const std::filesystem::path root(arguments[0]);
    const std::filesystem::path tablePath =
        arguments.size() == 2 ? std::filesystem::path(arguments[1]) : root / "cmake" / "layers.txt";
    std::ifstream stream(tablePath);
    if (!stream) {
        std::cerr << "cannot read " << tablePath.string() << '\n';
        return 2;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    std::string error;
    std::optional<layers::LayerTable> table = layers::parseTable(text.str(), error);
    if (!table) {
        std::cerr << tablePath.string() << ": " << error << '\n';
        return 2;
    }
    const std::vector<layers::CheckedInclude> checked = layers::checkTree(root, *table);
    if (print) {
        std::cout << layers::matrixText(*table, checked) << '\n';
    }
    for (const std::string& stale : layers::staleExceptions(*table, checked)) {
        std::cout << "note: exception no longer needed: " << stale << '\n';
    }
    const std::vector<std::string> broken = layers::failures(checked);
    for (const std::string& line : broken) {
        std::cout << line << '\n';
    }
    std::cout << checked.size() << " includes checked, " << broken.size() << " break the layer table\n";
    return broken.empty() ? 0 : 1;
}
