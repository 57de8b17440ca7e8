// The infrared sender "Beam" and the Bluetooth business card sender. Beam sends the file its
// command line names: it records what went out in the event log and keeps a copy of the file in
// \Temp\Beam, where a user (or a test) can read what the other device received.
#include <string>
#include <vector>

#include "device/programs/programs.h"
#include "platform/files.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"

namespace device::programs {

namespace {

constexpr const char16_t* kBeamCopies = u"\\Temp\\Beam";

/// The command line without surrounding blanks and quotes.
std::u16string pathOf(std::u16string_view commandLine) {
    while (!commandLine.empty() && (commandLine.front() == u' ' || commandLine.front() == u'"')) {
        commandLine.remove_prefix(1);
    }
    while (!commandLine.empty() && (commandLine.back() == u' ' || commandLine.back() == u'"')) {
        commandLine.remove_suffix(1);
    }
    return std::u16string(commandLine);
}

/// The file's bytes, or nothing when it cannot be read.
std::optional<std::vector<char>> readWhole(const std::u16string& path) {
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::vector<char> bytes(GetFileSize(file, nullptr));
    DWORD read = 0;
    bool ok =
        bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                          read == bytes.size());
    CloseHandle(file);
    if (!ok) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

int beamMain(HINSTANCE, LPCWSTR commandLine) {
    std::u16string path = pathOf(commandLine ? platform::view(commandLine) : std::u16string_view());
    std::string shown = platform::quoted(platform::toUtf8(path));
    std::optional<std::vector<char>> bytes = path.empty() ? std::nullopt : readWhole(path);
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
