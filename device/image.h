// The device image: the host folder that holds a handset's file system and registry store.
#pragma once

#include <filesystem>

#include "platform/host/machine.h"
#include "platform/host/result.h"

namespace device {

/// The registry store inside an image folder.
std::filesystem::path registryStorePath(const std::filesystem::path& imageDir);

/// What a fresh image holds beyond the factory defaults.
struct ImageOptions {
    /// The Bluetooth business card sender "\\Windows\\BTBusinessCard.exe".
    bool bluetoothCardSender = false;
    /// The system's installation package, installed by the handset's installer as a vendor
    /// preloads it; false makes an image without it.
    bool package = true;
};

/// The file name of the system's installation package, built beside the modules.
inline constexpr const char* kPackageFileName = "NorvPlus.cab";

/// Makes a fresh default image in imageDir when the folder does not exist: the device's folders,
/// its registry defaults, and the system's package installed by the handset's installer. The image is made in
/// a folder beside imageDir and moved into place when complete, so imageDir is either absent or a
/// whole image, whatever happens halfway (what a killed attempt left is removed by the next one).
/// An existing folder is left as it is.
platform::Status prepareImage(const std::filesystem::path& imageDir, const ImageOptions& options = {});

/// Where the built deliverables are found: HANDSET_MODULE_DIR in the environment, else the
/// "modules" folder beside the folder of the running program.
std::filesystem::path moduleDirectory();

/// The system's installation package: kPackageFileName in the module directory.
std::filesystem::path packageFile();

/// Registers the device's built-in programs and its cellular network with a booted machine.
void registerBuiltins(platform::Machine& machine);

/// The console's `boot`: starts the shell and the programs set to start, if not yet running.
platform::Status startShell(platform::Machine& machine);

} // namespace device
