// Calls on entries by name: searches, attributes, delete, copy, move, folders and free space.
#include <string>
#include <vector>

#include "files_image.h"

namespace files_test {
namespace {

class FileEntryTest : public FileImageTest {
  protected:
    // names and data run in parallel: data[i] belongs to names[i]. When firstError is set both are
    // empty and endError stays 0.
    struct Search {
        std::vector<std::u16string> names;
        std::vector<WIN32_FIND_DATA> data;
        DWORD firstError = 0; // the error of FindFirstFile, 0 when it found something
        DWORD endError = 0;   // the error of the FindNextFile that ended the search
    };

    // Runs a whole search from first match to last and closes it, so a test can compare the
    // complete result at once.
    static Search search(const std::u16string& pattern) {
        Search result;
        WIN32_FIND_DATA data{};
        HANDLE handle = FindFirstFile(pattern.c_str(), &data);
        if (handle == INVALID_HANDLE_VALUE) {
            result.firstError = GetLastError();
            return result;
        }
        // FindFirstFile has already filled in the first match, so the body runs before the first
        // FindNextFile.
        do {
            result.names.emplace_back(data.cFileName);
            result.data.push_back(data);
        } while (FindNextFile(handle, &data));
        // Read before FindClose, which could change the last error.
        result.endError = GetLastError();
        EXPECT_TRUE(FindClose(handle));
        return result;
    }

    // The argument, normally the call under test, is evaluated before the body runs, so
    // GetLastError gives the error that this call left. A call that succeeds by mistake fails the
    // test here.
    static DWORD errorOf(BOOL result) {
        EXPECT_FALSE(result);
        return GetLastError();
    }
};

using Names = std::vector<std::u16string>;

class FindTest : public FileEntryTest {
  protected:
    void SetUp() override {
        FileEntryTest::SetUp();
        // Names differ in case, extension and dots so that patterns can tell them apart. This is
        // the one file here with several bytes, which lets a test check a size of 5.
        writeHost("Windows/Ring.wav", "12345");
        writeHost("Windows/alarm.WAV", "");
        writeHost("Windows/Beep.wav", "");
        writeHost("Windows/ring.mid", "");
        writeHost("Windows/my.ring.wav", "");
        writeHost("Windows/WLanMgr.exe", "");
        // The host accepts a colon in a name, but a device path cannot hold one, so searches must
        // skip this file.
        writeHost("Windows/bad:name.wav", "");
        makeHostDir("Windows/Sounds");
        std::ofstream(outside() / "secret.wav") << "secret";
        // A relative link target is resolved from the link's own folder: two steps up from Windows
        // leave the image and reach the outside folder beside it.
        fs::create_symlink("../../outside/secret.wav", image() / "Windows" / "outlink.wav");
        // Its target does not exist, so there is no file for a search to describe.
        fs::create_symlink("nowhere.wav", image() / "Windows" / "gone.wav");
        // A link whose target lies within the image; searches list it under the link's own name.
        fs::create_symlink("Beep.wav", image() / "Windows" / "Link.wav");
    }
};

TEST_F(FindTest, ListsMatchesSortedWithoutRegardToCase) {
    // Both the folder and the extension are spelled in another case than on the host. A plain byte
    // order would put Beep.wav before alarm.WAV, as capitals come first in ASCII, so the expected
    // order also shows that sorting ignores case.
    Search wav = search(u"\\windows\\*.WAV");
    // Left out: the link leading outside, the dangling link and the name the device cannot spell.
    EXPECT_EQ(wav.names, (Names{u"alarm.WAV", u"Beep.wav", u"Link.wav", u"my.ring.wav", u"Ring.wav"}));
    EXPECT_EQ(wav.endError, static_cast<DWORD>(ERROR_NO_MORE_FILES));
    // Index 4 is Ring.wav, the fifth name above, written with the five bytes 12345.
    EXPECT_EQ(wav.data[4].nFileSizeLow, 5u);
    EXPECT_EQ(wav.data[4].dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));

    // The pattern *.* also takes names without a dot, such as Sounds. ring.mid comes before
    // Ring.wav because the names first differ, case aside, at m and w.
    Search all = search(u"\\Windows\\*.*");
    EXPECT_EQ(all.names, (Names{u"alarm.WAV", u"Beep.wav", u"Link.wav", u"my.ring.wav", u"ring.mid",
                                u"Ring.wav", u"Sounds", u"WLanMgr.exe"}));
    // Index 6 is Sounds, the only folder in the list.
    EXPECT_EQ(all.data[6].dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

    // Each ? stands for one character here, so r and three more match ring, and my.ring.wav is out
    // because it starts with m.
    EXPECT_EQ(search(u"\\Windows\\r???.*").names, (Names{u"ring.mid", u"Ring.wav"}));
    // Forward slashes work as separators, and the .. is resolved first, so the search runs in
    // Windows and not in Sounds.
    EXPECT_EQ(search(u"/Windows/Sounds/../*.mid").names, (Names{u"ring.mid"}));
    // A pattern without wildcards looks up one entry and returns the host's spelling, not the
    // caller's.
    EXPECT_EQ(search(u"\\Windows\\wlanmgr.EXE").names, (Names{u"WLanMgr.exe"}));
    // A folder given with its own trailing backslash before the pattern.
    EXPECT_EQ(search(u"\\Windows\\Sounds\\\\*.*").firstError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The outside folder lies beside the image root, not in it, so the root lists Windows alone.
    EXPECT_EQ(search(u"\\*").names, (Names{u"Windows"}));
}

TEST_F(FindTest, FailsWithTheErrorThatSaysWhy) {
    struct Case {
        std::u16string pattern;
        DWORD error;
    };
    // An existing folder without a match gives ERROR_FILE_NOT_FOUND; a folder that is absent, is
    // really a file, or would lie above the root gives ERROR_PATH_NOT_FOUND. Wildcards are allowed
    // in the last part only, so \Win*\*.wav is an invalid name. The empty Sounds folder finds
    // nothing even with *.*, so no . or .. entries are reported.
    const std::vector<Case> cases = {
        {u"\\Windows\\*.wma", ERROR_FILE_NOT_FOUND},
        {u"\\Windows\\Sounds\\*.*", ERROR_FILE_NOT_FOUND},
        {u"\\Nope\\*.*", ERROR_PATH_NOT_FOUND},
        {u"\\Windows\\Ring.wav\\*", ERROR_PATH_NOT_FOUND},
        {u"\\Win*\\*.wav", ERROR_INVALID_NAME},
        {u"\\Windows\\a:*", ERROR_INVALID_NAME},
        {u"\\..\\*", ERROR_PATH_NOT_FOUND},
        {u"\\", ERROR_FILE_NOT_FOUND},
        {u"", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.pattern));
        EXPECT_EQ(search(c.pattern).firstError, c.error);
    }
    // A null result pointer is refused even though the pattern would match.
    EXPECT_EQ(FindFirstFile(u"\\Windows\\*", nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(FindTest, ASearchKeepsTheEntriesItStartedWith) {
    WIN32_FIND_DATA data{};
    HANDLE handle = FindFirstFile(u"\\Windows\\*.mid", &data);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // The new file matches the pattern and sorts after ring.mid, so a search that read the folder
    // again at each step would return it next.
    writeHost("Windows/zzz.mid", "");
    EXPECT_FALSE(FindNextFile(handle, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    // The FindNextFile that fails leaves the data of the last match in place.
    EXPECT_EQ(std::u16string(data.cFileName), u"ring.mid");
    EXPECT_TRUE(FindClose(handle));
}

TEST_F(FileEntryTest, AttributesFollowTheHostEntry) {
    writeHost("Windows/a.txt", "x");
    writeHost("Windows/ro.txt", "x");
    // Taking away every write bit on the host is what makes the device see the file as read-only.
    fs::permissions(image() / "Windows" / "ro.txt",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(GetFileAttributes(u"\\WINDOWS"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributes(u"\\"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributes(u"\\windows\\A.TXT"), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    // The attribute stands alone: FILE_ATTRIBUTE_NORMAL is not combined with it.
    EXPECT_EQ(GetFileAttributes(u"\\Windows\\ro.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // Here the folder exists and the file does not; two lines on, the folder itself is absent and
    // the error changes to ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetFileAttributes(u"\\Windows\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributes(u"\\None\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    EXPECT_TRUE(SetFileAttributes(u"\\Windows\\a.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributes(u"\\Windows\\a.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // A read-only file cannot be deleted, so the attribute has to be set back to normal before the
    // delete below succeeds.
    EXPECT_EQ(errorOf(DeleteFile(u"\\Windows\\a.txt")), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(SetFileAttributes(u"\\Windows\\a.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFile(u"\\Windows\\a.txt"));
    EXPECT_EQ(errorOf(SetFileAttributes(u"\\Windows\\a.txt", FILE_ATTRIBUTE_NORMAL)),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileEntryTest, DeleteRemovesFilesOnly) {
    writeHost("Windows/a.txt", "x");
    writeHost("Windows/target.txt", "kept");
    fs::create_symlink("target.txt", image() / "Windows" / "link.txt");
    EXPECT_TRUE(DeleteFile(u"\\windows\\A.txt"));
    EXPECT_FALSE(fs::exists(image() / "Windows" / "a.txt"));
    EXPECT_EQ(errorOf(DeleteFile(u"\\Windows\\a.txt")), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(errorOf(DeleteFile(u"\\Nope\\a.txt")), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A folder is refused here even when named exactly; RemoveDirectory is the call for folders.
    EXPECT_EQ(errorOf(DeleteFile(u"\\Windows")), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Wildcards are not expanded by a delete: the pattern is an invalid name and target.txt, which
    // it would match, stays.
    EXPECT_EQ(errorOf(DeleteFile(u"\\Windows\\*.txt")), static_cast<DWORD>(ERROR_INVALID_NAME));
    // A link goes, its target stays.
    EXPECT_TRUE(DeleteFile(u"\\Windows\\link.txt"));
    // symlink_status looks at the link itself. A plain exists follows it, so a link left dangling
    // after its target was deleted would look gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(image() / "Windows" / "link.txt")));
    EXPECT_EQ(readHost("Windows/target.txt"), "kept");
}

TEST_F(FileEntryTest, CopyHonoursFailIfExistsAndNeverDamagesItsSource) {
    writeHost("Windows/src.txt", "source");
    writeHost("Windows/old.txt", "old");
    makeHostDir("Windows/Folder");

    // TRUE asks to fail when the target exists. New.txt does not, so it is made with the spelling
    // given here.
    EXPECT_TRUE(CopyFile(u"\\windows\\SRC.txt", u"\\Windows\\New.txt", TRUE));
    EXPECT_EQ(readHost("Windows/New.txt"), "source");

    EXPECT_EQ(errorOf(CopyFile(u"\\Windows\\src.txt", u"\\Windows\\OLD.txt", TRUE)),
              static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(readHost("Windows/old.txt"), "old");
    // OLD.txt names the existing old.txt without regard to case, so the bytes go into that file
    // and its spelling stays. A second file OLD.txt beside it would mean that the target was
    // looked up by exact case.
    EXPECT_TRUE(CopyFile(u"\\Windows\\src.txt", u"\\Windows\\OLD.txt", FALSE));
    EXPECT_EQ(readHost("Windows/old.txt"), "source");
    EXPECT_FALSE(fs::exists(image() / "Windows" / "OLD.txt"));

    struct Case {
        const char16_t* from;
        const char16_t* to;
        DWORD error;
    };
    // Each case runs with FALSE, so none of these errors comes from the fail-if-exists flag.
    // Copying src.txt onto SRC.TXT is the risky one: emptying the target first would destroy the
    // source, which is read back after the loop.
    const std::vector<Case> cases = {
        {u"\\Windows\\src.txt", u"\\Windows\\SRC.TXT", ERROR_ACCESS_DENIED}, // onto itself
        {u"\\Windows\\none.txt", u"\\Windows\\x.txt", ERROR_FILE_NOT_FOUND},
        {u"\\Windows\\src.txt", u"\\Nope\\x.txt", ERROR_PATH_NOT_FOUND},
        {u"\\Windows\\Folder", u"\\Windows\\x.txt", ERROR_ACCESS_DENIED},
        {u"\\Windows\\src.txt", u"\\Windows\\Folder", ERROR_ACCESS_DENIED},
        {u"\\Windows\\src.txt", u"\\Windows\\x?.txt", ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.from) + " -> " + platform::toUtf8(c.to));
        EXPECT_EQ(errorOf(CopyFile(c.from, c.to, FALSE)), c.error);
    }
    EXPECT_EQ(readHost("Windows/src.txt"), "source");
    // Two refused copies named x.txt as target; neither may leave an empty file there.
    EXPECT_FALSE(fs::exists(image() / "Windows" / "x.txt"));

    // A target made read-only on the host refuses the copy even when overwriting is allowed.
    fs::permissions(image() / "Windows" / "old.txt",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(errorOf(CopyFile(u"\\Windows\\New.txt", u"\\Windows\\old.txt", FALSE)),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // Nothing is left behind by the copies, made or refused.
    std::vector<std::string> names;
    // The iterator gives entries in no fixed order, hence the sort. A temporary file left by a
    // copy would show up as an extra name; plain string order puts the capitals first.
    for (const auto& entry : fs::directory_iterator(image() / "Windows")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Folder", "New.txt", "old.txt", "src.txt"}));
}

TEST_F(FileEntryTest, MoveRefusesAnExistingTargetButMayChangeCase) {
    writeHost("Windows/a.txt", "a");
    writeHost("Windows/b.txt", "b");
    writeHost("Folder/Inner/c.txt", "c");

    // B.TXT is the existing b.txt in another case, so the move is refused and both files keep
    // their bytes.
    EXPECT_EQ(errorOf(MoveFile(u"\\Windows\\a.txt", u"\\windows\\B.TXT")),
              static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(readHost("Windows/a.txt"), "a");
    EXPECT_EQ(readHost("Windows/b.txt"), "b");

    // Source and target are the same entry here, so the existing-target check must not refuse it;
    // the rename only changes the spelling.
    EXPECT_TRUE(MoveFile(u"\\Windows\\a.txt", u"\\Windows\\A.TXT"));
    EXPECT_TRUE(fs::exists(image() / "Windows" / "A.TXT"));
    EXPECT_FALSE(fs::exists(image() / "Windows" / "a.txt"));

    // The file is now called A.TXT on the host, and the old spelling still finds it.
    EXPECT_TRUE(MoveFile(u"\\Windows\\a.txt", u"\\My File.txt"));
    EXPECT_EQ(readHost("My File.txt"), "a");
    EXPECT_FALSE(fs::exists(image() / "Windows" / "A.TXT"));

    // A folder moves with all it holds: Inner/c.txt is found below the new name.
    EXPECT_TRUE(MoveFile(u"\\folder", u"\\Windows\\Moved"));
    EXPECT_EQ(readHost("Windows/Moved/Inner/c.txt"), "c");

    // The target lies inside the folder being moved, which would cut the folder off from the tree,
    // so the move is refused.
    EXPECT_EQ(errorOf(MoveFile(u"\\Windows\\Moved", u"\\Windows\\Moved\\Inner\\Deeper")),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(errorOf(MoveFile(u"\\Windows\\none", u"\\x")), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(errorOf(MoveFile(u"\\Windows\\b.txt", u"\\Nope\\b.txt")),
              static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(errorOf(MoveFile(u"\\", u"\\x")), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(readHost("Windows/b.txt"), "b");
}

TEST_F(FileEntryTest, FoldersAreCreatedAndRemovedOnlyWhenEmpty) {
    EXPECT_TRUE(CreateDirectory(u"\\My Documents", nullptr));
    EXPECT_TRUE(fs::is_directory(image() / "My Documents"));
    // Differs from the folder just made only in case, so it counts as the same folder.
    EXPECT_EQ(errorOf(CreateDirectory(u"\\my documents", nullptr)), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(errorOf(CreateDirectory(u"\\", nullptr)), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // CreateDirectory makes one level only: with Nope absent, Sub has no parent to go in.
    EXPECT_EQ(errorOf(CreateDirectory(u"\\Nope\\Sub", nullptr)), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(errorOf(CreateDirectory(u"\\Bad>Name", nullptr)), static_cast<DWORD>(ERROR_INVALID_NAME));

    writeHost("My Documents/notes.txt", "n");
    EXPECT_EQ(errorOf(RemoveDirectory(u"\\MY DOCUMENTS")), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_EQ(errorOf(RemoveDirectory(u"\\My Documents\\notes.txt")), static_cast<DWORD>(ERROR_DIRECTORY));
    // Here the parent is the root, which exists, so the error is ERROR_FILE_NOT_FOUND and not
    // ERROR_PATH_NOT_FOUND as for \Nope\Sub above.
    EXPECT_EQ(errorOf(RemoveDirectory(u"\\Nope")), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(errorOf(RemoveDirectory(u"\\")), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Once its only file is gone the folder is empty, and the same removal that failed above
    // succeeds.
    EXPECT_TRUE(DeleteFile(u"\\My Documents\\notes.txt"));
    EXPECT_TRUE(RemoveDirectory(u"\\my documents"));
    EXPECT_FALSE(fs::exists(image() / "My Documents"));
}

TEST_F(FileEntryTest, FreeSpaceReportsTheModelledStore) {
    makeHostDir("Windows");
    writeHost("Windows/a.txt", "x");
    // Returns the three figures in the order available, total, free, the order of the call's out
    // parameters.
    auto figures = [](LPCWSTR folder) {
        ULARGE_INTEGER available{}, total{}, free{};
        EXPECT_TRUE(GetDiskFreeSpaceEx(folder, &available, &total, &free));
        return std::vector<ULONGLONG>{available.QuadPart, total.QuadPart, free.QuadPart};
    };
    // 16 MiB free out of 32 MiB. A null folder and a folder below the root report the same store
    // as the root.
    const std::vector<ULONGLONG> defaults = {16777216, 33554432, 16777216};
    EXPECT_EQ(figures(u"\\"), defaults);
    EXPECT_EQ(figures(nullptr), defaults);
    EXPECT_EQ(figures(u"\\windows"), defaults);

    // The arguments are total, then free. 6000000000 is above 4294967295, the largest 32-bit
    // number, so the figure comes back whole only if both halves are filled in.
    fileSystem().setStorage(6000000000, 1000);
    EXPECT_EQ(figures(u"\\"), (std::vector<ULONGLONG>{1000, 6000000000, 1000}));
    // Files written through the device do not move the modelled figures.
    HANDLE file = open(u"\\big.bin", GENERIC_WRITE, CREATE_NEW);
    // 4096 bytes are more than the 1000 reported as free, yet the write succeeds: the figures are
    // only reported and do not limit it.
    std::string block(4096, 'x');
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr));
    CloseHandle(file);
    EXPECT_EQ(figures(u"\\"), (std::vector<ULONGLONG>{1000, 6000000000, 1000}));

    // Free space above the total is cut down to it: 500 becomes 100.
    fileSystem().setStorage(100, 500);
    EXPECT_EQ(figures(u"\\"), (std::vector<ULONGLONG>{100, 100, 100}));

    ULARGE_INTEGER total{};
    // Out parameters that the caller does not need may be null.
    EXPECT_TRUE(GetDiskFreeSpaceEx(u"\\", nullptr, &total, nullptr));
    EXPECT_EQ(total.QuadPart, 100u);
    EXPECT_EQ(errorOf(GetDiskFreeSpaceEx(u"\\Nope", nullptr, &total, nullptr)),
              static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A path to a file exists but is no folder, which has an error of its own.
    EXPECT_EQ(errorOf(GetDiskFreeSpaceEx(u"\\Windows\\a.txt", nullptr, &total, nullptr)),
              static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST_F(FileEntryTest, WithoutAFileSystemEveryCallFailsCleanly) {
    // With no current file system, calls have to report failure through their usual return values
    // instead of using a null pointer.
    platform::files::setCurrentFileSystem(nullptr);
    WIN32_FIND_DATA data{};
    EXPECT_EQ(open(u"\\a.txt", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFile(u"\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileAttributes(u"\\"), INVALID_FILE_ATTRIBUTES);
    ULARGE_INTEGER total{};
    EXPECT_FALSE(GetDiskFreeSpaceEx(nullptr, nullptr, &total, nullptr));
    // CREATE_ALWAYS would have made this file, so its absence shows that the refused open did not
    // reach the host.
    EXPECT_FALSE(fs::exists(image() / "a.txt"));
}

} // namespace
} // namespace files_test
