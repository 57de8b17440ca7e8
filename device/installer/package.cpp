/*
 * Builds a checked Package from cabinet bytes, stopping at the first fault with a reason.
 * openPackage only adds reading from the device, with a size limit, in front of readPackage.
 * Entries are gathered before the description is parsed, since it is itself an entry and its file
 * statements are checked against the others.
 */
#include "device/installer/package.h"

#include "device/installer/cabinet.h"
#include "device/programs/device_file.h"
#include "platform/host/utf.h"

namespace device::installer {

namespace {

/// A package file bigger than this is not one of ours; it is refused before it is read.
constexpr std::uint64_t kMaxPackageBytes = 64u << 20;

} // namespace

platform::Result<Package> readPackage(std::span<const std::uint8_t> archive) {
    auto cabinet = readCabinet(archive);
    if (!cabinet) {
        return platform::Error{cabinet.error()};
    }
    Package package;
    for (CabinetEntry& entry : *cabinet) {
        if (!isPlainEntryName(entry.name)) {
            return platform::Error{"the cabinet holds \"" + entry.name +
                                   "\", which is not a plain file name"};
        }
        // The name is copied and only the bytes are moved, so the message for a duplicate can
        // still quote the name.
        if (!package.entries.emplace(entry.name, std::move(entry.bytes)).second) {
            return platform::Error{"the cabinet holds \"" + entry.name + "\" twice"};
        }
    }
    auto text = package.entries.find(std::string(kDescriptionEntry));
    if (text == package.entries.end()) {
        return platform::Error{"the cabinet holds no " + std::string(kDescriptionEntry)};
    }
    // The text is a view of the entry's bytes, which stay in the map while it is parsed.
    auto description = parseDescription(
        std::string_view(reinterpret_cast<const char*>(text->second.data()), text->second.size()));
    if (!description) {
        return platform::Error{description.error()};
    }
    // Only this direction is checked: entries that the description does not mention are accepted
    // and kept.
    for (const PackageFile& file : description->files) {
        if (!package.entries.contains(file.entry)) {
            return platform::Error{"the cabinet lacks " + file.entry + ", which the package installs"};
        }
    }
    package.description = std::move(*description);
    return package;
}

platform::Result<Package> openPackage(const std::u16string& devicePath) {
    auto bytes = programs::readDeviceFile(devicePath, kMaxPackageBytes);
    if (!bytes) {
        return platform::Error{"cannot read " + platform::toUtf8(devicePath)};
    }
    return readPackage(*bytes);
}

} // namespace device::installer
