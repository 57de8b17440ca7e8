// The registry store's file: grouped commits, reopening, a killed process, damaged files.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/host/utf.h"
#include "registry/sqlite.h"
#include "registry_store.h"

namespace registry_test {
namespace {

// Reads in binary, so the bytes can be compared exactly. A file that cannot be opened gives an
// empty string and no error.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Truncates first, so no tail of a longer old file remains. The stream is flushed and closed on
// return, before the store is opened on the result.
void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class RegistryDurability : public RegistryTest {};

TEST_F(RegistryDurability, ValuesWrittenBeforeCloseAreThereAfterReopen) {
    HKEY key = create(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus");
    ASSERT_EQ(setText(key, u"Settings", u"1010000000000001"), ERROR_SUCCESS);
    // All 32 bits are set, so a value that is narrowed or changes its sign on the way through the
    // file would not come back the same.
    ASSERT_EQ(setDword(key, u"fwdProfile", 0xFFFFFFFF), ERROR_SUCCESS);
    RegCloseKey(key);
    reopen();

    EXPECT_EQ(readDword(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", u"fwdProfile"), 0xFFFFFFFFu);
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", 0, KEY_READ, &again),
              ERROR_SUCCESS);
    std::array<BYTE, 512> buffer{};
    DWORD size = buffer.size();
    ASSERT_EQ(RegQueryValueEx(again, u"Settings", nullptr, nullptr, buffer.data(), &size), ERROR_SUCCESS);
    // 16 characters and the stored NUL are 17 units, or 34 bytes. The terminator comes from the
    // file, not from the buffer's zeros alone.
    EXPECT_EQ(size, 34u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer.data())), u"1010000000000001");
    RegCloseKey(again);
}

TEST_F(RegistryDurability, AStatusPublicationOfFiveValuesIsGroupedIntoOneCommit) {
    // The two commits around the creation of the key clear out all earlier work, so the counters
    // read next start with nothing pending and the key itself is not counted among the five
    // values.
    store().commitPending();
    HKEY key = create(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus");
    store().commitPending();
    std::uint64_t commitsBefore = store().commitCount();
    std::uint64_t bytesBefore = store().bytesWritten();

    ASSERT_EQ(setText(key, u"Opr", u"Operator"), ERROR_SUCCESS);
    ASSERT_EQ(setText(key, u"Flags", u"0110"), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, u"BTRY", 80), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, u"MEM", 45), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, u"AVAIL", 134217728), ERROR_SUCCESS);
    store().commitPending();
    store().commitPending(); // nothing left to commit

    // One commit for the five values; a second one only if the group outlived its age limit.
    std::uint64_t commits = store().commitCount() - commitsBefore;
    EXPECT_GE(commits, 1u);
    EXPECT_LE(commits, 2u);
    // The byte counter is compared as well, so the commit counted above must also have written
    // something.
    EXPECT_GT(store().bytesWritten(), bytesBefore);
    RegCloseKey(key);
}

TEST_F(RegistryDurability, FlushMakesWritesDurableAndKeepsTheStoreUsable) {
    HKEY key = create(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Today\\Items\\Norv Plus");
    ASSERT_EQ(setDword(key, u"Enabled", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    // Overwrites the flushed value and flushes again through the root. The 0 found after the
    // reopen shows that the first flush did not end the store's ability to write.
    ASSERT_EQ(setDword(key, u"Enabled", 0), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    RegCloseKey(key);
    reopen();
    EXPECT_EQ(readDword(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Today\\Items\\Norv Plus", u"Enabled"), 0u);
}

TEST_F(RegistryDurability, ReadsLeaveNoSnapshotThatBlocksWritesAfterAnotherConnectionsCommit) {
    // Opened for sharing because a second store is opened on the same file below while this one
    // stays open.
    reopen(platform::RegistryStore::Sharing::Shared);
    HKEY key = create(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus");
    ASSERT_EQ(setDword(key, u"BTRY", 10), ERROR_SUCCESS);
    // Ends this connection's write transaction. SQLite allows one writer at a time, so a pending
    // group here would block the second connection.
    store().commitPending();
    // Every kind of read, so that none of them is left holding its statement on a row.
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", u"BTRY"), 10u);
    std::array<WCHAR, 32> name{};
    DWORD nameSize = name.size();
    EXPECT_EQ(RegEnumValue(key, 0, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    nameSize = name.size();
    EXPECT_EQ(RegEnumKeyEx(HKEY_CURRENT_USER, 0, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    DWORD values = 0;
    EXPECT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                              nullptr, nullptr, nullptr),
              ERROR_SUCCESS);

    // A second connection, as a registry tool outside the device would open, writes and commits.
    {
        auto other = platform::RegistryStore::open(storeFile());
        ASSERT_TRUE(other.ok()) << other.error();
        // Imports a new number for a value that this store has already read as 10, so both the
        // file and the first store's knowledge of it are put to the test.
        ASSERT_TRUE(
            other.value()->importText("key HKCU\\Software\\Norv\\NorvPlus\nvalue \"BTRY\" dword 20\n").ok());
        // Commits before the block ends and the second store is destroyed, so the new value is in
        // the file when the first store goes on.
        other.value()->commitPending();
    }
    // A write here would fail if a read above had left this connection on its old snapshot.
    EXPECT_EQ(setDword(key, u"MEM", 30), ERROR_SUCCESS);
    // The first store must notice the other connection's commit and give 20, not the 10 it read
    // before.
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", u"BTRY"), 20u);
    RegCloseKey(key);
}

TEST_F(RegistryDurability, CommittedValuesSurviveTheProcessBeingKilled) {
    // A SQLite connection must not be carried across a fork, so the parent closes its store first
    // and the child opens one of its own.
    close();
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child writes through the registry calls, commits and dies without any clean-up.
        auto opened = platform::RegistryStore::open(storeFile());
        if (!opened.ok()) {
            // Leaves at once, without running the test program's clean-up in the copied process.
            // Each step has its own exit code, which the parent prints if the child was not
            // killed.
            _exit(2);
        }
        // The registry calls work on the current store, and the child has to set its own because
        // it opened the file without the fixture.
        platform::setCurrentRegistry(opened.value().get());
        HKEY key = nullptr;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", 0, nullptr, 0, 0, nullptr, &key,
                           nullptr) != ERROR_SUCCESS) {
            _exit(3);
        }
        for (DWORD i = 0; i < 5; ++i) {
            std::u16string name = u"Value" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            if (setDword(key, name.c_str(), 100 + i) != ERROR_SUCCESS) {
                _exit(4);
            }
        }
        // The commit is what the test relies on: values still waiting in an open group would be
        // lost when the process is killed.
        opened.value()->commitPending();
        // This signal cannot be caught, so no destructor gets to close the store or tidy its
        // files. The exit below is reached only if raising it fails.
        raise(SIGKILL);
        _exit(5);
    }
    int status = 0;
    // Waits until the child is gone, so the reopen meets the files it left and not a store still
    // in use.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    reopen();
    for (DWORD i = 0; i < 5; ++i) {
        std::u16string name = u"Value" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        EXPECT_EQ(readDword(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus", name.c_str()), 100 + i);
    }
}

struct Damage {
    const char* what;
    std::function<void(const std::filesystem::path&)> apply;
};

class RegistryDamage : public RegistryTest {
  protected:
    /// Fills the store with enough values to span many pages, then closes it.
    void fillAndClose() {
        HKEY key = create(HKEY_CURRENT_USER, u"Software\\Filler");
        // 300 texts of 101 units are 60,600 bytes of data, more than 14 pages of 4096 bytes.
        // Cutting or overwriting half the file therefore hits real content.
        for (int i = 0; i < 300; ++i) {
            std::u16string name = u"v" + platform::fromUtf8(std::to_string(i));
            ASSERT_EQ(setText(key, name.c_str(), std::u16string(100, u'x')), ERROR_SUCCESS);
        }
        RegCloseKey(key);
        close();
        // With no journal left beside it, the main file is the whole store. Otherwise the damage
        // might be hidden by pages that are still in the journal.
        ASSERT_FALSE(std::filesystem::exists(storeFile().string() + "-wal"))
            << "closing folds the journal in";
    }
};

TEST_F(RegistryDamage, ADamagedStoreIsReportedWithItsPathAndLeftAsItWas) {
    const Damage damages[] = {
        {"garbage over the whole file",
         [](const std::filesystem::path& file) {
             // Keeps the file's size, so the damage has to be found from the content.
             writeFile(file, std::string(std::filesystem::file_size(file), '\x5a'));
         }},
        {"garbage over the second half",
         [](const std::filesystem::path& file) {
             std::string bytes = readFile(file);
             // The header and the first pages stay intact, so looking at the start of the file is
             // not enough to find this damage.
             std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2), bytes.end(), '\x5a');
             writeFile(file, bytes);
         }},
        {"truncated to half its pages",
         [](const std::filesystem::path& file) {
             auto size = std::filesystem::file_size(file);
             // Rounds down to a whole page so that the cut falls on a boundary. A file of 17 pages
             // is 69,632 bytes, half of that is 8.5 pages, and 8 pages or 32,768 bytes remain.
             std::filesystem::resize_file(file, (size / 2) / 4096 * 4096);
         }},
        {"truncated within a page",
         [](const std::filesystem::path& file) {
             // Leaves the last page 100 bytes short, so the size is no longer a multiple of the
             // page size.
             std::filesystem::resize_file(file, std::filesystem::file_size(file) - 100);
         }},
        {"truncated to nothing",
         [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 0); }},
        {"a database of another program",
         [](const std::filesystem::path& file) {
             // Puts a sound SQLite file in the store's place, with a table of its own called keys.
             // It has to be refused for its layout, since nothing in it is corrupt.
             std::filesystem::remove(file);
             platform::registry::Database other;
             ASSERT_EQ(other.open(file, platform::registry::Database::OpenMode::CreateIfMissing), 0);
             ASSERT_EQ(other.execute("CREATE TABLE keys(x); INSERT INTO keys VALUES (1);"), 0);
         }},
        {"a newer layout version",
         [](const std::filesystem::path& file) {
             platform::registry::Database store;
             ASSERT_EQ(store.open(file, platform::registry::Database::OpenMode::ExistingOnly), 0);
             // Changes nothing but the version entry, so the refusal can come from that number
             // alone.
             ASSERT_EQ(store.execute("UPDATE registry_format SET value = '2' WHERE name = 'version'"), 0);
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Removes the file the case before has damaged, so that the reopen makes a new store for
        // this case.
        std::filesystem::remove(storeFile());
        reopen();
        fillAndClose();
        damage.apply(storeFile());
        // Taken after the damage and before the attempt to open, so the comparison shows what the
        // attempt itself did to the file.
        std::string before = readFile(storeFile());

        // Opened directly and not through the fixture, so the refusal and its text can be checked.
        // A file cut to nothing is refused too, although one that is missing would be created.
        auto opened = platform::RegistryStore::open(storeFile());
        ASSERT_FALSE(opened.ok());
        EXPECT_NE(opened.error().find(storeFile().string()), std::string::npos) << opened.error();
        EXPECT_EQ(readFile(storeFile()), before) << "the damaged file was changed";
        // A second attempt is refused the same way: nothing was recreated in its place.
        EXPECT_FALSE(platform::RegistryStore::open(storeFile()).ok());
    }
}

TEST_F(RegistryDamage, AMissingStoreIsCreatedFreshButAMissingFolderIsReported) {
    close();
    std::filesystem::remove(storeFile());
    auto fresh = platform::RegistryStore::open(storeFile());
    ASSERT_TRUE(fresh.ok()) << fresh.error();
    // Closes the new store here, before the next attempt to open one.
    fresh.value().reset();

    // Only the file may be created, not the folder around it, and the error has to name the path
    // that could not be used.
    auto nowhere = platform::RegistryStore::open(m_folder / "missing" / "registry.db");
    ASSERT_FALSE(nowhere.ok());
    EXPECT_NE(nowhere.error().find("missing"), std::string::npos) << nowhere.error();
}

} // namespace
} // namespace registry_test
