// Device paths: parsing, case-insensitive resolution against the image, and the image's borders.
#include <optional>
#include <string>
#include <vector>

#include "files_image.h"

namespace files_test {
namespace {

using platform::files::Lookup;

// Lays out an image with ordinary files and five symbolic links: inside and chain end within the
// image, while escape, escapefile and chainout end outside it. The tests then tell a link that is
// allowed from one that is refused.
class DevicePathTest : public FileImageTest {
  protected:
    void SetUp() override {
        FileImageTest::SetUp();
        writeHost("Windows/NorvPlus.exe", "module");
        writeHost("My Documents/Notes.txt", "notes");
        writeHost("Caf\xc3\x89/x", "latin"); // "CafÉ"
        std::ofstream(outside() / "secret.txt") << "secret";
        // A relative link target is taken from the folder that holds the link, so from the image
        // root "../outside" leaves the image.
        fs::create_directory_symlink("../outside", image() / "escape");
        fs::create_symlink("../outside/secret.txt", image() / "escapefile");
        // This link lies one folder deeper, so its ".." only climbs to the image root and the
        // target is still within the image.
        fs::create_directory_symlink("../My Documents", image() / "Windows" / "inside");
        fs::create_symlink("Windows/inside", image() / "chain");
        // The target looks like a path within the image. It leaves only when escape, met on the
        // way, is followed too, so checking the first link alone would miss it.
        fs::create_symlink("escape/secret.txt", image() / "chainout");
    }
};

struct ResolveCase {
    std::u16string devicePath;
    DWORD error;          // 0 when the path resolves
    std::string hostPath; // relative to the image root, when it resolves
    // False where the folder is there but the last name is not: the path still resolves, to the
    // place where a new file would go. A missing folder earlier in the path is
    // ERROR_PATH_NOT_FOUND instead.
    bool exists = true;
};

// The rows fix some less obvious rules. ".." removes the name before it without following it, so
// \escape\..\Windows is simply Windows, though \escape itself is denied. Climbing above the root
// is an error and is not clamped to the root. An allowed link stays in the host path:
// \Windows\inside\NOTES.TXT gives Windows/inside/Notes.txt, not My Documents/Notes.txt.
TEST_F(DevicePathTest, ResolvesCaseInsensitivelyAndStaysInsideTheImage) {
    const std::vector<ResolveCase> cases = {
        {u"\\windows\\NORVPLUS.EXE", 0, "Windows/NorvPlus.exe"},
        {u"/Windows/norvplus.exe", 0, "Windows/NorvPlus.exe"},
        {u"Windows\\norvplus.exe", 0, "Windows/NorvPlus.exe"},
        {u"\\\\Windows\\\\norvplus.exe\\", 0, "Windows/NorvPlus.exe"},
        {u"\\Windows\\New File.TXT", 0, "Windows/New File.TXT", false},
        {u"\\caf\u00e9\\X", 0, "Caf\xc3\x89/x"},
        {u"\\Windows\\..\\my documents\\notes.txt", 0, "My Documents/Notes.txt"},
        {u"\\Windows\\.\\norvplus.exe", 0, "Windows/NorvPlus.exe"},
        {u"\\", 0, ""},
        {u"\\Windows\\inside\\NOTES.TXT", 0, "Windows/inside/Notes.txt"},
        {u"\\chain\\notes.txt", 0, "chain/Notes.txt"},
        {u"\\escape\\..\\Windows", 0, "Windows"},
        {u"\\..\\outside\\secret.txt", ERROR_PATH_NOT_FOUND, ""},
        {u"\\Windows\\..\\..\\outside", ERROR_PATH_NOT_FOUND, ""},
        {u"..\\outside", ERROR_PATH_NOT_FOUND, ""},
        {u"\\Missing\\file.txt", ERROR_PATH_NOT_FOUND, ""},
        {u"\\Windows\\norvplus.exe\\x", ERROR_PATH_NOT_FOUND, ""},
        {u"\\escape", ERROR_ACCESS_DENIED, ""},
        {u"\\escape\\secret.txt", ERROR_ACCESS_DENIED, ""},
        {u"\\escapefile", ERROR_ACCESS_DENIED, ""},
        {u"\\chainout", ERROR_ACCESS_DENIED, ""},
        {u"C:\\Windows", ERROR_INVALID_NAME, ""},
        {u"\\Windows\\a<b", ERROR_INVALID_NAME, ""},
        {u"\\Windows\\a>b", ERROR_INVALID_NAME, ""},
        {u"\\Windows\\a\"b", ERROR_INVALID_NAME, ""},
        {u"\\Windows\\a|b", ERROR_INVALID_NAME, ""},
        {u"\\Windows\\a?b", ERROR_INVALID_NAME, ""},
        {u"\\Windows\\*.wav", ERROR_INVALID_NAME, ""},
        {u"\\Win*\\x", ERROR_INVALID_NAME, ""},
        {u"\\Windows\\a\tb", ERROR_INVALID_NAME, ""},
        {std::u16string(u"\\Windows\\a") + char16_t(0x1F), ERROR_INVALID_NAME, ""},
        {std::u16string(u"\\Windows\\") + char16_t(0xD800), ERROR_INVALID_NAME, ""},
        // A rejected name is refused even where ".." would have removed it.
        {u"\\a:b\\..\\Windows", ERROR_INVALID_NAME, ""},
    };
    // lookup gives an error code and resolve a value or an error, so each row goes through both
    // and they have to agree.
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.devicePath));
        Lookup found = fileSystem().lookup(c.devicePath);
        EXPECT_EQ(found.error, c.error);
        auto resolved = fileSystem().resolve(c.devicePath);
        EXPECT_EQ(resolved.ok(), c.error == 0);
        if (c.error == 0) {
            // Joining an empty path would add a trailing separator, and the result would not
            // compare equal to the root, so the root row is compared on its own.
            EXPECT_EQ(found.host,
                      c.hostPath.empty() ? fileSystem().root() : fileSystem().root() / c.hostPath);
            EXPECT_EQ(found.exists, c.exists);
            EXPECT_EQ(resolved.value(), found.host);
        } else {
            EXPECT_FALSE(resolved.error().empty());
        }
    }
}

TEST_F(DevicePathTest, NoCallReachesTheHostOutsideTheImage) {
    // The first three name files that do not exist yet, so a leak would create one. The last is a
    // link to the existing secret.txt, which CREATE_ALWAYS would empty if the link were followed.
    const std::vector<std::u16string> escapes = {u"\\escape\\new.txt", u"\\..\\outside\\new.txt",
                                                 u"\\Windows\\..\\..\\outside\\new.txt", u"\\escapefile"};
    for (const std::u16string& path : escapes) {
        SCOPED_TRACE(platform::toUtf8(path));
        EXPECT_EQ(open(path.c_str(), GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetFileAttributes(path.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_FALSE(CreateDirectory(path.c_str(), nullptr));
        EXPECT_FALSE(CopyFile(u"\\Windows\\NorvPlus.exe", path.c_str(), FALSE));
        // The source is a real file, so a move that failed only after removing it would be noticed
        // by the check on Notes.txt at the end.
        EXPECT_FALSE(MoveFile(u"\\My Documents\\Notes.txt", path.c_str()));
        EXPECT_FALSE(DeleteFile(path.c_str()));
    }
    EXPECT_FALSE(DeleteFile(u"\\escape\\secret.txt"));
    EXPECT_FALSE(CopyFile(u"\\escape\\secret.txt", u"\\stolen.txt", FALSE));
    WIN32_FIND_DATA data{};
    EXPECT_EQ(FindFirstFile(u"\\escape\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // Return values cannot show a call that failed after touching the host, so the outside folder
    // itself is read: it must hold secret.txt alone, with its content unchanged.
    std::vector<std::string> outsideNames;
    for (const auto& entry : fs::directory_iterator(outside())) {
        outsideNames.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(outsideNames, std::vector<std::string>{"secret.txt"});
    std::ifstream secret(outside() / "secret.txt");
    std::string text;
    secret >> text;
    EXPECT_EQ(text, "secret");
    EXPECT_TRUE(fs::exists(image() / "My Documents" / "Notes.txt"));
    EXPECT_FALSE(fs::exists(image() / "stolen.txt"));
}

// Only the new last name keeps the caller's spelling. The folder asked for as "windows" is matched
// to the existing Windows, and no second folder appears beside it. The last check needs a host
// that tells case apart.
TEST_F(DevicePathTest, NewFilesKeepTheCaseTheyWereGiven) {
    HANDLE file = open(u"\\windows\\Ring Tone.WAV", GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(fs::exists(image() / "Windows" / "Ring Tone.WAV"));
    EXPECT_FALSE(fs::exists(image() / "windows"));
}

TEST_F(DevicePathTest, HostPathsMapBackToDevicePaths) {
    EXPECT_EQ(fileSystem().devicePathOf(image() / "Windows" / "NorvPlus.exe"), u"\\Windows\\NorvPlus.exe");
    EXPECT_EQ(fileSystem().devicePathOf(image()), u"\\");
    EXPECT_EQ(fileSystem().devicePathOf(image() / "Caf\xc3\x89" / "x"), u"\\Caf\u00c9\\x");
    EXPECT_EQ(fileSystem().devicePathOf(outside() / "secret.txt"), std::nullopt);
    // By its text this path starts with the image root, so comparing prefixes without working out
    // the ".." would wrongly accept it.
    EXPECT_EQ(fileSystem().devicePathOf(image() / ".." / "outside"), std::nullopt);
    // Going there and back gives the spelling stored on the host, not the one asked for.
    auto resolved = fileSystem().resolve(u"\\WINDOWS\\norvplus.EXE");
    ASSERT_TRUE(resolved.ok());
    EXPECT_EQ(fileSystem().devicePathOf(resolved.value()), u"\\Windows\\NorvPlus.exe");
}

TEST_F(DevicePathTest, SpellingsThatDifferOnlyInCaseResolveToTheExactOneFirst) {
    writeHost("Windows/notes.txt", "lower");
    // Both files can exist only on a host whose names are case-sensitive. For Notes.TXT neither is
    // exact, and "NOTES.txt" wins because 'O' (0x4F) sorts before 'o' (0x6F).
    writeHost("Windows/NOTES.txt", "upper");
    EXPECT_EQ(fileSystem().lookup(u"\\Windows\\notes.txt").host, image() / "Windows" / "notes.txt");
    EXPECT_EQ(fileSystem().lookup(u"\\Windows\\NOTES.txt").host, image() / "Windows" / "NOTES.txt");
    // Without an exact spelling the choice is the first in byte order, whatever the host's order.
    EXPECT_EQ(fileSystem().lookup(u"\\Windows\\Notes.TXT").host, image() / "Windows" / "NOTES.txt");
}

// The pattern has to cover the whole name: "*b" fails on "abc" because the c is left over. '?'
// takes exactly one character, so "a?c" does not match "ac". A final ".*" also accepts a name
// without a dot, which is why "*.*" and "read*.*" both match "readme".
TEST(SearchPatternTest, MatchesWildcardsWithoutRegardToCase) {
    struct Case {
        std::u16string name;
        std::u16string pattern;
        bool matches;
    };
    const std::vector<Case> cases = {
        {u"Ring.wav", u"*.wav", true},
        {u"RING.WAV", u"*.wav", true},
        {u"ring.wave", u"*.wav", false},
        {u"my.ring.wav", u"*.wav", true},
        {u"readme", u"*.*", true},
        {u"a.b", u"*.*", true},
        {u"readme", u"read*.*", true},
        {u"abc", u"a?c", true},
        {u"ac", u"a?c", false},
        {u"abcd", u"a?c", false},
        {u"Notes.txt", u"notes.TXT", true},
        {u"caf\u00e9.txt", u"CAF\u00c9.*", true},
        {u"x", u"*", true},
        {u"abc", u"*b", false},
        {u"aXbXc", u"a*b*c", true},
        {u"aXbXcX", u"a*b*c", false},
        {u"WLanMgr.exe", u"wlanmgr.exe", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.name) + " ~ " + platform::toUtf8(c.pattern));
        EXPECT_EQ(platform::files::matchesPattern(c.name, c.pattern), c.matches);
    }
}

} // namespace
} // namespace files_test
