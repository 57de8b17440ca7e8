#include "device/image.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "device/installer/install_record.h"
#include "device/installer/installer.h"
#include "device/network/cellular_network_model.h"
#include "device/programs/contacts.h"
#include "device/programs/media.h"
#include "device/programs/programs.h"
#include "device/shell/shell_image.h"
#include "device/shell/taskbar.h"
#include "platform/files.h"
#include "platform/host/device_settings.h"
#include "platform/host/event_log.h"
#include "platform/host/registry_store.h"
#include "platform/host/utf.h"
#include "platform/registry.h"

namespace device {

namespace {

// The folders every handset has, as device paths below the image's file system root.
const char* const kFolders[] = {
    "Windows",
    "Windows/Start Menu",
    "Windows/Start Menu/Programs",
    "Windows/Start Menu/Programs/Games",
    "Windows/StartUp",
    "Windows/Rings",
    "My Documents",
    "Program Files",
    "Temp",
};

// Keys every handset has from the factory.
struct DefaultKey {
    HKEY root;
    const char16_t* path;
};
const DefaultKey kDefaultKeys[] = {
    {HKEY_LOCAL_MACHINE, u"Software"},
    {HKEY_LOCAL_MACHINE, u"Software\\Microsoft"},
    // The shell starts the programs listed here at boot, in the order of their numbers.
    {HKEY_LOCAL_MACHINE, u"init"},
    {HKEY_CURRENT_USER, u"Software"},
    {HKEY_CURRENT_USER, u"Software\\Microsoft"},
    {HKEY_CURRENT_USER, u"ControlPanel"},
    // The telephony service and its line devices (see platform/telephony/telephony_service.h).
    {HKEY_LOCAL_MACHINE, u"Comm"},
    {HKEY_LOCAL_MACHINE, u"Comm\\Telephony"},
    {HKEY_LOCAL_MACHINE, u"Comm\\Telephony\\Lines"},
};

// The line devices from the factory, by device id: the infrared port's line and the radio's.
const char16_t* const kLineDevices[] = {u"Infrared Port", u"Cellular Line"};

LONG writeStringValue(HKEY root, const char16_t* path, const char16_t* name, std::u16string_view text) {
    HKEY key = nullptr;
    LONG result = RegOpenKeyEx(root, path, 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    result = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    return result;
}

LONG writeLineDevices() {
    LONG result = ERROR_SUCCESS;
    for (std::size_t id = 0; result == ERROR_SUCCESS && id < std::size(kLineDevices); ++id) {
        std::u16string name = platform::fromUtf8(std::to_string(id));
        result =
            writeStringValue(HKEY_LOCAL_MACHINE, u"Comm\\Telephony\\Lines", name.c_str(), kLineDevices[id]);
    }
    return result;
}

/// Writes the factory keys and values through the registry calls; ERROR_SUCCESS or the first error.
LONG writeRegistryDefaults() {
    LONG result = ERROR_SUCCESS;
    for (const DefaultKey& entry : kDefaultKeys) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        result = RegCreateKeyEx(entry.root, entry.path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                &disposition);
        if (result != ERROR_SUCCESS) {
            break;
        }
        RegCloseKey(key);
    }
    // The clock keeps its three alarms in keys of their own; all are off from the factory.
    for (int alarm = 0; result == ERROR_SUCCESS && alarm < platform::hardware::kClockAlarmCount; ++alarm) {
        result = platform::hardware::setClockAlarm(alarm, false);
    }
    // The sound settings and the file types that open sounds with the media player.
    if (result == ERROR_SUCCESS) {
        result = programs::writeSoundDefaults();
    }
    if (result == ERROR_SUCCESS) {
        result = writeLineDevices();
    }
    // The phone application starts with the shell.
    if (result == ERROR_SUCCESS) {
        result = writeStringValue(HKEY_LOCAL_MACHINE, u"init", u"Launch50", programs::kPhoneProgram);
    }
    // The Today item list, the application index, file types, the language and the owner.
    if (result == ERROR_SUCCESS) {
        result = shell::writeShellDefaults();
    }
    // The contacts database's name; the database itself is made when the shell first starts.
    if (result == ERROR_SUCCESS) {
        result = programs::writeContactsDefaults();
    }
    return result;
}

} // namespace

std::filesystem::path registryStorePath(const std::filesystem::path& imageDir) {
    return imageDir / platform::kImageRegistryFile;
}

std::filesystem::path moduleDirectory() {
    if (const char* fromEnvironment = std::getenv("HANDSET_MODULE_DIR");
        fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        std::filesystem::path beside = self.parent_path().parent_path() / "modules";
        if (std::filesystem::is_directory(beside, error)) {
            return beside;
        }
    }
#ifdef HANDSET_MODULE_DIR
    return HANDSET_MODULE_DIR;
#else
    return {};
#endif
}

std::filesystem::path packageFile() {
    return moduleDirectory() / kPackageFileName;
}

namespace {

/// Installs the system's package into a new image, as a vendor preloads it: through the handset's
/// installer on the image booted for the purpose, with the licence accepted on the user's behalf.
platform::Status preloadPackage(const std::filesystem::path& imageDir) {
    std::error_code error;
    std::filesystem::path package = packageFile();
    if (!std::filesystem::is_regular_file(package, error)) {
        return platform::Error{"no installation package found (looked for " + package.string() + ")"};
    }
    const std::string devicePath = std::string("\\Temp\\") + kPackageFileName;
    std::filesystem::path copy = imageDir / platform::kImageFilesFolder / "Temp" / kPackageFileName;
    std::filesystem::copy_file(package, copy, error);
    if (error) {
        return platform::Error{"cannot copy " + package.string() + ": " + error.message()};
    }
    platform::MachineConfig config;
    config.imageDir = imageDir;
    auto machine = platform::Machine::boot(config);
    if (!machine) {
        return platform::Error{machine.error()};
    }
    int outcome = installer::kInstallFailed;
    std::size_t firstEvent = (*machine)->events().added();
    (*machine)->execute([&] {
        std::u16string path = platform::fromUtf8(devicePath);
        outcome = installer::installPackage(path, installer::SetupHooks::Skip);
        DeleteFile(path.c_str());
    });
    if (outcome != installer::kInstallDone) {
        std::string why;
        for (const auto& entry : (*machine)->events().entriesSince(firstEvent)) {
            why = entry.text;
        }
        return platform::Error{"cannot preload " + package.string() + ": " + why};
    }
    return platform::Ok{};
}

/// Fills a new image folder: the device's folders, ring tones, shortcut files, the registry, and
/// (unless the options leave it out) the system's package.
platform::Status fillImage(const std::filesystem::path& imageDir, const ImageOptions& options) {
    std::error_code error;
    std::filesystem::path files = imageDir / platform::kImageFilesFolder;
    for (const char* folder : kFolders) {
        std::filesystem::create_directories(files / folder, error);
        if (error) {
            return platform::Error{"cannot make " + (files / folder).string() + ": " + error.message()};
        }
    }
    if (options.bluetoothCardSender) {
        // The sender is a built-in program; its file in \Windows is what tells that it is there.
        std::ofstream(files / "Windows" / "BTBusinessCard.exe") << "Bluetooth business card sender\n";
    }
    if (platform::Status tones = programs::writeRingToneFiles(files); !tones.ok()) {
        return tones;
    }
    if (platform::Status shortcuts = shell::writeShortcutFiles(files); !shortcuts.ok()) {
        return shortcuts;
    }
    {
        auto store = platform::RegistryImage::open(registryStorePath(imageDir));
        if (!store.ok()) {
            return platform::Error{store.error()};
        }
        LONG result = ERROR_SUCCESS;
        store->withRegistryCalls([&] { result = writeRegistryDefaults(); });
        if (result != ERROR_SUCCESS) {
            return platform::Error{"cannot write the registry defaults (error " + std::to_string(result) +
                                   ")"};
        }
    }
    return options.package ? preloadPackage(imageDir) : platform::Ok{};
}

constexpr std::string_view kPartialImageMark = ".partial-";

/// The folder beside imageDir in which a new image is made: ".NAME.partial-XXXXXX".
std::string partialImagePrefix(const std::filesystem::path& imageDir) {
    return "." + imageDir.filename().string() + std::string(kPartialImageMark);
}

/// Removes what earlier attempts to make this image left behind when they were killed.
void removePartialImages(const std::filesystem::path& imageDir) {
    std::error_code error;
    std::filesystem::path parent = imageDir.parent_path().empty() ? "." : imageDir.parent_path();
    std::string prefix = partialImagePrefix(imageDir);
    for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            std::filesystem::remove_all(entry.path(), error);
        }
    }
}

} // namespace

platform::Status prepareImage(const std::filesystem::path& imageDir, const ImageOptions& options) {
    std::error_code error;
    if (std::filesystem::exists(imageDir, error)) {
        return platform::Ok{};
    }
    // The image is made in a folder of its own beside the target and moved into place only when it
    // is complete, so a kill or a full disk halfway never leaves a half-made image that would boot.
    std::filesystem::path target = imageDir.filename().empty() ? imageDir.parent_path() : imageDir;
    removePartialImages(target);
    std::filesystem::path parent = target.parent_path().empty() ? "." : target.parent_path();
    std::string pattern = (parent / (partialImagePrefix(target) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        return platform::Error{"cannot make an image beside " + target.string() + ": " +
                               std::strerror(errno)};
    }
    std::filesystem::path partial = pattern;
    platform::Status filled = fillImage(partial, options);
    if (filled.ok() && ::rename(partial.c_str(), target.c_str()) != 0) {
        filled = platform::Error{"cannot move the new image into " + target.string() + ": " +
                                 std::strerror(errno)};
    }
    if (!filled.ok()) {
        std::filesystem::remove_all(partial, error);
    }
    return filled;
}

void registerBuiltins(platform::Machine& machine) {
    network::installNetwork(machine);
    struct Builtin {
        const char16_t* path;
        platform::BuiltinEntry entry;
        std::span<const std::uint8_t> resources;
    };
    const Builtin builtins[] = {
        {shell::kTaskbarProgram, shell::taskbarMain, {}},
        {shell::kTodayProgram, shell::todayMain, {}},
        {programs::kControlPanelProgram, programs::controlPanelMain,
         std::span(device_ctlpnl_resources, device_ctlpnl_resources_size)},
        {programs::kFileExplorerProgram, programs::fileExplorerMain,
         std::span(device_fexplore_resources, device_fexplore_resources_size)},
        {programs::kCalculatorProgram, programs::calculatorMain,
         std::span(device_calc_resources, device_calc_resources_size)},
        {programs::kMessengerProgram, programs::messengerMain,
         std::span(device_instmsgr_resources, device_instmsgr_resources_size)},
        {programs::kMediaPlayerProgram, programs::mediaPlayerMain, {}},
        {programs::kPhoneProgram, programs::phoneMain, {}},
        {programs::kAddRingToneProgram, programs::addRingToneMain,
         std::span(device_addringtone_resources, device_addringtone_resources_size)},
        {programs::kBacklightProgram, programs::backlightMain,
         std::span(device_backlight_resources, device_backlight_resources_size)},
        {programs::kButtonLockProgram, programs::buttonLockMain,
         std::span(device_buttonlock_resources, device_buttonlock_resources_size)},
        {programs::kBluetoothSettingsProgram, programs::bluetoothSettingsMain,
         std::span(device_btsetting_resources, device_btsetting_resources_size)},
        {programs::kOutlookProgram, programs::outlookMain,
         std::span(device_poutlook_resources, device_poutlook_resources_size)},
        // Libraries the device keeps for their pictures only.
        {programs::kOutlookPictures, programs::pictureLibraryMain,
         std::span(device_outres_resources, device_outres_resources_size)},
        {programs::kShellPictures, programs::pictureLibraryMain,
         std::span(device_ceshell_resources, device_ceshell_resources_size)},
        {programs::kBeamProgram, programs::beamMain, {}},
        {programs::kBluetoothCardProgram, programs::bluetoothCardMain, {}},
        {programs::kInboxProgram, programs::inboxMain, {}},
        {installer::kInstallerProgram, installer::installerMain, {}},
    };
    for (const Builtin& builtin : builtins) {
        machine.registerBuiltin(builtin.path, builtin.entry, builtin.resources);
    }
}

platform::Status startShell(platform::Machine& machine) {
    // Programs to start at boot are the values "Launch<N>" of HKLM\init, in the order of N.
    std::map<int, std::u16string> launches;
    machine.execute([&] {
        // An installation or removal the handset stopped in the middle of is finished first.
        for (const std::u16string& finished : installer::recoverInstallations()) {
            platform::logDeviceEvent("installer: finished " + platform::quoted(platform::toUtf8(finished)) +
                                     " at boot");
        }
        programs::ensureContactsDatabase();
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"init", 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return;
        }
        for (DWORD index = 0;; ++index) {
            WCHAR name[64];
            DWORD nameSize = 64;
            WCHAR data[MAX_PATH] = {};
            DWORD dataSize = sizeof(data) - sizeof(WCHAR);
            DWORD type = 0;
            LONG result = RegEnumValue(key, index, name, &nameSize, nullptr, &type,
                                       reinterpret_cast<BYTE*>(data), &dataSize);
            if (result == ERROR_NO_MORE_ITEMS) {
                break;
            }
            if (result != ERROR_SUCCESS || type != REG_SZ) {
                continue;
            }
            std::u16string valueName(name, nameSize);
            if (valueName.size() > 6 && platform::equalsIgnoreCase(valueName.substr(0, 6), u"Launch")) {
                std::string digits = platform::toUtf8(valueName.substr(6));
                if (!digits.empty() && std::all_of(digits.begin(), digits.end(), ::isdigit)) {
                    launches[std::stoi(digits)] = std::u16string(platform::view(data));
                }
            }
        }
        RegCloseKey(key);
    });
    std::vector<platform::ProcessInfo> running = machine.processes();
    // The shell comes first: the taskbar, then the Today screen, which takes the foreground.
    std::vector<std::u16string> toStart{shell::kTaskbarProgram, shell::kTodayProgram};
    for (const auto& [order, program] : launches) {
        toStart.push_back(program);
    }
    for (const std::u16string& program : toStart) {
        bool alreadyRunning =
            std::any_of(running.begin(), running.end(), [&](const platform::ProcessInfo& p) {
                return platform::equalsIgnoreCase(p.path, program);
            });
        if (alreadyRunning) {
            continue;
        }
        auto started = machine.launch(program, u"");
        if (!started.ok()) {
            return platform::Error{started.error()};
        }
    }
    return platform::Ok{};
}

} // namespace device
