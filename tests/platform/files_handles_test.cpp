// Open files: dispositions, access rights, reading, writing, the file pointer and bad handles.
#include <array>
#include <string>
#include <vector>

#include "files_image.h"
#include "kernel/object.h"

namespace files_test {
namespace {

class FileHandleTest : public FileImageTest {
  protected:
    // Makes a single read of at most 64 bytes from the file pointer on, so longer content would
    // come back cut. The read itself must succeed, so an empty result means the end of the file
    // and not an error.
    std::string readAll(HANDLE file) {
        std::string text(64, '\0');
        DWORD read = 0;
        EXPECT_TRUE(ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr));
        text.resize(read);
        return text;
    }
    // True only when the call succeeds and reports every byte as written, so a short write counts
    // as a failure.
    static bool write(HANDLE file, const std::string& text) {
        DWORD written = 0;
        return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
               written == text.size();
    }
};

TEST_F(FileHandleTest, DispositionsCreateOpenAndTruncateAsTheyPromise) {
    struct Case {
        const char* name;
        DWORD disposition;
        bool fileExists;
        // Checked for opens that succeed too: CREATE_ALWAYS and OPEN_ALWAYS on an existing file
        // return a valid handle and still set ERROR_ALREADY_EXISTS, which tells the caller that
        // the file was there.
        DWORD expectedError; // last error after the call
        bool opens;
        std::string contentAfter; // host content after opening (and closing) without writing
    };
    const std::vector<Case> cases = {
        {"CREATE_NEW on a new file", CREATE_NEW, false, ERROR_SUCCESS, true, ""},
        {"CREATE_NEW on an existing file", CREATE_NEW, true, ERROR_FILE_EXISTS, false, "old"},
        {"CREATE_ALWAYS on a new file", CREATE_ALWAYS, false, ERROR_SUCCESS, true, ""},
        {"CREATE_ALWAYS on an existing file", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, true, ""},
        {"OPEN_EXISTING on a new file", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, false, ""},
        {"OPEN_EXISTING on an existing file", OPEN_EXISTING, true, ERROR_SUCCESS, true, "old"},
        {"OPEN_ALWAYS on a new file", OPEN_ALWAYS, false, ERROR_SUCCESS, true, ""},
        {"OPEN_ALWAYS on an existing file", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, true, "old"},
        {"TRUNCATE_EXISTING on a new file", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, false, ""},
        {"TRUNCATE_EXISTING on an existing file", TRUNCATE_EXISTING, true, ERROR_SUCCESS, true, ""},
        {"an unknown disposition", 9, true, ERROR_INVALID_PARAMETER, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // The case before may have left either spelling: Data.bin from the test's own write, or
        // data.BIN from the open. Both go, so each case starts from an empty place.
        fs::remove(image() / "Data.bin", ignored);
        fs::remove(image() / "data.BIN", ignored);
        if (c.fileExists) {
            writeHost("Data.bin", "old");
        }
        // A marker value: the cases that expect ERROR_SUCCESS pass only if the open itself clears
        // the last error.
        SetLastError(12345);
        HANDLE file = open(u"\\data.BIN", GENERIC_READ | GENERIC_WRITE, c.disposition);
        // Checked before the handle is closed, as CloseHandle might change the last error.
        EXPECT_EQ(GetLastError(), c.expectedError);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file));
        }
        // An existing file keeps its spelling; a new one takes the spelling it was opened with.
        const char* hostName = c.fileExists ? "Data.bin" : "data.BIN";
        // The file is there afterwards if it existed before or the open made it. With
        // OPEN_EXISTING on a new file neither holds, so a failed open must not create anything.
        EXPECT_EQ(fs::exists(image() / hostName), c.fileExists || c.opens);
        // The other spelling must not appear, which would mean a second file beside the one that
        // differs only in case.
        EXPECT_EQ(fs::exists(image() / (c.fileExists ? "data.BIN" : "Data.bin")), false);
        if (fs::exists(image() / hostName)) {
            EXPECT_EQ(readHost(hostName), c.contentAfter);
        }
    }
}

TEST_F(FileHandleTest, OpeningFailsForFoldersMissingFoldersAndReadOnlyFiles) {
    makeHostDir("Windows");
    writeHost("Windows/locked.txt", "keep");
    fs::permissions(image() / "Windows" / "locked.txt",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    struct Case {
        const char16_t* path;
        DWORD access;
        DWORD disposition;
        DWORD error;
    };
    // For locked.txt the disposition matters as much as the access: CREATE_ALWAYS would empty the
    // file, so it is denied even with GENERIC_READ. TRUNCATE_EXISTING without write access is a
    // wrong parameter, and that error takes precedence over the file being read-only.
    const std::vector<Case> cases = {
        {u"\\Windows", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\Missing\\new.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"\\Windows\\locked.txt", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\Windows\\locked.txt", GENERIC_READ, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {u"\\Windows\\locked.txt", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
        {u"\\Windows\\bad|name.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_INVALID_NAME},
        {u"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.path));
        EXPECT_EQ(open(c.path, c.access, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // None of the refused opens, two of which would have emptied the file, may change its bytes.
    EXPECT_EQ(readHost("Windows/locked.txt"), "keep");
    // Read-only bars writing alone: an open for reading works, in any spelling.
    HANDLE reader = open(u"\\windows\\LOCKED.TXT", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(readAll(reader), "keep");
    CloseHandle(reader);
}

TEST_F(FileHandleTest, AHandleMayOnlyDoWhatItWasOpenedFor) {
    writeHost("a.txt", "abc");
    HANDLE reader = open(u"\\a.txt", GENERIC_READ, OPEN_EXISTING);
    // A second handle to the same file; the access rights belong to each handle, not to the file.
    HANDLE writer = open(u"\\a.txt", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    std::array<char, 4> buffer{};
    // Starts at 99 so that the 0 expected below shows that the refused write sets the count.
    DWORD count = 99;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(SetEndOfFile(reader));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(ReadFile(writer, buffer.data(), 3, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(readHost("a.txt"), "abc");
    CloseHandle(reader);
    CloseHandle(writer);

    // A truncating open for reading only is refused; the file keeps its bytes.
    EXPECT_EQ(open(u"\\a.txt", GENERIC_READ, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(readHost("a.txt"), "abc");
}

TEST_F(FileHandleTest, ReadsWritesAndThePointerWorkTogether) {
    HANDLE file = open(u"\\data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(write(file, "hello world"));
    // Starts at 7 to show that the call writes the high half, which is 0 for a size of 11.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(file, &high), 11u);
    EXPECT_EQ(high, 0u);

    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    EXPECT_EQ(readAll(file), "hello world");
    EXPECT_EQ(readAll(file), ""); // at the end a read succeeds with no bytes

    // 11 - 5 = 6, the start of "world". Writing five bytes there moves the pointer back to 11, so
    // the step of -11 from the current position lands on 0.
    EXPECT_EQ(SetFilePointer(file, -5, nullptr, FILE_END), 6u);
    EXPECT_TRUE(write(file, "there"));
    EXPECT_EQ(SetFilePointer(file, -11, nullptr, FILE_CURRENT), 0u);
    EXPECT_EQ(readAll(file), "hello there");

    // Beyond the end: writing there fills the gap with zeros.
    EXPECT_EQ(SetFilePointer(file, 13, nullptr, FILE_BEGIN), 13u);
    // The file had 11 bytes, so positions 11 and 12 become zeros and the mark lands at 13, which
    // makes 14 bytes.
    EXPECT_TRUE(write(file, "!"));
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(readHost("data.bin"), std::string("hello there\0\0!", 14));

    // Cutting at the pointer.
    EXPECT_EQ(SetFilePointer(file, 5, nullptr, FILE_BEGIN), 5u);
    // Takes no size: the file ends where the pointer stands, here after 5 bytes.
    EXPECT_TRUE(SetEndOfFile(file));
    EXPECT_EQ(GetFileSize(file, nullptr), 5u);
    // Flushed first, as the next line reads the file on the host while the handle is still open.
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_EQ(readHost("data.bin"), "hello");

    // A position before the start is refused and the pointer stays.
    EXPECT_EQ(SetFilePointer(file, -6, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    // With 5 bytes in the file, -6 from the end would be position -1.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Moving by 0 from the current position is the way to ask for the pointer without changing it.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 5u);
    // 7 is none of the three origins, so the call is refused.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, 7), INVALID_SET_FILE_POINTER);

    // The 64-bit form, with a position above 4 GiB that a 32-bit answer could not hold.
    LONG positionHigh = 1;
    // The two halves make 1 * 4294967296 + 2. The low half is returned and the high half goes back
    // through positionHigh.
    EXPECT_EQ(SetFilePointer(file, 2, &positionHigh, FILE_BEGIN), 2u);
    EXPECT_EQ(positionHigh, 1);
    // The pointer is still above 4 GiB and a null high part leaves nowhere to put the upper half,
    // so the call fails instead of returning a cut position.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(file);
}

TEST_F(FileHandleTest, ClosedForgedAndWrongKindHandlesFail) {
    writeHost("a.txt", "abc");
    HANDLE closed = open(u"\\a.txt", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(closed, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(closed));
    WIN32_FIND_DATA data{};
    // A live handle of another kind: the file calls must check what a handle refers to, not only
    // that it is open.
    HANDLE search = FindFirstFile(u"\\*", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);

    const std::vector<std::pair<const char*, HANDLE>> bad = {
        {"closed", closed},
        {"null", nullptr},
        {"invalid handle value", INVALID_HANDLE_VALUE},
        {"forged", reinterpret_cast<HANDLE>(std::uintptr_t{0x12340000})},
        {"a search", search},
    };
    std::array<char, 4> buffer{};
    DWORD count = 0;
    for (const auto& [name, handle] : bad) {
        SCOPED_TRACE(name);
        // The call under test is evaluated as the argument, before the body, so the last error
        // read here is its own.
        auto expectInvalid = [](bool failed) {
            EXPECT_TRUE(failed);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        };
        expectInvalid(!ReadFile(handle, buffer.data(), 1, &count, nullptr));
        expectInvalid(!WriteFile(handle, "x", 1, &count, nullptr));
        expectInvalid(GetFileSize(handle, nullptr) == INVALID_FILE_SIZE);
        expectInvalid(SetFilePointer(handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER);
        expectInvalid(!SetEndOfFile(handle));
        expectInvalid(!FlushFileBuffers(handle));
    }
    EXPECT_EQ(readHost("a.txt"), "abc");

    // Searches refuse file handles and closed searches in the same way.
    HANDLE file = open(u"\\a.txt", GENERIC_READ, OPEN_EXISTING);
    // The check works the other way too: an open file is not a search, and the refused calls must
    // leave it open.
    EXPECT_FALSE(FindNextFile(file, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindClose(file));
    EXPECT_EQ(readAll(file), "abc"); // still open after the refused FindClose
    CloseHandle(file);
    EXPECT_TRUE(FindClose(search));
    // A second close of the same handle is an error.
    EXPECT_FALSE(FindClose(search));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindNextFile(search, &data));
}

TEST_F(FileHandleTest, ClosingAHandleReleasesTheHostFile) {
    writeHost("a.txt", "abc");
    // Counts the entries of /proc/self/fd, which exists on Linux. Listing the folder may itself
    // use a descriptor, but it does so in every count, so the comparisons stay right.
    auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    auto before = openDescriptors();
    std::vector<HANDLE> handles;
    for (int i = 0; i < 20; ++i) {
        handles.push_back(open(u"\\a.txt", GENERIC_READ, OPEN_EXISTING));
        ASSERT_NE(handles.back(), INVALID_HANDLE_VALUE);
    }
    // Each handle holds one host descriptor of its own, even though all 20 name the same file.
    EXPECT_EQ(openDescriptors(), before + 20);
    for (HANDLE handle : handles) {
        // Removes the handle from the kernel's table directly instead of through CloseHandle:
        // dropping it there is enough to release the descriptor.
        EXPECT_TRUE(platform::kernel::removeHandle(handle));
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(FileHandleTest, AFileCreatedReadOnlyCanStillBeWrittenThroughItsHandle) {
    HANDLE file =
        CreateFile(u"\\card.vcf", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The attribute does not touch the handle that created the file, which keeps its write access.
    // It is enforced for later opens, as the last check shows.
    EXPECT_TRUE(write(file, "BEGIN"));
    CloseHandle(file);
    EXPECT_EQ(readHost("card.vcf"), "BEGIN");
    EXPECT_EQ(GetFileAttributes(u"\\card.vcf"), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(open(u"\\card.vcf", GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
}

} // namespace
} // namespace files_test
