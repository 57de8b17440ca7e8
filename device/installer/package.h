// An installation package read whole and checked: its cabinet, its description and every file the
// description installs. Nothing is installed from a package that fails any check.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "device/installer/package_description.h"
#include "platform/host/result.h"

namespace device::installer {

struct Package {
    PackageDescription description;
    std::map<std::string, std::vector<std::uint8_t>> entries; // the cabinet's files by entry name
};

/// The package in the archive's bytes, or why it is refused: not a cabinet, damaged or cut
/// short, an entry that is not a plain name, no description or a bad one, a file it names that
/// the cabinet lacks.
platform::Result<Package> readPackage(std::span<const std::uint8_t> archive);

/// Reads the package file at a device path (on a device thread) as readPackage does.
platform::Result<Package> openPackage(const std::u16string& devicePath);

} // namespace device::installer
