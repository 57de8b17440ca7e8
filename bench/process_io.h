// What the benchmark process wrote, as the kernel counts it.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace bench {

/// Bytes this process handed to write(): with nothing else writing during a run, that is what
/// the registry store wrote to its journal and database files.
inline std::uint64_t bytesWrittenByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "wchar:") {
            return value;
        }
    }
    return 0;
}

} // namespace bench
