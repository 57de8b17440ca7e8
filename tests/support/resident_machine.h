// Machines for the resident program's tests: a fresh image, optionally seeded with registry text,
// with the folder of the resident program's module made known before it starts.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "support/booted_machine.h"

namespace testing_support {

/// Settings text with every option of the resident program switched on.
inline constexpr std::string_view EVERY_OPTION_ON =
    "key HKCU\\Software\\Norv\\NorvPlus\nvalue \"Settings\" sz \"1111111111111111\"\n";

inline platform::Result<std::unique_ptr<platform::Machine>>
bootForResidentProgram(const std::filesystem::path& image, std::string_view registrySeed = {},
                       platform::MachineConfig config = {}) {
    setenv("HANDSET_MODULE_DIR", HANDSET_MODULE_DIR, 1);
    return bootFreshImage(image, std::move(config), registrySeed);
}

} // namespace testing_support
