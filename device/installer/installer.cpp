/*
 * Carries out one installation or removal and turns its outcome into an exit code and an event
 * line. installerMain holds the mutex while runCommandLine chooses between installPackage and
 * uninstallPackage, which take no lock themselves, so code calling them directly must make sure no
 * other installer is running. In an installation a failure after staging removes the staging
 * folder, but once commitInstall succeeds nothing is rolled back. The set-up library stays loaded
 * across the change because its exit hook runs last.
 */
#include "device/installer/installer.h"

#include "device/installer/install_record.h"
#include "device/installer/package.h"
#include "device/programs/device_file.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"

namespace device::installer {

namespace {

using InstallInitEntry = int (*)(HWND, BOOL, BOOL, LPCWSTR);
using InstallExitEntry = int (*)(HWND, LPCWSTR, WORD, WORD, WORD, WORD, WORD);
using UninstallInitEntry = int (*)(HWND, LPCWSTR);
using UninstallExitEntry = int (*)(HWND);

// Passed to the set-up hooks only. Where the files land is decided by the paths in the
// description, not by this constant.
constexpr const char16_t* kInstallFolder = u"\\Windows";

std::string shown(const std::u16string& text) {
    return platform::quoted(platform::toUtf8(text));
}

/// A loaded set-up library, released with its owner.
class SetupLibrary {
  public:
    explicit SetupLibrary(const std::u16string& path) : m_module(LoadLibrary(path.c_str())) {}
    // Copying is deleted because a second owner of the same module would free it twice.
    SetupLibrary(const SetupLibrary&) = delete;
    SetupLibrary& operator=(const SetupLibrary&) = delete;
    ~SetupLibrary() {
        if (m_module) {
            FreeLibrary(m_module);
        }
    }
    bool loaded() const { return m_module != nullptr; }
    /// An entry point; null when the library does not export it.
    template <typename Entry> Entry entry(const char16_t* name) const {
        // The cast is unchecked, so Entry has to match the exported function's real signature. The
        // pointer is good only while this object keeps the library loaded.
        return reinterpret_cast<Entry>(GetProcAddress(m_module, name));
    }

  private:
    HMODULE m_module;
};

// Returns the exit code so that a caller can log the reason and leave in one statement.
int refuse(const std::u16string& packagePath, const std::string& why) {
    platform::logDeviceEvent("install " + shown(packagePath) + " refused: " + why);
    return kInstallFailed;
}

} // namespace

int installPackage(const std::u16string& packagePath, SetupHooks hooks) {
    auto package = openPackage(packagePath);
    if (!package) {
        return refuse(packagePath, package.error());
    }
    const PackageDescription& description = package->description;
    const std::u16string& name = description.name;
    if (!stagePackage(*package)) {
        return refuse(packagePath, "cannot stage its files in " + platform::toUtf8(stagingFolder(name)));
    }
    // Stays empty for SetupHooks::Skip; the library is then never loaded and neither hook below
    // runs.
    std::optional<SetupLibrary> setup;
    if (hooks == SetupHooks::Call) {
        // The library runs from staging because nothing is in place yet: for a package "Demo" with
        // the entry "setup.dll" this is \Temp\Packages\Demo\setup.dll. parseDescription has
        // already matched the entry to one of the package's files.
        setup.emplace(stagingFolder(name) + u"\\" + platform::fromUtf8(description.setupEntry));
        if (!setup->loaded()) {
            removeStaging(name);
            return refuse(packagePath, "its set-up library " + description.setupEntry + " does not load");
        }
        // A library without Install_Init counts as consenting. isInstalled has to be asked before
        // commitInstall writes the record, so that it tells the hook whether the package was there
        // beforehand.
        if (auto init = setup->entry<InstallInitEntry>(u"Install_Init");
            init && init(nullptr, TRUE, isInstalled(name), kInstallFolder) != 0) {
            removeStaging(name);
            platform::logDeviceEvent("install " + shown(name) + " declined");
            return kInstallDeclined;
        }
    }
    if (!commitInstall(description)) {
        removeStaging(name);
        return refuse(packagePath, "cannot record the installation");
    }
    // Committed: what is left is finished now, or at the next boot if the handset stops first.
    if (!finishInstall(name)) {
        platform::logDeviceEvent("install " + shown(name) + " is finished at the next boot");
        return kInstallFailed;
    }
    if (setup) {
        // The hook's result is ignored, since the installation is already complete and can no
        // longer be declined.
        if (auto exit = setup->entry<InstallExitEntry>(u"Install_Exit")) {
            exit(nullptr, kInstallFolder, 0, 0, 0, 0, 0);
        }
    }
    platform::logDeviceEvent("installed " + shown(name));
    return kInstallDone;
}

int uninstallPackage(const std::u16string& packageName) {
    // An empty path doubles as the test for a package that is not installed.
    std::u16string setupPath = setupLibraryOf(packageName);
    if (setupPath.empty()) {
        platform::logDeviceEvent("uninstall " + shown(packageName) + " failed: not installed");
        return kInstallFailed;
    }
    // Loaded before the removal starts, because finishRemoval deletes the package's files and this
    // library is one of them. If it does not load, the removal goes on without hooks.
    SetupLibrary setup(setupPath);
    if (auto init = setup.entry<UninstallInitEntry>(u"Uninstall_Init");
        setup.loaded() && init && init(nullptr, kInstallFolder) != 0) {
        platform::logDeviceEvent("uninstall " + shown(packageName) + " declined");
        return kInstallDeclined;
    }
    // The order matters: finishRemoval is reached only when the removal has been committed.
    if (!commitRemoval(packageName) || !finishRemoval(packageName)) {
        platform::logDeviceEvent("uninstall " + shown(packageName) + " failed: cannot update its record");
        return kInstallFailed;
    }
    if (auto exit = setup.entry<UninstallExitEntry>(u"Uninstall_Exit"); setup.loaded() && exit) {
        exit(nullptr);
    }
    platform::logDeviceEvent("uninstalled " + shown(packageName));
    return kInstallDone;
}

namespace {

/// A package path installs it; "/uninstall NAME" removes the package.
int runCommandLine(std::u16string_view line) {
    std::u16string_view uninstall(kUninstallSwitch);
    // Leading spaces are dropped first, or "  /uninstall Demo" would be taken for a package path.
    while (!line.empty() && line.front() == u' ') {
        line.remove_prefix(1);
    }
    if (line.starts_with(uninstall)) {
        return uninstallPackage(programs::commandLinePath(line.substr(uninstall.size())));
    }
    std::u16string path = programs::commandLinePath(line);
    if (path.empty()) {
        return refuse(path, "no package named");
    }
    return installPackage(path, SetupHooks::Call);
}

constexpr const char16_t* kInstallerMutex = u"PackageInstaller";

} // namespace

int installerMain(HINSTANCE, LPCWSTR commandLine) {
    // A null command line becomes an empty one, which runCommandLine refuses as naming no package.
    std::u16string_view line = commandLine ? platform::view(commandLine) : std::u16string_view();
    // One installer at a time: two would share a package's staging folder and its record.
    HANDLE running = CreateMutex(nullptr, FALSE, kInstallerMutex);
    // GetLastError must be read straight after CreateMutex, before another call can overwrite it.
    // An existing mutex still yields a handle, which has to be closed here. The mutex is never
    // owned or waited for: its existence is the lock.
    if (running == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (running != nullptr) {
            CloseHandle(running);
        }
        platform::logDeviceEvent("installer refused " + shown(std::u16string(line)) +
                                 ": another installation is under way");
        return kInstallFailed;
    }
    int outcome = runCommandLine(line);
    // Held until the work is over; closing the last handle destroys the mutex and lets the next
    // installer start.
    CloseHandle(running);
    return outcome;
}

} // namespace device::installer
