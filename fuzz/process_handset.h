// A handset booted once for a whole fuzzing process, on a fresh image in a scratch folder.
//
// The host thread's own state goes first when the process exits, before any static object, so the
// machine is left to the process's end (it stays reachable, so no leak is reported); only the
// scratch folder is removed.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "device/image.h"
#include "fuzz/scratch_folder.h"
#include "platform/host/machine.h"

namespace fuzzing {

struct ProcessHandset {
    std::filesystem::path image;
    platform::Machine* machine = nullptr;
};

/// The process's handset, booted on the first call; name names its scratch folder.
inline const ProcessHandset& processHandset(const char* name) {
    static const ScratchFolder folder(name);
    static const ProcessHandset handset = [] {
        ProcessHandset made;
        made.image = folder.path() / "image";
        if (!device::prepareImage(made.image)) {
            std::abort();
        }
        platform::MachineConfig config;
        config.imageDir = made.image;
        auto booted = platform::Machine::boot(config);
        if (!booted) {
            std::abort();
        }
        made.machine = booted.value().release();
        return made;
    }();
    return handset;
}

} // namespace fuzzing
