// The shell's side of a fresh image: the Start Menu's shortcut files, the shell's application
// index, file types with their icons, the language and an empty owner.
#pragma once

#include <filesystem>

#include "platform/host/result.h"
#include "platform/types.h"

namespace device::shell {

/// The Today item of the system, which its installation package registers.
inline constexpr const char16_t* kNorvPlusTodayItem = u"Software\\Microsoft\\Today\\Items\\Norv Plus";

/// Writes the shortcut files of the Start Menu and its Programs folder into an image's file
/// system root (the folders must exist).
platform::Status writeShortcutFiles(const std::filesystem::path& filesRoot);

/// Writes the shell's registry defaults into the current registry. Returns ERROR_SUCCESS or the
/// first registry error.
LONG writeShellDefaults();

} // namespace device::shell
