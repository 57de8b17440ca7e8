// A full store: every file call that would write fails with ERROR_DISK_FULL and changes nothing,
// reading goes on, and once there is room again the same calls work.
#include <functional>
#include <string>
#include <vector>

#include "files_image.h"

namespace files_test {
namespace {

// Each test starts with two known files in Windows and a store that has room; the tests switch
// fullness on themselves.
class StorageFullTest : public FileImageTest {
  protected:
    void SetUp() override {
        FileImageTest::SetUp();
        resetFiles();
    }

    void resetFiles() {
        // The whole folder goes, not just the two files, so that copies, moved files and new
        // folders left by an earlier call disappear too.
        fs::remove_all(image() / "Windows");
        makeHostDir("Windows");
        writeHost("Windows/kept.txt", "earlier data");
        writeHost("Windows/other.txt", "other data");
    }

    /// Every file below the image with its content, so a refused call can be seen to change nothing.
    std::string everything() const {
        std::string listing;
        for (const auto& entry : fs::recursive_directory_iterator(image())) {
            listing += entry.path().lexically_relative(image()).string();
            // Folders are listed by name alone, so even a new empty folder changes the listing.
            if (entry.is_regular_file()) {
                listing += "=" + readHost(entry.path().lexically_relative(image()));
            }
            listing += '\n';
        }
        return listing;
    }
};

struct WriteCase {
    const char* what;
    std::function<bool()> call; // true when the call succeeded
};

// On failure nothing else is called before returning, so the caller still finds CreateFile's own
// error in GetLastError. On success the handle is closed, so that it cannot get in the way of the
// next case.
bool opens(const char16_t* path, DWORD access, DWORD disposition) {
    HANDLE file =
        CreateFile(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

// The list is built once and shared by the tests. That works because the calls capture nothing and
// hold only device paths, which go to whichever file system is current when they run. Creating a
// name counts as writing even with access 0, as the OPEN_ALWAYS case shows.
const std::vector<WriteCase>& writeCases() {
    static const std::vector<WriteCase> cases = {
        {"a new file", [] { return opens(u"\\Windows\\new.txt", GENERIC_WRITE, CREATE_NEW); }},
        {"an existing file replaced",
         [] { return opens(u"\\Windows\\kept.txt", GENERIC_WRITE, CREATE_ALWAYS); }},
        {"an existing file truncated",
         [] { return opens(u"\\Windows\\kept.txt", GENERIC_WRITE, TRUNCATE_EXISTING); }},
        {"an existing file opened for writing",
         [] { return opens(u"\\Windows\\kept.txt", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING); }},
        {"a missing file created by a reader", [] { return opens(u"\\Windows\\new.txt", 0, OPEN_ALWAYS); }},
        {"a copy onto a new name",
         [] { return CopyFile(u"\\Windows\\kept.txt", u"\\Windows\\copy.txt", TRUE); }},
        {"a copy over a file",
         [] { return CopyFile(u"\\Windows\\kept.txt", u"\\Windows\\other.txt", FALSE); }},
        {"a move", [] { return MoveFile(u"\\Windows\\kept.txt", u"\\Windows\\moved.txt"); }},
        {"a change of case", [] { return MoveFile(u"\\Windows\\kept.txt", u"\\Windows\\KEPT.txt"); }},
        {"a new folder", [] { return CreateDirectory(u"\\Windows\\New", nullptr); }},
    };
    return cases;
}

TEST_F(StorageFullTest, WritingCallsFailWithDiskFullAndChangeNothing) {
    // A writer opened before the store filled up may no longer write either.
    HANDLE writer = open(u"\\Windows\\other.txt", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    // Taken after the writer is opened, so that only what happens while the store is full can make
    // a difference.
    const std::string before = everything();
    fileSystem().setFull(true);
    for (const WriteCase& c : writeCases()) {
        SCOPED_TRACE(c.what);
        // Clears the code left by the case before, which would otherwise satisfy the check below
        // even if this call set none.
        SetLastError(0);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    }
    // Starts at a value other than 0, so the check below proves that the failed call set the count
    // itself.
    DWORD written = 99;
    EXPECT_FALSE(WriteFile(writer, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(written, 0u);
    // Nor make its file longer.
    SetFilePointer(writer, 4096, nullptr, FILE_BEGIN);
    // The file holds 10 bytes and the pointer stands at 4096, so this call would have to make it
    // longer.
    EXPECT_FALSE(SetEndOfFile(writer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    CloseHandle(writer);
    // Compared after the close, so that anything written only on closing would show as well.
    EXPECT_EQ(everything(), before);
}

TEST_F(StorageFullTest, ReadingAndDeletingGoOnWhileFull) {
    HANDLE writer = open(u"\\Windows\\other.txt", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    fileSystem().setFull(true);
    // Cutting a file short frees room too.
    SetFilePointer(writer, 5, nullptr, FILE_BEGIN);
    // Shortens "other data" from 10 bytes to 5, leaving "other".
    EXPECT_TRUE(SetEndOfFile(writer));
    CloseHandle(writer);
    EXPECT_EQ(readHost("Windows/other.txt"), "other");
    HANDLE reader = open(u"\\Windows\\kept.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // Larger than the 12 bytes in the file, so the read succeeds with a short count, and the
    // resize then drops the unused rest.
    std::string text(32, '\0');
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(reader, text.data(), static_cast<DWORD>(text.size()), &read, nullptr));
    text.resize(read);
    EXPECT_EQ(text, "earlier data");
    CloseHandle(reader);
    EXPECT_NE(GetFileAttributes(u"\\Windows\\kept.txt"), INVALID_FILE_ATTRIBUTES);
    // Deleting frees room rather than taking it.
    EXPECT_TRUE(DeleteFile(u"\\Windows\\other.txt"));
}

TEST_F(StorageFullTest, WithRoomAgainEveryWritingCallWorks) {
    fileSystem().setFull(true);
    fileSystem().setFull(false);
    for (const WriteCase& c : writeCases()) {
        SCOPED_TRACE(c.what);
        // Needed before each case, because the calls now take effect: after the move, for example,
        // kept.txt is gone and the change of case would have nothing to rename.
        resetFiles();
        EXPECT_TRUE(c.call());
    }
}

} // namespace
} // namespace files_test
