// The device registry store: the keys and values behind the registry calls, kept in one SQLite
// file of the device image (open, commit, text export and import, and the registry operations).
//
// The text format of exportText and importText is described in platform/host/registry_store.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/host/handle_table.h"
#include "platform/host/registry_store.h"
#include "platform/host/result.h"
#include "platform/registry.h"
#include "registry/sqlite.h"

namespace platform {

class RegistryStore {
  public:
    /// Shared: other connections (a registry tool) may read and write the file at the same time.
    /// Exclusive: the file is this store's alone until it is closed (a running device); another
    /// open fails as busy, and the store may keep what it has read (key ids) between calls.
    enum class Sharing { Shared, Exclusive };
    /// Whether a missing file is made afresh (a new image) or refused (an image that had a store).
    enum class WhenMissing { Create, Refuse };

    /// Opens the store in file, or creates a fresh one when the file does not exist and that is
    /// allowed. A file that is not a sound registry store (not a database, damaged, another schema,
    /// an unknown version) or that cannot be written fails with a message that names it; it is
    /// never replaced or rewritten.
    static Result<std::unique_ptr<RegistryStore>> open(const std::filesystem::path& file,
                                                       Sharing sharing = Sharing::Shared,
                                                       WhenMissing missing = WhenMissing::Create);
    /// Commits what is pending and closes the file. Every handle of the store becomes invalid.
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    const std::filesystem::path& file() const { return m_file; }

    /// Commits the open write group, if any. The commit survives a kill of the process; it is not
    /// synced to the disk (see flush). A commit that fails (a full disk) loses nothing: the group's
    /// writes stay visible to reads and are committed again at the next call. Returns
    /// ERROR_SUCCESS when nothing is left uncommitted.
    LONG commitPending();
    /// Commits and syncs everything written so far to the disk.
    LONG flush();
    /// Called with a line of text when a commit fails after having succeeded before, and when a
    /// commit succeeds again after failures.
    void setCommitReporter(std::function<void(const std::string&)> reporter) {
        m_reporter = std::move(reporter);
    }

    /// Faults for tests and the console: the next count writes fail with ERROR_CANTWRITE; with the
    /// storage full every write fails with ERROR_DISK_FULL, as it does when the host's disk has no
    /// room left for the group.
    void failNextWrites(int count) { m_failingWrites = count; }
    void setStorageFull(bool full) { m_storageFull = full; }
    /// Bytes the store appended to its journal file since it was opened: the real write cost of
    /// the commits (pages written, with their frame headers).
    std::uint64_t bytesWritten() const { return m_bytesWritten; }
    /// Commits made since the store was opened.
    std::uint64_t commitCount() const { return m_commitCount; }

    /// The key at path under root, and its whole subtree, in the text format above. Empty when
    /// root is not a root key or the key does not exist.
    std::string exportText(HKEY root, std::u16string_view path);
    /// Creates the keys and writes the values of a text in the format above.
    Status importText(std::string_view text);

    // Operations behind the registry calls. Each returns ERROR_SUCCESS or the call's error code;
    // paths use backslashes, names compare without regard to case.

    struct Value {
        std::u16string name;
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };
    /// What a query of a value gives: its type and bytes.
    struct ValueData {
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };
    struct KeyInfo {
        DWORD subKeys = 0;
        DWORD maxSubKeyLength = 0; // characters, without terminator
        DWORD values = 0;
        DWORD maxValueNameLength = 0; // characters, without terminator
        DWORD maxValueLength = 0;     // bytes
    };
    enum class CreateMode { OpenExisting, CreateMissing };

    LONG openKey(HKEY key, std::u16string_view path, CreateMode mode, HKEY* result, DWORD* disposition);
    LONG closeKey(HKEY key);
    /// On success value points at the value as the store holds it, valid until the next call on
    /// the store.
    LONG queryValue(HKEY key, std::u16string_view name, const ValueData*& value);
    LONG setValue(HKEY key, std::u16string_view name, DWORD type, std::span<const BYTE> data);
    LONG deleteValue(HKEY key, std::u16string_view name);
    LONG deleteKey(HKEY key, std::u16string_view path);
    LONG enumKey(HKEY key, DWORD index, std::u16string& name);
    LONG enumValue(HKEY key, DWORD index, Value& value);
    LONG queryInfo(HKEY key, KeyInfo& info);
    /// ERROR_SUCCESS when key names a live key of this store.
    LONG checkKey(HKEY key);
    /// The full path of the key a handle names, from its root's short name (`HKCU\Software\Norv`),
    /// for traces; empty when the handle names no live key.
    std::u16string keyPath(HKEY key);

  private:
    struct PrivateTag {};

  public:
    RegistryStore(PrivateTag, std::filesystem::path file);

  private:
    using KeyId = std::int64_t;
    struct OpenKey {
        KeyId id;
        /// The key generation at which the key was last known to exist.
        std::uint64_t checkedGeneration = 0;
    };
    /// One write of the open group, kept so that the group can be redone if its commit fails. The
    /// group's entries keep their room between groups, so that a steady cycle of writes allocates
    /// nothing.
    struct GroupWrite {
        enum class Kind { InsertKey, SetValue, DeleteValue, DeleteSubtree };
        Kind kind;
        KeyId key = 0;    // the key written, deleted or created
        KeyId parent = 0; // InsertKey: the new key's parent
        std::string name{};
        std::string foldedName{};
        DWORD type = REG_NONE;
        std::vector<BYTE> data{};
    };
    struct ChildName {
        KeyId parent;
        std::string foldedName;
        bool operator==(const ChildName&) const = default;
    };
    struct ChildNameHash {
        std::size_t operator()(const ChildName& child) const {
            return std::hash<std::string>()(child.foldedName) ^ (std::hash<KeyId>()(child.parent) * 31);
        }
    };
    /// A key path exactly as a caller wrote it (its UTF-16 units as bytes, which hash and compare
    /// fastest), below the key it starts from.
    struct KeyPath {
        KeyId parent;
        std::string units;
        bool operator==(const KeyPath&) const = default;
    };
    struct KeyPathHash {
        std::size_t operator()(const KeyPath& key) const {
            return std::hash<std::string>()(key.units) ^ (std::hash<KeyId>()(key.parent) * 31);
        }
    };
    /// Whether a write call runs in a savepoint of its own. A call of a single statement does not
    /// need one: SQLite undoes a failing statement by itself, and the group around it stays.
    enum class WriteScope { SingleStatement, Savepoint };
    /// One write call in progress: where its writes start in the group, and how it is undone.
    struct WriteCall {
        std::size_t firstWrite = 0;
        WriteScope scope = WriteScope::Savepoint;
    };

    Status initialise(Sharing sharing);
    Status checkSchema();
    void prepareStatements();

    /// The key a handle names: ERROR_INVALID_HANDLE for a closed or forged handle, ERROR_KEY_DELETED
    /// for a handle whose key was deleted since it was opened.
    LONG resolve(HKEY key, KeyId& id);
    /// The key a handle names and the names of a path below it, checked as splitPath checks them.
    LONG resolvePath(HKEY key, std::u16string_view path, KeyId& id, std::vector<std::u16string_view>& parts);
    bool keyExists(KeyId id);
    std::optional<KeyId> findChild(KeyId parent, std::u16string_view name);
    LONG createChild(KeyId parent, std::u16string_view name, KeyId& id);
    std::u16string keyName(KeyId id);

    /// Starts the grouped write transaction if none is open, and, when the scope asks for one, a
    /// savepoint for one operation that writes about payloadBytes. Fails with ERROR_DISK_FULL when
    /// the disk has no room for it.
    LONG beginWrite(std::size_t payloadBytes, WriteScope scope, WriteCall& call);
    /// Ends the operation (kept on success; on failure its savepoint undone and its writes dropped
    /// from the group), and commits the group when it has been open too long.
    LONG endWrite(LONG result, const WriteCall& call);
    /// Opens the group's transaction, redoing the writes of a group whose commit failed.
    LONG openGroup();
    bool hasRoomFor(std::size_t payloadBytes);
    /// The fault injected for the next write, if any (a failing write is used up by this).
    LONG injectedFault();
    /// Commits the group when it has been open longer than the bound (never inside an import).
    void commitIfOld();
    void readFreeSpace();
    /// Forgets every id, value and check kept between calls (after a rollback or a key deletion).
    void forgetKnownKeys();
    /// Keeps what a path led to (a key, or nothing), unless known keys were forgotten since
    /// generation, which was current when the path was looked up.
    void rememberPath(KeyId start, std::u16string_view path, std::optional<KeyId> id,
                      std::uint64_t generation);
    /// Keeps a value as the file now holds it (nothing: it is missing), in the room of the entry
    /// kept for it before if there is one.
    void rememberValue(const ChildName& name, DWORD type, std::span<const BYTE> data);
    void rememberMissingValue(const ChildName& name);
    int apply(const GroupWrite& write);
    /// The group's next entry, emptied, its room kept from earlier groups.
    GroupWrite& nextWrite(GroupWrite::Kind kind, KeyId key);
    /// Applies the entry nextWrite gave and keeps it with the group when it succeeds.
    LONG record(GroupWrite& write);
    /// Drops the group's entries (after its commit), keeping their room unless the group was large.
    void clearGroup();
    /// Runs a transaction statement and resets it.
    int control(registry::Statement& statement);
    void report(const std::string& line);
    LONG failure(int sqliteResult, bool writing);
    /// Steps a query that yields at most one row: ERROR_SUCCESS on a row (left for the caller to
    /// read and reset), whenNone when there is no row, the failure otherwise.
    LONG stepOne(registry::Statement& query, LONG whenNone);
    /// Reads the one value row of a query (name, type, data), then resets it.
    LONG readValue(registry::Statement& query, LONG whenNone, Value& value);
    /// The same without the name.
    LONG readValueData(registry::Statement& query, LONG whenNone, ValueData& value);
    /// Counts the journal bytes of each commit and checkpoints the journal when it grows large.
    int checkpoint(sqlite3* connection, const char* databaseName);
    static int onJournalCommit(void* self, sqlite3* connection, const char* databaseName, int pagesInJournal);

    /// The store's folder, kept open so that reading its disk's free space walks no path.
    class FolderDescriptor {
      public:
        FolderDescriptor() = default;
        explicit FolderDescriptor(const std::filesystem::path& folder);
        ~FolderDescriptor();
        FolderDescriptor(const FolderDescriptor&) = delete;
        FolderDescriptor& operator=(const FolderDescriptor&) = delete;
        int get() const { return m_descriptor; }

      private:
        int m_descriptor = -1;
    };

    std::filesystem::path m_file;
    FolderDescriptor m_folder;
    registry::Database m_database;
    HandleTable<OpenKey> m_handles{HandleKind::RegistryKey};
    bool m_exclusive = false;
    /// Child key ids by parent and folded name, misses too; kept only while the file is ours alone.
    std::unordered_map<ChildName, std::optional<KeyId>, ChildNameHash> m_knownChildren;
    /// Values by key id and folded name as last read, written or found missing, kept only while
    /// the file is ours alone; a failed write or a deletion drops the value's entry, a key deletion
    /// or a rollback drops them all.
    std::unordered_map<ChildName, std::optional<ValueData>, ChildNameHash> m_knownValues;
    /// Key ids by the key a path starts from and the path as written, misses too; kept only while
    /// the file is ours alone, so that a path opened again costs one look-up.
    std::unordered_map<KeyPath, std::optional<KeyId>, KeyPathHash> m_knownPaths;
    /// Where a value read is kept when the store keeps no values between calls.
    ValueData m_readValue;
    /// Room reused by every look-up of a child or a value name, so a look-up allocates nothing.
    ChildName m_childLookup{};
    KeyPath m_pathLookup{};
    std::string m_foldedName;
    std::vector<std::u16string_view> m_pathParts;
    /// Moves on whenever a key may have gone (a deletion, a rollback), so that handles check again.
    std::uint64_t m_keyGeneration = 1;
    /// The group's writes are the first m_groupWriteCount entries; the rest are room kept.
    std::vector<GroupWrite> m_groupWrites;
    std::size_t m_groupWriteCount = 0;
    /// Nested imports: while one runs, the group is not committed halfway.
    int m_importDepth = 0;
    std::uint64_t m_groupCostBytes = 0;
    /// The disk's free space when the group started (or when a write last found too little).
    std::uint64_t m_freeBytes = 0;
    int m_failingWrites = 0;
    bool m_storageFull = false;
    int m_failedCommits = 0;
    std::function<void(const std::string&)> m_reporter;
    std::chrono::steady_clock::time_point m_transactionStart;
    std::uint64_t m_commitCount = 0;
    std::uint64_t m_bytesWritten = 0;
    int m_pageSize = 4096;
    int m_journalPages = 0;

    registry::Statement m_begin;
    registry::Statement m_commit;
    registry::Statement m_rollback;
    registry::Statement m_savepoint;
    registry::Statement m_release;
    registry::Statement m_rollbackToSavepoint;
    registry::Statement m_insertKeyWithId;
    registry::Statement m_keyExists;
    registry::Statement m_findChild;
    registry::Statement m_insertKey;
    registry::Statement m_keyName;
    registry::Statement m_keyParent;
    registry::Statement m_childByIndex;
    registry::Statement m_findValue;
    registry::Statement m_updateValue;
    registry::Statement m_insertValue;
    registry::Statement m_deleteValue;
    registry::Statement m_valueByIndex;
    registry::Statement m_deleteSubtreeValues;
    registry::Statement m_deleteSubtreeKeys;
    registry::Statement m_childNames;
    registry::Statement m_valueSizes;
};

/// The store that the registry calls use; set by the machine at boot and cleared at shutdown.
/// Without one the calls fail with ERROR_CANTOPEN.
void setCurrentRegistry(RegistryStore* store);
RegistryStore* currentRegistry();

} // namespace platform
