// The handset's package installer, "\Windows\installer.exe". Its command line is the device path
// of a package file to install, or "/uninstall NAME" to remove an installed package.
//
// An installation reads and checks the whole package before it changes anything (package.h),
// stages its files, loads the package's set-up library from there and calls Install_Init (which
// may refuse: then nothing is installed), commits its record, moves the files into place, writes
// the registry values, and calls Install_Exit. A removal calls Uninstall_Init, commits, deletes
// the files, values and keys the package made and its record, and calls Uninstall_Exit. Each
// outcome is an event line: `installed "NAME"`, `install "PATH" refused: WHY`,
// `install "NAME" declined`, `uninstalled "NAME"`, `uninstall "NAME" failed: WHY`.
//
// One installer runs at a time; a second refuses at once (`installer refused "CMDLINE": another
// installation is under way`).
//
// Exit codes: 0 done, 1 refused or failed (nothing changed), 2 declined by the set-up library.
#pragma once

#include <string>

#include "platform/types.h"

namespace device::installer {

inline constexpr const char16_t* kInstallerProgram = u"\\Windows\\installer.exe";
inline constexpr const char16_t* kUninstallSwitch = u"/uninstall";

inline constexpr int kInstallDone = 0;
inline constexpr int kInstallFailed = 1;
inline constexpr int kInstallDeclined = 2;

/// Whether the set-up library is called. A vendor preloading a package into a new image has
/// accepted its licence on the user's behalf, and nothing runs on the image yet to stop or start,
/// so the preload installs without calling the set-up library.
enum class SetupHooks { Call, Skip };

/// Installs the package file at a device path (on a device thread); one of the exit codes.
int installPackage(const std::u16string& packagePath, SetupHooks hooks);
/// Removes an installed package by name (on a device thread); one of the exit codes.
int uninstallPackage(const std::u16string& packageName);

/// The installer program.
int installerMain(HINSTANCE instance, LPCWSTR commandLine);

} // namespace device::installer
