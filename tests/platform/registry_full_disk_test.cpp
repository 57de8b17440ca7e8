// The registry store when writes cannot be taken: a full disk, injected write faults, an import
// that fails halfway, and a second handset on the same store. Nothing a caller was told had been
// written may be lost, and a write the store cannot take fails where it is made.
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/utf.h"
#include "registry_store.h"

namespace registry_test {
namespace {

using platform::RegistryStore;

// Puts a registry store under trouble and checks both what the calls return and what the file
// still holds. The RegistryFaults tests use the fixture's store in a temporary folder and switch
// faults on through the store itself, while RegistryFullDisk moves the store onto a 1 MB file
// system and really fills it. Checks go mostly through keyExists() and readDword(), which open the
// key by path anew, so they don't lean on the handle that made the write. Where a test calls
// reopen() or reopenOnDisk(), the store object is destroyed first, so later reads show what
// reached the file and not what was held in memory.
bool keyExists(HKEY root, const char16_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// The same number readDword() returns when the key or value cannot be read. A test that stored
// this very number could not tell it from a missing value, so the values written here are others.
constexpr DWORD kAbsent = 0xDEADBEEF;
const char16_t* const kMainKey = u"Software\\Norv\\NorvPlus";

class RegistryFaults : public RegistryTest {};

TEST_F(RegistryFaults, InjectedFaultsFailTheWritesWhereTheyAreMadeAndChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(RegistryStore&)> inject;
        LONG expected;
    };
    // failNextWrites(1) is used up by one refused write, while setStorageFull(true) stays on until
    // it is cleared. The loop therefore injects before each of the three writes and clears the
    // full state after each, which changes nothing for the first case.
    const Case cases[] = {
        {"the next write fails", [](RegistryStore& store) { store.failNextWrites(1); }, ERROR_CANTWRITE},
        {"the storage is full", [](RegistryStore& store) { store.setStorageFull(true); }, ERROR_DISK_FULL},
    };
    HKEY key = create(HKEY_CURRENT_USER, kMainKey);
    ASSERT_EQ(setDword(key, u"Kept", 7), ERROR_SUCCESS);
    for (const Case& fault : cases) {
        SCOPED_TRACE(fault.what);
        fault.inject(store());
        EXPECT_EQ(setDword(key, u"BTRY", 50), fault.expected);
        store().setStorageFull(false);
        // BTRY has never been written successfully at this point, in the second round either, so a
        // leftover from a refused write shows up as 50.
        EXPECT_EQ(readDword(HKEY_CURRENT_USER, kMainKey, u"BTRY"), kAbsent);

        fault.inject(store());
        HKEY created = nullptr;
        // The parent key exists already, so P0 is the only key this call has to add and the
        // injected fault meets that one creation.
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\P0", 0, nullptr, 0, 0,
                                 nullptr, &created, nullptr),
                  fault.expected);
        store().setStorageFull(false);
        EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\P0"));

        // A delete is a write too: it must report the fault and leave Kept readable with its 7.
        fault.inject(store());
        EXPECT_EQ(RegDeleteValue(key, u"Kept"), fault.expected);
        store().setStorageFull(false);
        EXPECT_EQ(readDword(HKEY_CURRENT_USER, kMainKey, u"Kept"), 7u);
    }
    // Once the fault is gone, writes go through again and nothing written before was lost.
    EXPECT_EQ(setDword(key, u"BTRY", 60), ERROR_SUCCESS);
    RegCloseKey(key);
    // Up to here the reads could have been answered by the running store. Opening the file anew
    // shows that 60 and 7 were stored.
    reopen();
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, kMainKey, u"BTRY"), 60u);
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, kMainKey, u"Kept"), 7u);
}

TEST_F(RegistryFaults, AnImportThatFailsHalfwayWritesNothingAndKeepsTheGroupBeforeIt) {
    HKEY key = create(HKEY_CURRENT_USER, kMainKey);
    // Nothing commits this write explicitly before the import starts, so undoing the import must
    // not take an earlier write, perhaps still pending, along with it.
    ASSERT_EQ(setDword(key, u"Before", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    // The second key's value name is longer than the registry takes, so its write fails after the
    // first key and its value were written.
    std::string text = "key HKCU\\Software\\Imported\\First\nvalue \"x\" dword 1\n"
                       "key HKCU\\Software\\Imported\\Second\nvalue \"" +
                       std::string(16384, 'n') + "\" dword 2\n";
    EXPECT_FALSE(store().importText(text).ok());

    // The import names only First and Second, so Imported is a parent made on the way. Checking it
    // covers the keys created implicitly as well.
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, u"Software\\Imported"));
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, kMainKey, u"Before"), 1u);
    // A key made again after the failed import gets its own, new id.
    HKEY again = create(HKEY_CURRENT_USER, u"Software\\Imported\\First");
    // The new value is called y and not x on purpose. If the key made again picked up rows of the
    // undone one, x would reappear with 1 next to y after the reopen.
    EXPECT_EQ(setDword(again, u"y", 3), ERROR_SUCCESS);
    RegCloseKey(again);
    reopen();
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, u"Software\\Imported\\First", u"y"), 3u);
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, u"Software\\Imported\\First", u"x"), kAbsent);
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, kMainKey, u"Before"), 1u);
}

TEST_F(RegistryFaults, HandlesAndKeyNamesKeptBetweenCallsFollowDeletionsAndRecreation) {
    HKEY parent = create(HKEY_CURRENT_USER, kMainKey);
    HKEY child = create(parent, u"C0");
    ASSERT_EQ(setDword(child, u"v", 1), ERROR_SUCCESS);
    // A miss is remembered too; creating the key afterwards must be seen.
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\C1"));
    // The miss above was looked up by full path from the root, but this creation goes through the
    // parent's handle. What is remembered for the full path has to change all the same.
    HKEY other = create(parent, u"C1");
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\C1"));

    // The key still has the subkeys C0 and C1 and open handles. The store deletes the whole
    // subtree at once, where RegDeleteKey on desktop Windows refuses a key with subkeys.
    ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus"), ERROR_SUCCESS);
    EXPECT_EQ(setDword(child, u"v", 2), ERROR_KEY_DELETED);
    EXPECT_EQ(setDword(other, u"v", 2), ERROR_KEY_DELETED);
    EXPECT_EQ(setDword(parent, u"v", 2), ERROR_KEY_DELETED);
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\C0"));

    // Creates NorvPlus again along with C0, since both went with the delete. The path is the old
    // one, but the key starts empty, so the earlier v = 1 must not be seen.
    HKEY recreated = create(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\C0");
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\C0", u"v"), kAbsent);
    EXPECT_EQ(setDword(child, u"v", 3), ERROR_KEY_DELETED) << "an old handle never reaches the new key";
    EXPECT_EQ(setDword(recreated, u"v", 4), ERROR_SUCCESS);
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\C0", u"v"), 4u);
    // Handles to deleted keys are still owned by the caller and are closed like the live one.
    for (HKEY key : {parent, child, other, recreated}) {
        RegCloseKey(key);
    }
}

// An import whose second key's value name is longer than the registry takes: its first key and
// value are written, then the whole import is undone.
std::string importUndoneAfter(const std::string& firstKey, const std::string& firstValue) {
    // firstValue is a whole value line or empty. Empty leaves a blank line, which the import
    // skips, so the first key is then created without a value. Callers must expect importText() to
    // fail.
    return "key " + firstKey + "\n" + firstValue + "\nkey HKCU\\Software\\Imported\\Second\nvalue \"" +
           std::string(16384, 'n') + "\" dword 2\n";
}

// The store leaves a value written again unchanged as the file holds it; each case knows the value
// first, then writes, and reads the type and bytes back from the file after a reopen.
TEST_F(RegistryFaults, AValueWrittenAgainIsLeftAloneOnlyWhenTheFileHoldsTheSameTypeAndBytes) {
    struct Case {
        const char* what;
        // Runs once BTRY is committed as a REG_DWORD of 80 and just before the write under test.
        // The field expected is what that write returns, and storedType and storedBytes are what
        // the file must hold after the reopen, whether the write succeeded or not.
        std::function<void(RegistryStore&)> before;
        DWORD type;
        std::vector<BYTE> bytes;
        LONG expected;
        DWORD storedType;
        std::vector<BYTE> storedBytes;
    };
    // The bytes setDword() stores for 80 on a little-endian machine, so writing them as REG_DWORD
    // repeats the stored value exactly.
    const std::vector<BYTE> eighty = {80, 0, 0, 0};
    const std::vector<BYTE> five = {5, 0, 0, 0};
    const auto nothing = [](RegistryStore&) {};
    // Type, length and bytes must all match before a write may be left out: the second case
    // changes only the type, the third only adds a byte. The two fault cases repeat the stored
    // value and still expect the error, so leaving a write out must not hide that the store takes
    // none.
    const std::vector<Case> cases = {
        {"the same type and bytes", nothing, REG_DWORD, eighty, ERROR_SUCCESS, REG_DWORD, eighty},
        {"the same bytes as another type", nothing, REG_BINARY, eighty, ERROR_SUCCESS, REG_BINARY, eighty},
        {"the same bytes and one more",
         nothing,
         REG_DWORD,
         {80, 0, 0, 0, 1},
         ERROR_SUCCESS,
         REG_DWORD,
         {80, 0, 0, 0, 1}},
        {"the same value while writes fail", [](RegistryStore& store) { store.failNextWrites(1); }, REG_DWORD,
         eighty, ERROR_CANTWRITE, REG_DWORD, eighty},
        {"the same value with the storage full", [](RegistryStore& store) { store.setStorageFull(true); },
         REG_DWORD, eighty, ERROR_DISK_FULL, REG_DWORD, eighty},
        {"the value an undone import had written",
         [](RegistryStore& store) {
             // The import sets BTRY to 5 and is then undone, so the file holds 80 again. If the
             // store still believed in the 5, the following write of 5 would be skipped as
             // unchanged and the reopen would find 80.
             EXPECT_FALSE(store
                              .importText(importUndoneAfter("HKCU\\Software\\Norv\\NorvPlus",
                                                            "value \"BTRY\" dword 5"))
                              .ok());
         },
         REG_DWORD, five, ERROR_SUCCESS, REG_DWORD, five},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        // The result is ignored because in the first round there is no such key yet. Later rounds
        // need the delete so that the previous case's type and bytes are gone.
        RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Norv");
        HKEY key = create(HKEY_CURRENT_USER, kMainKey);
        ASSERT_EQ(setDword(key, u"BTRY", 80), ERROR_SUCCESS);
        // Reading the value back is part of the setup: the store has now both written and read it,
        // and the commit below puts it in the file before any fault starts.
        ASSERT_EQ(readDword(HKEY_CURRENT_USER, kMainKey, u"BTRY"), 80u);
        ASSERT_EQ(store().commitPending(), ERROR_SUCCESS);
        entry.before(store());
        EXPECT_EQ(RegSetValueEx(key, u"BTRY", 0, entry.type, entry.bytes.data(),
                                static_cast<DWORD>(entry.bytes.size())),
                  entry.expected);
        store().setStorageFull(false);
        RegCloseKey(key);
        reopen();
        HKEY stored = nullptr;
        ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kMainKey, 0, KEY_READ, &stored), ERROR_SUCCESS);
        // Larger than the longest stored value, which has 5 bytes. The query replaces size with
        // the real length, and the resize cuts the buffer to it so that a length difference fails
        // the comparison.
        std::vector<BYTE> bytes(16);
        DWORD size = static_cast<DWORD>(bytes.size());
        DWORD type = REG_NONE;
        EXPECT_EQ(RegQueryValueEx(stored, u"BTRY", nullptr, &type, bytes.data(), &size), ERROR_SUCCESS);
        bytes.resize(size);
        EXPECT_EQ(type, entry.storedType);
        EXPECT_EQ(bytes, entry.storedBytes);
        RegCloseKey(stored);
    }
}

// Paths are known by their text between calls; each case opens a path (found or missing) twice,
// changes the keys, and opens it again.
TEST_F(RegistryFaults, KeyPathsOpenedAgainFollowEveryChangeToTheirKeys) {
    struct Case {
        const char* what;
        const char16_t* path;
        // Runs after the path has been opened twice, so whatever was remembered for its text is in
        // place when the keys change. The field expected is the result of the next open.
        std::function<void(RegistryStore&)> change;
        LONG expected;
    };
    const char16_t* const fresh = u"Software\\Norv\\Fresh";
    const std::vector<Case> cases = {
        {"a missing key made under another spelling", fresh,
         [](RegistryStore&) { RegCloseKey(create(HKEY_CURRENT_USER, u"SOFTWARE\\norv\\FRESH")); },
         ERROR_SUCCESS},
        {"a missing key made by an import", fresh,
         [](RegistryStore& store) {
             EXPECT_TRUE(store.importText("key HKCU\\Software\\Norv\\Fresh\n").ok());
         },
         ERROR_SUCCESS},
        {"a missing key made by an import that was undone", fresh,
         [](RegistryStore& store) {
             // Fresh exists for a moment inside the import. A path remembered during that time
             // must be forgotten when the import is undone.
             EXPECT_FALSE(store.importText(importUndoneAfter("HKCU\\Software\\Norv\\Fresh", "")).ok());
         },
         ERROR_FILE_NOT_FOUND},
        {"a key deleted with its parent", kMainKey,
         [](RegistryStore&) { RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Norv"); }, ERROR_FILE_NOT_FOUND},
        {"a key deleted and made again", kMainKey,
         [](RegistryStore&) {
             // The delete names the parent and not the remembered path, so forgetting just the
             // deleted key's own text would leave NorvPlus behind.
             RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Norv");
             HKEY again = create(HKEY_CURRENT_USER, kMainKey);
             EXPECT_EQ(setDword(again, u"New", 1), ERROR_SUCCESS);
             RegCloseKey(again);
         },
         ERROR_SUCCESS},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Norv");
        RegCloseKey(create(HKEY_CURRENT_USER, kMainKey));
        bool existed = keyExists(HKEY_CURRENT_USER, entry.path);
        // The second open may be answered from memory and has to agree with the first, for a
        // missing key as well as for a found one.
        EXPECT_EQ(keyExists(HKEY_CURRENT_USER, entry.path), existed);
        entry.change(store());
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, entry.path, 0, KEY_READ, &key), entry.expected);
        if (key) {
            // The handle reaches the key the path names now, not one that was there before.
            DWORD value = 0;
            DWORD size = sizeof value;
            LONG read =
                RegQueryValueEx(key, u"New", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
            // Compares pointers, which works because the cases reuse the same constants. Of the
            // cases that open successfully, only the one made again uses kMainKey, and its change
            // wrote New. The Fresh keys have no values, so there the read must fail.
            EXPECT_EQ(read == ERROR_SUCCESS, entry.path == kMainKey);
            RegCloseKey(key);
        }
    }
}

TEST_F(RegistryFaults, ASecondHandsetOnTheSameStoreIsRefusedWhileTheFirstRuns) {
    // The fixture already holds this file with exclusive sharing. The refusal comes back as an
    // error text that names the file, and close() must release the file for the next open to
    // succeed.
    auto second = RegistryStore::open(storeFile(), RegistryStore::Sharing::Exclusive);
    ASSERT_FALSE(second.ok());
    EXPECT_NE(second.error().find("in use by another handset"), std::string::npos) << second.error();
    EXPECT_NE(second.error().find(storeFile().string()), std::string::npos) << second.error();
    close();
    auto afterwards = RegistryStore::open(storeFile(), RegistryStore::Sharing::Exclusive);
    EXPECT_TRUE(afterwards.ok()) << afterwards.error();
}

/// A file system of a fixed small size, mounted for the test (only root may mount one).
class SmallDisk {
  public:
    // The folder must exist before it can be a mount point. A failed mount is only recorded, and
    // the folder then lies on the ordinary disk, so check mounted() before fill() or the filler
    // would eat the real disk's space.
    explicit SmallDisk(const std::filesystem::path& folder) : m_folder(folder) {
        std::filesystem::create_directories(m_folder);
        m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    // An unmount is refused while files on the file system are open, so a store living here has to
    // be closed before this object goes.
    ~SmallDisk() {
        if (m_mounted) {
            ::umount(m_folder.c_str());
        }
    }
    bool mounted() const { return m_mounted; }

    /// Fills what is left of the disk, but for about leaveBytes.
    void fill(std::size_t leaveBytes) {
        // Appending lets a second call go on from the existing filler instead of starting it over.
        std::ofstream filler(m_folder / "filler", std::ios::binary | std::ios::app);
        std::vector<char> block(1024, 'f');
        while (true) {
            struct statvfs space {};
            ::statvfs(m_folder.c_str(), &space);
            // The flush hands each 1024-byte block to the file system, so the next statvfs()
            // counts it. With 4096-byte pages, fill(4096) stops at one free page. A failed
            // statvfs() leaves the zeroed struct, which reads as no space and ends the loop.
            if (static_cast<std::size_t>(space.f_bavail) * space.f_frsize <= leaveBytes ||
                !filler.write(block.data(), static_cast<std::streamsize>(block.size())) || !filler.flush()) {
                break;
            }
        }
    }
    // The stream in fill() is closed by now, so removing the file really frees its blocks.
    void makeRoom() { std::filesystem::remove(m_folder / "filler"); }

  private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
};

class RegistryFullDisk : public RegistryTest {
  protected:
    void SetUp() override {
        RegistryTest::SetUp();
        close();
        m_disk = std::make_unique<SmallDisk>(m_folder / "disk");
        if (!m_disk->mounted()) {
            // Skipping leaves SetUp() here with no store open. TearDown() still runs and copes
            // with that.
            GTEST_SKIP() << "mounting a small file system needs root";
        }
        reopenOnDisk();
    }
    void TearDown() override {
        // The store goes before the disk, since its open file would keep the unmount from
        // succeeding. The base class closes once more, which does nothing then.
        close();
        m_disk.reset();
        RegistryTest::TearDown();
    }
    void reopenOnDisk() {
        close();
        auto opened =
            RegistryStore::open(m_folder / "disk" / "registry.db", RegistryStore::Sharing::Exclusive);
        ASSERT_TRUE(opened.ok()) << opened.error();
        m_store = std::move(opened.value());
        // The reporter belongs to the store object and has to be set again after each open. It
        // refers to this fixture, so the store must be closed before m_reports is destroyed, which
        // TearDown() sees to.
        m_store->setCommitReporter([this](const std::string& line) { m_reports.push_back(line); });
        platform::setCurrentRegistry(m_store.get());
    }

    std::unique_ptr<SmallDisk> m_disk;
    std::vector<std::string> m_reports;
};

TEST_F(RegistryFullDisk, AWriteTheDiskCannotTakeFailsAndEveryAcknowledgedWriteSurvives) {
    HKEY key = create(HKEY_CURRENT_USER, kMainKey);
    ASSERT_EQ(setDword(key, u"Acknowledged", 1), ERROR_SUCCESS);
    ASSERT_EQ(store().commitPending(), ERROR_SUCCESS);

    // Leaves about 4096 bytes, too little for the next write, which must fail itself and not leave
    // the error to a later commit.
    m_disk->fill(4096);
    EXPECT_EQ(setDword(key, u"BTRY", 50), ERROR_DISK_FULL);
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, kMainKey, u"BTRY"), kAbsent) << "a refused write leaves nothing";
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, kMainKey, u"Acknowledged"), 1u);

    m_disk->makeRoom();
    EXPECT_EQ(setDword(key, u"BTRY", 60), ERROR_SUCCESS);
    RegCloseKey(key);
    reopenOnDisk();
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, kMainKey, u"BTRY"), 60u);
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, kMainKey, u"Acknowledged"), 1u);
}

TEST_F(RegistryFullDisk, AGroupWhoseCommitFailsKeepsItsWritesAndCommitsThemWhenRoomReturns) {
    HKEY key = create(HKEY_CURRENT_USER, kMainKey);
    // Commits the key's creation on its own, so the group that fails below consists of the value
    // writes.
    ASSERT_EQ(store().commitPending(), ERROR_SUCCESS);
    // The writes fit when they are made; the disk fills up before the group is committed.
    std::u16string big(2000, u'b');
    for (int i = 0; i < 20; ++i) {
        std::u16string name = u"Value" + platform::fromUtf8(std::to_string(i));
        ASSERT_EQ(setText(key, name.c_str(), big), ERROR_SUCCESS);
    }
    ASSERT_EQ(setDword(key, u"BTRY", 77), ERROR_SUCCESS);
    m_disk->fill(0);
    EXPECT_EQ(store().commitPending(), ERROR_DISK_FULL);
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("could not commit"), std::string::npos) << m_reports[0];
    EXPECT_EQ(store().commitPending(), ERROR_DISK_FULL);
    EXPECT_EQ(m_reports.size(), 1u) << "a failure is reported once, not at every attempt";
    // Reads still see what was written.
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, kMainKey, u"BTRY"), 77u);

    m_disk->makeRoom();
    // Nothing is written again before this call, so it can only succeed in full if the failed
    // commits kept the group.
    EXPECT_EQ(store().commitPending(), ERROR_SUCCESS);
    ASSERT_EQ(m_reports.size(), 2u);
    EXPECT_NE(m_reports[1].find("committed again"), std::string::npos) << m_reports[1];
    RegCloseKey(key);
    reopenOnDisk();
    EXPECT_EQ(readDword(HKEY_CURRENT_USER, kMainKey, u"BTRY"), 77u);
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kMainKey, 0, KEY_READ, &again), ERROR_SUCCESS);
    DWORD size = 0;
    // Without a data buffer the call returns only the size. Value19 is the last of the twenty
    // texts, and 4002 bytes show that it was stored whole with its NUL.
    EXPECT_EQ(RegQueryValueEx(again, u"Value19", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, (big.size() + 1) * sizeof(char16_t));
    RegCloseKey(again);
}

} // namespace
} // namespace registry_test
