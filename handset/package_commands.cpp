// Installing and removing packages: the console hands the package file to the handset's installer
// and follows it until it ends, or until its set-up library waits for the user (a licence to
// accept), which the script then answers.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/image.h"
#include "device/installer/installer.h"
#include "device/programs/device_file.h"
#include "handset/handlers.h"
#include "handset/session.h"
#include "platform/files.h"
#include "platform/host/utf.h"

namespace handset {

namespace {

namespace fs = std::filesystem;

/// How long the console follows the installer at most, in device time; the set-up library's
/// waits for the resident program are bounded well inside it.
constexpr std::uint64_t kInstallerWaitMs = 120000;
constexpr std::uint64_t kInstallerStepMs = 100;
constexpr std::uintmax_t kMaxPackageBytes = 64u << 20;

/// The host file a PACKAGE argument names: the path as given, or, for a bare file name that is
/// not in the current folder, the package of that name the build made.
fs::path packagePath(const std::string& argument) {
    fs::path given(argument);
    std::error_code error;
    if (!fs::exists(given, error) && !given.has_parent_path()) {
        return device::moduleDirectory() / given;
    }
    return given;
}

bool isRunning(const platform::Machine& machine, DWORD pid) {
    const auto processes = machine.processes();
    return std::any_of(processes.begin(), processes.end(),
                       [&](const platform::ProcessInfo& process) { return process.pid == pid; });
}

/// Whether a window of the process is in front: its set-up library waits for the user.
bool waitsForUser(const platform::Machine& machine, DWORD pid) {
    HWND front = machine.foregroundWindow();
    const auto windows = machine.topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [&](const platform::WindowInfo& window) {
        return window.window == front && window.pid == pid;
    });
}

/// Runs the device until the installer has ended or waits for the user (or the bound passed).
void followInstaller(CommandContext& context, DWORD pid) {
    context.machine.runUntilIdle();
    for (std::uint64_t waited = 0;
         waited < kInstallerWaitMs && isRunning(context.machine, pid) && !waitsForUser(context.machine, pid);
         waited += kInstallerStepMs) {
        runDevice(context.machine, context.session, kInstallerStepMs);
    }
}

/// The installer's last outcome line since the index, or empty.
std::string outcomeLine(platform::Machine& machine, std::size_t firstEvent) {
    std::string line;
    for (const auto& entry : machine.events().entriesSince(firstEvent)) {
        if (entry.text.starts_with("install") || entry.text.starts_with("uninstall")) {
            line = entry.text;
        }
    }
    return line;
}

/// Starts the installer with the command line and reports how it ended, or that it still runs.
Outcome runInstaller(CommandContext& context, const std::string& command, const std::u16string& commandLine) {
    std::size_t firstEvent = context.machine.events().added();
    auto pid = context.machine.launch(device::installer::kInstallerProgram, commandLine);
    if (!pid) {
        return Outcome::error(command + ": " + pid.error());
    }
    followInstaller(context, *pid);
    if (isRunning(context.machine, *pid)) {
        context.out << "installer (pid " << *pid << ") "
                    << (waitsForUser(context.machine, *pid) ? "waits for the user" : "still runs") << '\n';
        return Outcome::done();
    }
    const auto ended = context.machine.endedProcesses();
    auto process = std::find_if(ended.begin(), ended.end(),
                                [&](const platform::ProcessInfo& info) { return info.pid == *pid; });
    std::string line = outcomeLine(context.machine, firstEvent);
    if (process == ended.end() || process->exitCode.value_or(device::installer::kInstallFailed) ==
                                      static_cast<DWORD>(device::installer::kInstallFailed)) {
        return Outcome::error(line.empty() ? command + ": the installer failed" : line);
    }
    context.out << line << '\n';
    return Outcome::done();
}

} // namespace

Outcome installCommand(CommandContext& context, CommandArguments arguments) {
    const std::string& argument = arguments[0].text;
    fs::path path = packagePath(argument);
    std::error_code error;
    std::uintmax_t size = fs::file_size(path, error);
    if (error || size > kMaxPackageBytes) {
        std::string where = path.string() == argument ? argument : argument + " (nor " + path.string() + ")";
        return Outcome::error("install: cannot read " + where +
                              (error ? ": " + error.message() : ": larger than 64 MB"));
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The package is copied onto the device, as a user copies a package file before opening it.
    std::u16string devicePath = u"\\Temp\\" + platform::fromUtf8(path.filename().string());
    bool copied = false;
    context.machine.execute([&] { copied = device::programs::writeDeviceFile(devicePath, bytes); });
    if (!in || !copied) {
        return Outcome::error("install: cannot copy " + path.string() + " to " +
                              platform::toUtf8(devicePath));
    }
    Outcome outcome = runInstaller(context, "install", u"\"" + devicePath + u"\"");
    // The installer has read the whole package before anything else, so the copy goes now, as
    // the package file goes after an installation on the device.
    context.machine.execute([&] { DeleteFile(devicePath.c_str()); });
    return outcome;
}

Outcome uninstallCommand(CommandContext& context, CommandArguments arguments) {
    return runInstaller(context, "uninstall",
                        std::u16string(device::installer::kUninstallSwitch) + u" \"" +
                            platform::fromUtf8(arguments[0].text) + u"\"");
}

} // namespace handset
