// The infrared sender "Beam" and the Bluetooth business card sender. Beam sends the file its
// command line names: it records what went out in the event log and keeps a copy of the file in
// \Temp\Beam, where a user (or a test) can read what the other device received.
#include <string>
#include <vector>

#include "device/programs/device_file.h"
#include "device/programs/programs.h"
#include "platform/files.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"

namespace device::programs {

namespace {

constexpr const char16_t* kBeamCopies = u"\\Temp\\Beam";

} // namespace

int beamMain(HINSTANCE, LPCWSTR commandLine) {
    std::u16string path = commandLinePath(commandLine ? platform::view(commandLine) : std::u16string_view());
    std::string shown = platform::quoted(platform::toUtf8(path));
    std::optional<std::vector<std::uint8_t>> bytes = path.empty() ? std::nullopt : readDeviceFile(path);
    if (!bytes) {
        platform::logDeviceEvent("beam " + shown + " failed");
        return 1;
    }
    CreateDirectory(kBeamCopies, nullptr);
    std::u16string name = path.substr(path.find_last_of(u'\\') + 1);
    CopyFile(path.c_str(), (std::u16string(kBeamCopies) + u"\\" + name).c_str(), FALSE);
    platform::logDeviceEvent("beam " + shown + " " + std::to_string(bytes->size()) + " bytes");
    return 0;
}

int bluetoothCardMain(HINSTANCE, LPCWSTR) {
    platform::logDeviceEvent("bluetooth business card sent");
    return 0;
}

} // namespace device::programs
