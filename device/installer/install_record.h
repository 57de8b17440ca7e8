// What the installer keeps of each installed package, and its journal, in the registry under
// HKLM\Software\Packages\NAME:
//
//   "Files"        REG_MULTI_SZ  the device paths of the installed files
//   "Values"       REG_MULTI_SZ  ROOT\KEY<TAB>VALUE of each registry value the package wrote
//   "CreatedKeys"  REG_MULTI_SZ  ROOT\KEY of each key the package made, deepest first
//   "Setup"        REG_SZ        the installed path of the package's set-up library
//   "Journal"      REG_SZ        "install" or "remove" while a committed change is unfinished
//
// An installation first writes the package's files into a staging folder of its own
// (\Temp\Packages\NAME, with the description beside them); then it commits: the record with
// Journal "install", flushed to the disk. Only then are the files moved into place and the values
// written, and the journal cleared. A removal commits Journal "remove" before it deletes anything.
// At boot a committed change is finished and an uncommitted staging folder removed, so a kill at
// any moment leaves the package either as it was or wholly installed (or removed).
#pragma once

#include <string>
#include <vector>

#include "device/installer/package.h"

namespace device::installer {

/// The staging folder of a package, where its files wait until the installation commits.
std::u16string stagingFolder(const std::u16string& packageName);

/// Writes the package's files and description into its staging folder (made empty first).
bool stagePackage(const Package& package);
/// Removes a staging folder and its files.
void removeStaging(const std::u16string& packageName);

/// Records the installation with its journal and makes it durable: from here on it completes.
bool commitInstall(const PackageDescription& description);
/// Moves the staged files into place, writes the values and clears the journal.
bool finishInstall(const std::u16string& packageName);

/// Marks the package's removal in its record and makes it durable: from here on it completes.
bool commitRemoval(const std::u16string& packageName);
/// Deletes the package's files, values and the keys it made, then its record.
bool finishRemoval(const std::u16string& packageName);

/// Finishes every committed change and removes staging folders that never committed; the names
/// of the packages whose change was finished.
std::vector<std::u16string> recoverInstallations();

/// The installed packages, by name.
std::vector<std::u16string> installedPackages();
bool isInstalled(const std::u16string& packageName);
/// The set-up library of an installed package; empty when it is not installed.
std::u16string setupLibraryOf(const std::u16string& packageName);

} // namespace device::installer
