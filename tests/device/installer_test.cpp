// The handset's installer: a package is checked whole before anything changes, so a damaged,
// truncated or foreign file, or one whose files would land outside \Windows, is refused with the
// image left exactly as it was; an installation and a removal go wholly or not at all, and one cut
// short after its commit is finished by the next boot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "device/cabinet_maker.h"
#include "device/image.h"
#include "device/installer/cabinet.h"
#include "device/installer/install_record.h"
#include "device/installer/installer.h"
#include "device/installer/package.h"
#include "device/programs/device_file.h"
#include "platform/host/machine.h"
#include "platform/host/registry_store.h"
#include "platform/host/utf.h"
#include "support/booted_machine.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using device::installer::CabinetEntry;
using Bytes = std::vector<std::uint8_t>;

// Must equal the name statement in the package's description, since the installer records and
// finds the package by that name.
constexpr const char16_t* kPackageName = u"Norv Plus";

// A package file that cannot be opened gives an empty vector here; builtEntries then throws when
// it tries to read it as a cabinet.
Bytes builtPackage() {
    std::ifstream in(device::packageFile(), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<CabinetEntry> builtEntries() {
    auto entries = device::installer::readCabinet(builtPackage());
    if (!entries) {
        // Thrown because the ASSERT macros cannot be used in a function that returns a value; the
        // framework reports the exception as a failure of the test.
        throw std::runtime_error(entries.error());
    }
    return std::move(*entries);
}

Bytes textBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

/// The built package with its description's text replaced.
Bytes withDescription(std::string_view description) {
    // The other entries keep their bytes and order and the archive is written anew, so it is a
    // sound cabinet and only the description can be the cause of a refusal.
    std::vector<CabinetEntry> entries = builtEntries();
    for (CabinetEntry& entry : entries) {
        if (entry.name == device::installer::kDescriptionEntry) {
            entry.bytes = textBytes(description);
        }
    }
    return testing_support::makeCabinet(entries);
}

const std::string kGoodDescription = "name\tNorv Plus\nsetup\tnorvsetup.dll\n"
                                     "file\tnorvplus.exe\t\\Windows\\norvplus.exe\n"
                                     "file\tpalktoday.dll\t\\Windows\\palktoday.dll\n"
                                     "file\tnorvsetup.dll\t\\Windows\\norvsetup.dll\n";

/// A machine on a fresh image made without the package.
class Installer : public ::testing::Test {
  protected:
    // Starting without the package lets a test compare the state before an installation with the
    // state after it.
    void SetUp() override { boot(device::ImageOptions{.package = false}); }

    /// Boots the image in the folder, made fresh with the options when the folder is new.
    void boot(const device::ImageOptions& options, const char* folder = "image") {
        // The running machine is destroyed before its image is prepared and booted again, so two
        // machines never have the same image open.
        m_machine.reset();
        m_image = m_folder.path() / folder;
        ASSERT_TRUE(device::prepareImage(image(), options).ok());
        platform::MachineConfig config;
        config.imageDir = image();
        auto booted = platform::Machine::boot(config);
        ASSERT_TRUE(booted.ok()) << booted.error();
        m_machine = std::move(*booted);
        device::registerBuiltins(*m_machine);
    }
    // The default options include the package, but they have no effect here: the folder already
    // exists, so its image is kept as the test left it.
    void reboot() { boot({}); }
    const fs::path& image() const { return m_image; }

    /// Copies the bytes onto the device and installs them without the set-up library.
    int install(const Bytes& package) {
        // An ASSERT inside the lambda leaves only the lambda. When the package cannot be written
        // to the device, the outcome therefore stays -1.
        int outcome = -1;
        m_machine->execute([&] {
            ASSERT_TRUE(device::programs::writeDeviceFile(u"\\My Documents\\p.cab", package));
            outcome = device::installer::installPackage(u"\\My Documents\\p.cab",
                                                        device::installer::SetupHooks::Skip);
        });
        return outcome;
    }

    /// Runs the installer program with a command line until it ends; its exit code.
    DWORD runInstaller(const std::u16string& commandLine) {
        auto pid = m_machine->launch(device::installer::kInstallerProgram, commandLine);
        EXPECT_TRUE(pid.ok());
        // The machine's clock moves only through runFor, so the program is driven in steps of 100
        // until it has an exit code. After 200 steps, 20000 in all, the wait ends and a program
        // still running gives 0xFFFF.
        for (int step = 0; step < 200 && !testing_support::exitCodeOf(*m_machine, *pid); ++step) {
            m_machine->runFor(100);
        }
        return testing_support::exitCodeOf(*m_machine, *pid).value_or(0xFFFF);
    }

    /// Everything an installation could touch: the whole registry and every file with its size.
    std::string state() {
        std::string text;
        m_machine->execute([&] {
            text = platform::exportRegistryText(HKEY_LOCAL_MACHINE, u"") +
                   platform::exportRegistryText(HKEY_CURRENT_USER, u"");
        });
        fs::path files = image() / platform::kImageFilesFolder;
        std::vector<std::string> listing;
        // Files are listed with their sizes and folders by name alone, so a change of content that
        // keeps the size does not show.
        for (const auto& entry : fs::recursive_directory_iterator(files)) {
            listing.push_back(fs::relative(entry.path(), files).string() +
                              (entry.is_regular_file() ? " " + std::to_string(entry.file_size()) : ""));
        }
        // The iteration order is not specified; without sorting, two listings of the same files
        // could differ.
        std::sort(listing.begin(), listing.end());
        for (const std::string& line : listing) {
            // My Documents is left out because install() puts the package there itself, which
            // would make every comparison fail.
            if (line.rfind("My Documents", 0) != 0) {
                text += line + "\n";
            }
        }
        return text;
    }

    // Takes the newest entry of the event log, so it must be read before anything else logs. With
    // an empty log, at(0) throws.
    std::string lastEvent() { return m_machine->events().lastEntries(1).at(0).text; }

    bool installedFile(const char* name) { return fs::exists(image() / "files" / "Windows" / name); }

    // Declared before m_machine, so it is destroyed after it: the machine shuts down while its
    // image still exists.
    testing_support::TemporaryFolder m_folder;
    fs::path m_image;
    std::unique_ptr<platform::Machine> m_machine;
};

TEST_F(Installer, APackageThatFailsAnyCheckIsRefusedWithNothingChanged) {
    Bytes good = builtPackage();
    Bytes flipped = good;
    // Inverting all the bits of one byte changes it for certain while the length stays the same,
    // so this package cannot be refused for its size.
    flipped[flipped.size() - 40] ^= 0xFF;
    std::vector<CabinetEntry> withClimbingEntry = builtEntries();
    withClimbingEntry.push_back({"..\\evil.dll", textBytes("evil")});
    std::vector<CabinetEntry> withoutDescription = builtEntries();
    std::erase_if(withoutDescription, [](const CabinetEntry& entry) {
        return entry.name == device::installer::kDescriptionEntry;
    });
    // The field why is a piece of the expected event text. Checking it shows that the intended
    // check refused the package and not an earlier one.
    struct Case {
        const char* what;
        Bytes package;
        const char* why;
    };
    // The cases run from the archive to its entries, then to the description's statements. Most
    // description cases add one bad line to the good text, so everything before that line is
    // acceptable; the last one leaves out the setup line instead.
    const Case cases[] = {
        {"cut to half", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)), "damaged"},
        {"cut by one byte", Bytes(good.begin(), good.end() - 1), "damaged"},
        {"a data byte damaged", flipped, "damaged"},
        {"a foreign file", textBytes("GIF89a not a cabinet at all"), "not a cabinet"},
        {"empty", Bytes{}, "not a cabinet"},
        {"an entry that climbs out", testing_support::makeCabinet(withClimbingEntry),
         "not a plain file name"},
        {"no description", testing_support::makeCabinet(withoutDescription), "holds no package.txt"},
        {"a path with ..",
         withDescription(kGoodDescription + "file\tnorvplus.exe\t\\Windows\\..\\evil.exe\n"),
         "outside \\Windows"},
        {"a path with a drive", withDescription(kGoodDescription + "file\tnorvplus.exe\tC:\\evil.exe\n"),
         "outside \\Windows"},
        {"a path in another folder",
         withDescription(kGoodDescription + "file\tnorvplus.exe\t\\My Documents\\evil.exe\n"),
         "outside \\Windows"},
        {"the install folder itself", withDescription(kGoodDescription + "file\tnorvplus.exe\t\\Windows\\\n"),
         "outside \\Windows"},
        {"a file the cabinet lacks",
         withDescription(kGoodDescription + "file\tmissing.dll\t\\Windows\\m.dll\n"), "lacks missing.dll"},
        {"an unknown statement", withDescription(kGoodDescription + "run\tnorvplus.exe\n"), "line 6"},
        {"a value of another root", withDescription(kGoodDescription + "reg\tHKCR\\.x\tname\tsz\tdata\n"),
         "registry value"},
        {"no set-up library", withDescription("name\tNorv Plus\nfile\tnorvplus.exe\t\\Windows\\n.exe\n"),
         "set-up library"},
    };
    // Taken once for all cases: each must leave the state equal to it, so a trace left by one case
    // also fails the ones after it.
    const std::string before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(install(c.package), device::installer::kInstallFailed);
        EXPECT_NE(lastEvent().find("refused"), std::string::npos) << lastEvent();
        EXPECT_NE(lastEvent().find(c.why), std::string::npos) << lastEvent();
        EXPECT_EQ(state(), before);
    }
}

TEST_F(Installer, InstallingAndRemovingThePackageLeavesTheImageAsItWas) {
    const std::string before = state();
    ASSERT_EQ(install(builtPackage()), device::installer::kInstallDone);
    EXPECT_EQ(lastEvent(), "installed \"Norv Plus\"");
    // Compares contents, which state() cannot do. The description entry is passed over because it
    // is read by the installer and not copied to the device. A file that is missing leaves the
    // optional empty, which equals no bytes and so fails.
    for (const CabinetEntry& entry : builtEntries()) {
        if (entry.name != device::installer::kDescriptionEntry) {
            std::optional<Bytes> installed;
            m_machine->execute([&] {
                installed = device::programs::readDeviceFile(u"\\Windows\\" + platform::fromUtf8(entry.name));
            });
            EXPECT_EQ(installed, entry.bytes) << entry.name;
        }
    }
    // Shows that state() does see an installation; otherwise the equality after the removal would
    // prove little.
    EXPECT_NE(state().find("Norv Plus"), std::string::npos);
    // Removal goes through the set-up library, whose waits need the device's clock. Clearing the
    // shortcut list, the library opens the resident program's key, making it when it is missing:
    // that key is the library's, not the installer's.
    EXPECT_EQ(runInstaller(u"/uninstall \"Norv Plus\""), 0u);
    std::string after = state();
    for (std::string made : {"key HKCU\\Software\\Norv\n", "key HKCU\\Software\\Norv\\NorvPlus\n"}) {
        // Only these exact key lines are taken out, and only when present. A value left under
        // either key would still make the comparison fail.
        if (std::size_t at = after.find(made); at != std::string::npos) {
            after.erase(at, made.size());
        }
    }
    EXPECT_EQ(after, before);
    // A second removal finds no record of the package, so it must fail with its own message and
    // not pass as done.
    EXPECT_EQ(runInstaller(u"/uninstall \"Norv Plus\""), 1u);
    EXPECT_TRUE(m_machine->events().find(0, "uninstall \"Norv Plus\" failed: not installed").has_value());
}

TEST_F(Installer, ASecondInstallerWhileOneRunsIsRefusedAndTheFirstGoesOn) {
    m_machine->execute(
        [] { ASSERT_TRUE(device::programs::writeDeviceFile(u"\\My Documents\\p.cab", builtPackage())); });
    auto first = m_machine->launch(device::installer::kInstallerProgram, u"\"\\My Documents\\p.cab\"");
    ASSERT_TRUE(first.ok());
    // Brings the first installer to its licence, where it waits for an answer. It is thus still
    // running when the second one starts.
    m_machine->runFor(500);
    ASSERT_NE(m_machine->findWindow(u"Dialog", u"EULA"), nullptr);
    EXPECT_EQ(runInstaller(u"/uninstall \"Norv Plus\""), 1u);
    EXPECT_TRUE(m_machine->events().find(0, "another installation is under way").has_value());
    ASSERT_TRUE(m_machine->clickButton(u"Decline").ok());
    m_machine->runFor(500);
    // Exit code 2 is the answer to Decline, which shows that the refused second installer neither
    // ended nor disturbed the first.
    EXPECT_EQ(testing_support::exitCodeOf(*m_machine, *first), 2u);
    // The first one gone, the next installation may run: its licence opens.
    ASSERT_TRUE(m_machine->launch(device::installer::kInstallerProgram, u"\"\\My Documents\\p.cab\"").ok());
    m_machine->runFor(500);
    EXPECT_NE(m_machine->findWindow(u"Dialog", u"EULA"), nullptr);
}

TEST_F(Installer, AFreshImageHasThePackageAsItsInstallationLeavesIt) {
    // A folder of its own is needed, because the package option counts only when an image is made
    // and the one from SetUp already exists without it.
    boot({}, "fresh");
    std::string exported;
    m_machine->execute([&] {
        exported = platform::exportRegistryText(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Today\\Items");
    });
    EXPECT_NE(exported.find("value \"Enabled\" dword 0x00000001"), std::string::npos) << exported;
    EXPECT_NE(exported.find("palktoday.dll"), std::string::npos) << exported;
    EXPECT_TRUE(installedFile("norvplus.exe"));
    // The making of the image installs from a copy of the package in Temp, and that copy must not
    // stay behind.
    EXPECT_FALSE(fs::exists(image() / "files" / "Temp" / device::kPackageFileName));
    m_machine->execute(
        [] { EXPECT_EQ(device::installer::installedPackages(), std::vector<std::u16string>{kPackageName}); });
}

TEST_F(Installer, ACommittedInstallationCutShortIsFinishedAtTheNextBoot) {
    auto package = device::installer::readPackage(builtPackage());
    ASSERT_TRUE(package.ok());
    m_machine->execute([&] {
        // Staging and committing are called directly, without the step that puts the files in
        // place. This leaves the image as a power loss just after the commit would.
        ASSERT_TRUE(device::installer::stagePackage(*package));
        ASSERT_TRUE(device::installer::commitInstall(package->description));
    });
    // Confirms the starting point: the commit alone has not put the program into Windows, so its
    // presence later is the work of the next boot.
    EXPECT_FALSE(installedFile("norvplus.exe"));
    reboot();
    // The unfinished work is completed while the shell starts, so booting the machine is not
    // enough for the checks below.
    ASSERT_TRUE(device::startShell(*m_machine).ok());
    EXPECT_TRUE(m_machine->events().find(0, "installer: finished \"Norv Plus\" at boot").has_value());
    EXPECT_TRUE(installedFile("norvplus.exe"));
    EXPECT_TRUE(installedFile("palktoday.dll"));
    EXPECT_FALSE(fs::exists(image() / "files" / "Temp" / "Packages"));
    m_machine->execute([] { EXPECT_TRUE(device::installer::isInstalled(kPackageName)); });
}

TEST_F(Installer, AStagedInstallationThatNeverCommittedIsRemovedAtTheNextBoot) {
    auto package = device::installer::readPackage(builtPackage());
    ASSERT_TRUE(package.ok());
    // Without a commit the package does not count as installed, so the next start must drop the
    // staged files and not carry on with them.
    m_machine->execute([&] { ASSERT_TRUE(device::installer::stagePackage(*package)); });
    reboot();
    const std::string before = state();
    ASSERT_TRUE(device::startShell(*m_machine).ok());
    EXPECT_FALSE(fs::exists(image() / "files" / "Temp" / "Packages"));
    EXPECT_FALSE(installedFile("norvplus.exe"));
    m_machine->execute([] { EXPECT_FALSE(device::installer::isInstalled(kPackageName)); });
}

TEST_F(Installer, ACommittedRemovalCutShortIsFinishedAtTheNextBoot) {
    ASSERT_EQ(install(builtPackage()), device::installer::kInstallDone);
    m_machine->execute([] { ASSERT_TRUE(device::installer::commitRemoval(kPackageName)); });
    // The commit is the point of no return: the package no longer counts as installed from here
    // on, even before the restart clears up what it left.
    m_machine->execute([] { EXPECT_FALSE(device::installer::isInstalled(kPackageName)); });
    reboot();
    ASSERT_TRUE(device::startShell(*m_machine).ok());
    EXPECT_FALSE(installedFile("norvplus.exe"));
    std::string exported;
    // The whole Software branch is searched, so a record, a key or a value that still names the
    // package fails the test wherever it lies.
    m_machine->execute([&] { exported = platform::exportRegistryText(HKEY_LOCAL_MACHINE, u"Software"); });
    EXPECT_EQ(exported.find("Norv Plus"), std::string::npos) << exported;
}

} // namespace
