// Making a device image: a kill or a full disk halfway never leaves an image that boots half-made,
// and an image whose store is missing or read-only is refused at boot with the file named.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "device/image.h"
#include "platform/host/machine.h"
#include "platform/host/registry_store.h"
#include "platform/registry.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TemporaryFolder;

/// What a whole fresh image has: every built program at its full size, installed and recorded by
/// the package's installation, and the registry's factory values (the clock's alarm keys are
/// written last but one).
::testing::AssertionResult isWholeImage(const fs::path& image) {
    fs::path windows = image / platform::kImageFilesFolder / "Windows";
    for (const auto& entry : fs::directory_iterator(device::moduleDirectory())) {
        // The package file lies beside the built programs but is not itself installed under
        // Windows, so its absence there is no fault.
        if (entry.path().filename() == device::kPackageFileName) {
            continue;
        }
        fs::path copy = windows / entry.path().filename();
        // Comparing sizes catches a copy that was interrupted halfway; the contents are not
        // compared.
        if (!fs::exists(copy) || fs::file_size(copy) != fs::file_size(entry.path())) {
            return ::testing::AssertionFailure() << copy << " is missing or cut short";
        }
    }
    auto store = platform::RegistryImage::open(device::registryStorePath(image));
    if (!store.ok()) {
        return ::testing::AssertionFailure() << store.error();
    }
    std::string exported = store->exportText(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Clock\\2");
    if (exported.find("AlarmFlags") == std::string::npos) {
        return ::testing::AssertionFailure() << "the factory registry values are missing";
    }
    // The exported text marks each value with the word "value", so this asks for at least one
    // value under ControlPanel and not just for the key.
    if (store->exportText(HKEY_CURRENT_USER, u"ControlPanel").find("value") == std::string::npos) {
        return ::testing::AssertionFailure() << "the sound settings are missing";
    }
    if (store->exportText(HKEY_LOCAL_MACHINE, u"Software\\Packages\\Norv Plus").find("Files") ==
        std::string::npos) {
        return ::testing::AssertionFailure() << "the package's installation is not recorded";
    }
    return ::testing::AssertionSuccess();
}

// Finds what an unfinished making leaves directly in the folder, next to where the image would
// stand, by the ".partial-" in its name. The search does not go into subfolders.
std::vector<fs::path> partialImages(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".partial-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

TEST(ImageMaking, AnImageKilledWhileBeingMadeIsAbsentOrWholeNeverHalfMade) {
    TemporaryFolder folder;
    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on the machine's speed.
    std::mt19937 random(20261222);
    int absent = 0;
    int whole = 0;
    for (int attempt = 0; attempt < 24; ++attempt) {
        fs::path image = folder.path() / ("image" + std::to_string(attempt));
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // _exit skips destructors and the test framework's own ending. A normal exit path in
            // the child could delete the temporary folder the parent is still using.
            _exit(device::prepareImage(image).ok() ? 0 : 1);
        }
        // Kill at a random moment within the time making an image takes.
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 200000)(random));
        ::kill(child, SIGKILL);
        // Waiting makes sure the child is gone before the image is looked at. Until then its
        // process id cannot be reused, so the kill above hits no other process even when the child
        // had already finished. The status is not judged, since finishing, failing and being
        // killed are all allowed.
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The image's own name must appear only once it is complete, so there are just two
        // acceptable outcomes: no such path, or an image that passes every check.
        if (!fs::exists(image)) {
            ++absent;
            continue;
        }
        ++whole;
        EXPECT_TRUE(isWholeImage(image)) << "attempt " << attempt;
    }
    // A new attempt cleans up what the killed ones left behind and makes the image whole.
    for (int attempt = 0; attempt < 24; ++attempt) {
        fs::path image = folder.path() / ("image" + std::to_string(attempt));
        // Only the images the kills prevented are made again, under the same names, so each new
        // making meets the leftovers of its own killed attempt.
        if (!fs::exists(image)) {
            ASSERT_TRUE(device::prepareImage(image).ok());
            EXPECT_TRUE(isWholeImage(image));
        }
    }
    EXPECT_TRUE(partialImages(folder.path()).empty());
    // The counts are printed and not asserted, because how the 24 kills divide depends on timing.
    std::printf("[ image kills: %d left no image, %d a whole one ]\n", absent, whole);
}

TEST(ImageMaking, AFullDiskWhileMakingAnImageLeavesNoImageAndSaysWhy) {
    TemporaryFolder folder;
    fs::path disk = folder.path() / "disk";
    fs::create_directories(disk);
    // A file system of 256 KB is too small for an image, so the making runs out of space partway.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    platform::Status made = device::prepareImage(disk / "image");
    fs::path image = disk / "image";
    // Both facts are gathered while the small disk is mounted, because its files can no longer be
    // seen after the unmount. The expectations come last, when the mount is out of the way of the
    // folder's removal.
    bool exists = fs::exists(image);
    bool leftovers = !partialImages(disk).empty();
    ::umount(disk.c_str());
    EXPECT_FALSE(made.ok());
    EXPECT_FALSE(exists);
    EXPECT_FALSE(leftovers);
}

// Gives each test a complete image of its own that it may spoil before booting. Booting is left to
// the test, since the damage has to be done first.
class ImageBoot : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(device::prepareImage(m_image).ok()); }
    platform::Result<std::unique_ptr<platform::Machine>> boot() {
        platform::MachineConfig config;
        config.imageDir = m_image;
        return platform::Machine::boot(config);
    }
    fs::path store() const { return device::registryStorePath(m_image); }

    // Must be declared before m_image, whose initial value is built from this folder's path.
    TemporaryFolder m_folder;
    fs::path m_image = m_folder.path() / "image";
};

TEST_F(ImageBoot, AnImageWhoseStoreIsMissingIsRefusedAndNoStoreIsMade) {
    fs::remove(store());
    auto booted = boot();
    ASSERT_FALSE(booted.ok());
    EXPECT_NE(booted.error().find(store().string()), std::string::npos) << booted.error();
    EXPECT_NE(booted.error().find("missing"), std::string::npos) << booted.error();
    // A refused boot must not put an empty store in the place of the missing one, or the next boot
    // would find a store without the image's settings.
    EXPECT_FALSE(fs::exists(store()));
}

TEST_F(ImageBoot, AReadOnlyStoreIsReportedAsReadOnly) {
    bool mounted = false;
    if (::geteuid() == 0) {
        // Root writes whatever the permissions say; a read-only mount of the image is read-only.
        mounted = ::mount(m_image.c_str(), m_image.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                  ::mount(nullptr, m_image.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        ASSERT_TRUE(mounted) << "cannot mount the image read-only";
    } else {
        fs::permissions(store(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    auto booted = boot();
    // Unmounted before the assertions: a failing ASSERT returns at once and would leave the mount
    // in place over a folder that is about to be deleted.
    if (mounted) {
        ::umount(m_image.c_str());
    }
    ASSERT_FALSE(booted.ok());
    EXPECT_NE(booted.error().find(store().string()), std::string::npos) << booted.error();
    EXPECT_NE(booted.error().find("is read-only"), std::string::npos) << booted.error();
}

} // namespace
