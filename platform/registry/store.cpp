// The registry store on SQLite.
//
// Layout: table `keys` holds every key (the three roots have fixed ids and no parent), table `vals`
// every value; both keep each name as written and, beside it, its case-folded form, which is what
// lookups and the sort order of subkeys use. Values are listed in id order, which is the order
// they were first written: overwriting a value updates its row in place. Key ids are never reused
// (AUTOINCREMENT), so a handle to a deleted key can never reach a key created later. Table
// `registry_format` marks the file as a registry store and names its layout version.
//
// Durability: the file runs in WAL mode with synchronous=NORMAL. A commit appends to the journal
// without syncing it, which survives the handset process being killed (the data sits in the host's
// page cache and the next open replays the journal). A power loss or host crash can lose the
// commits made since the last sync: the journal is synced at every checkpoint (each flush, and
// whenever the journal reaches 1000 pages). The database stays consistent in every case.
//
// Statements are reset as soon as their row has been read: one left on a row would keep a read
// transaction open, which hides other connections' commits and stops checkpoints.
//
// Grouping: writes run inside one long write transaction that commitPending() ends, so a burst of
// value writes costs one commit. A write also commits the group itself when the group is older
// than kMaxGroupAge of host time, which bounds what a kill can lose even if nobody calls
// commitPending(). A call of several statements runs in its own savepoint so that a failing call
// leaves nothing half done inside the group; a call of one statement needs none, since SQLite undoes
// a failing statement by itself.
//
// A full disk: a write is refused with ERROR_DISK_FULL when the disk has no room for the group
// (the free space read when the group starts, less a pessimistic cost of every write so far and a
// reserve for checkpoints). A commit can still fail; SQLite may then roll the group back, so the
// store keeps each write of the group and redoes them all in a new transaction: nothing a caller
// was told had been written is lost, reads go on seeing it, and the next commit tries again.
//
// Known keys: while the file is the store's alone (Sharing::Exclusive), child key ids are kept by
// parent and name, and whole paths by the key they start from and their text as written, misses
// too; a handle is checked against the store only when a key may have gone since its last check
// (m_keyGeneration moves on at every key deletion and rollback). Values are kept as last read or
// written; a value written again with the same type and bytes changes nothing in the file, so it
// runs no statement and opens no group (a steady status publication then costs no commit at all).
// Such a write needs no room on the disk; injected faults still fail it.
#include "registry/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

#include "kernel/machine_context.h"
#include "platform/host/utf.h"

namespace platform {

namespace {

using registry::Database;
using registry::Statement;

constexpr std::int64_t kLocalMachineId = 1;
constexpr std::int64_t kCurrentUserId = 2;
constexpr std::int64_t kClassesRootId = 3;
constexpr const char* kFormatName = "device-registry";
constexpr const char* kFormatVersion = "1";
constexpr auto kMaxGroupAge = std::chrono::milliseconds(100);
constexpr int kCheckpointPages = 1000;
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;
/// Values, and paths, kept between reads before the store starts again with none.
constexpr std::size_t kMaxKnownValues = 4096;
/// Larger values are read from the file each time, so that what is kept stays small.
constexpr std::size_t kMaxKnownValueBytes = 4096;
constexpr std::size_t kMaxKnownPaths = 4096;
/// Entries of the group whose room is kept after its commit; a larger group (an import) gives the
/// rest back.
constexpr std::size_t kKeptGroupEntries = 64;
// Each page written to the journal carries a frame header of this size.
constexpr std::uint64_t kJournalFrameHeaderBytes = 24;
// What one write may cost on the disk at the most, in pages: the value's table and index pages and
// the key id sequence, each written to the journal once per commit.
constexpr std::uint64_t kPagesPerWrite = 3;
// Room kept free beyond the group for checkpoints, which copy the journal into the database.
constexpr std::uint64_t kReservePages = 16;

constexpr std::string_view kSchema = R"sql(
CREATE TABLE registry_format(name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER, name TEXT NOT NULL,
                  folded TEXT NOT NULL);
CREATE UNIQUE INDEX keys_by_name ON keys(parent, folded);
CREATE TABLE vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL, name TEXT NOT NULL,
                  folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL);
CREATE UNIQUE INDEX vals_by_name ON vals(key, folded);
INSERT INTO keys(id, parent, name, folded) VALUES
    (1, NULL, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine'),
    (2, NULL, 'HKEY_CURRENT_USER', 'hkey_current_user'),
    (3, NULL, 'HKEY_CLASSES_ROOT', 'hkey_classes_root');
)sql";

std::optional<std::int64_t> rootId(HKEY key) {
    if (key == HKEY_LOCAL_MACHINE) {
        return kLocalMachineId;
    }
    if (key == HKEY_CURRENT_USER) {
        return kCurrentUserId;
    }
    if (key == HKEY_CLASSES_ROOT) {
        return kClassesRootId;
    }
    return std::nullopt;
}

/// The folded form of a name as the store keeps it, written into out (whose room is reused): ASCII
/// folds unit by unit, anything else through foldCase.
void foldInto(std::u16string_view name, std::string& out) {
    out.resize(name.size());
    char* target = out.data();
    for (char16_t c : name) {
        if (c >= 0x80) {
            out = toUtf8(foldCase(name));
            return;
        }
        *target++ = static_cast<char>(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
    }
}

/// A name in UTF-8 written into out, whose room is reused.
void utf8Into(std::u16string_view name, std::string& out) {
    out.resize(name.size());
    char* target = out.data();
    for (char16_t c : name) {
        if (c >= 0x80) {
            out = toUtf8(name);
            return;
        }
        *target++ = static_cast<char>(c);
    }
}

/// Splits a key path at its backslashes. One leading and one trailing backslash are tolerated;
/// an empty name between two backslashes or an overlong name is not.
LONG splitPath(std::u16string_view path, std::vector<std::u16string_view>& parts) {
    if (!path.empty() && path.front() == u'\\') {
        path.remove_prefix(1);
    }
    if (!path.empty() && path.back() == u'\\') {
        path.remove_suffix(1);
    }
    if (path.empty()) {
        return ERROR_SUCCESS;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t end = path.find(u'\\', start);
        std::u16string_view part =
            path.substr(start, end == std::u16string_view::npos ? path.size() - start : end - start);
        if (part.empty() || part.size() > kMaxKeyNameLength) {
            return ERROR_INVALID_PARAMETER;
        }
        parts.push_back(part);
        if (end == std::u16string_view::npos) {
            return ERROR_SUCCESS;
        }
        start = end + 1;
    }
}

std::string describe(const std::filesystem::path& file, std::string_view problem) {
    return "registry store " + file.string() + ": " + std::string(problem);
}

/// Syncs a folder so that a file just linked into it keeps its name after a power loss.
void syncFolder(const std::filesystem::path& folder) {
    int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

/// Reads the start of an existing file and tells whether it can be an SQLite database at all: the
/// magic text and a size that is a whole number of pages. A truncated file usually fails here.
std::optional<std::string> checkFileShape(const std::filesystem::path& file) {
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    if (error) {
        return "cannot be read (" + error.message() + ")";
    }
    if (size == 0) {
        return "is empty (truncated?)";
    }
    std::ifstream stream(file, std::ios::binary);
    std::array<char, 18> header{};
    if (!stream.read(header.data(), header.size())) {
        return "is too short to be a registry store (truncated?)";
    }
    if (std::memcmp(header.data(), "SQLite format 3", 16) != 0) {
        return "is not a registry store (not a database file)";
    }
    std::uint32_t pageSize = (static_cast<std::uint32_t>(static_cast<unsigned char>(header[16])) << 8) |
                             static_cast<unsigned char>(header[17]);
    if (pageSize == 1) {
        pageSize = 65536;
    }
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        return "is damaged (bad page size in its header)";
    }
    if (size % pageSize != 0) {
        return "is damaged (its size is not a whole number of pages: truncated?)";
    }
    return std::nullopt;
}

/// Creates a fresh store under a temporary name and links it into place only once it is complete,
/// so that a crash during creation never leaves a half-made store under the real name, and an
/// existing file is never overwritten.
Status createFresh(const std::filesystem::path& file) {
    std::filesystem::path temporary = file;
    temporary += ".new";
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    {
        Database database;
        if (database.open(temporary, Database::OpenMode::CreateIfMissing) != SQLITE_OK) {
            return Error{describe(file, "cannot be created (" + database.error() + ")")};
        }
        std::string script = "PRAGMA synchronous=FULL; BEGIN;";
        script += kSchema;
        script += "INSERT INTO registry_format VALUES ('format', '";
        script += kFormatName;
        script += "'), ('version', '";
        script += kFormatVersion;
        script += "'); COMMIT;";
        if (database.execute(script) != SQLITE_OK) {
            std::string message = database.error();
            std::filesystem::remove(temporary, ignored);
            return Error{describe(file, "cannot be created (" + message + ")")};
        }
    }
    if (::link(temporary.c_str(), file.c_str()) != 0) {
        int error = errno;
        std::filesystem::remove(temporary, ignored);
        return Error{describe(file, "cannot be created (" + std::generic_category().message(error) + ")")};
    }
    std::filesystem::remove(temporary, ignored);
    syncFolder(file.parent_path());
    return Ok{};
}

} // namespace

void setCurrentRegistry(RegistryStore* store) {
    kernel::currentContext().setCurrent(store);
}
RegistryStore* currentRegistry() {
    return kernel::currentContext().current<RegistryStore>();
}

RegistryStore::RegistryStore(PrivateTag, std::filesystem::path file)
    : m_file(std::move(file)), m_folder(m_file.parent_path()) {}

RegistryStore::~RegistryStore() {
    commitPending();
    if (m_groupWriteCount > 0) {
        report(describe(m_file,
                        "closed with " + std::to_string(m_groupWriteCount) + " writes it could not commit"));
    }
    if (currentRegistry() == this) {
        setCurrentRegistry(nullptr);
    }
}

Result<std::unique_ptr<RegistryStore>> RegistryStore::open(const std::filesystem::path& file, Sharing sharing,
                                                           WhenMissing missing) {
    std::error_code error;
    bool exists = std::filesystem::exists(file, error);
    if (error) {
        return Error{describe(file, "cannot be read (" + error.message() + ")")};
    }
    if (exists) {
        if (!std::filesystem::is_regular_file(file, error)) {
            return Error{describe(file, "is not a file")};
        }
        if (auto problem = checkFileShape(file)) {
            return Error{describe(file, *problem)};
        }
        // The store writes the file and its journal beside it; either refused makes every write fail.
        std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
        for (const std::filesystem::path& needed : {file, folder}) {
            if (::access(needed.c_str(), W_OK) != 0) {
                return Error{describe(file, "is read-only (" + needed.string() + ": " +
                                                std::generic_category().message(errno) + ")")};
            }
        }
    } else if (missing == WhenMissing::Refuse) {
        return Error{
            describe(file, "is missing: the image is damaged (a store is never made afresh for it)")};
    } else if (Status created = createFresh(file); !created) {
        return Error{created.error()};
    }

    auto store = std::make_unique<RegistryStore>(PrivateTag{}, file);
    if (store->m_database.open(file, Database::OpenMode::ExistingOnly) != SQLITE_OK) {
        return Error{describe(file, "cannot be opened (" + store->m_database.error() + ")")};
    }
    if (Status ready = store->initialise(sharing); !ready) {
        return Error{ready.error()};
    }
    return store;
}

Status RegistryStore::initialise(Sharing sharing) {
    // Only reads happen until the file has proven to be a sound store of ours.
    sqlite3_busy_timeout(m_database.handle(), 2000);
    if (sharing == Sharing::Exclusive) {
        // Set before the first read: the lock is taken then and kept, and the journal's index
        // lives in this process's memory instead of a shared file.
        if (m_database.execute("PRAGMA locking_mode=EXCLUSIVE") != SQLITE_OK) {
            return Error{describe(m_file, "cannot be locked (" + m_database.error() + ")")};
        }
        m_exclusive = true;
    }
    {
        Statement check(m_database, "PRAGMA quick_check");
        int result = check.valid() ? check.step() : sqlite3_errcode(m_database.handle());
        if ((result & 0xff) == SQLITE_BUSY) {
            return Error{describe(m_file, "is in use by another handset")};
        }
        if (!check.valid()) {
            return Error{describe(m_file, "is not a registry store (" + m_database.error() + ")")};
        }
        if (result != SQLITE_ROW) {
            return Error{describe(m_file, "is damaged (" + m_database.error() + ")")};
        }
        std::string verdict = check.text(0);
        if (verdict != "ok") {
            return Error{describe(m_file, "is damaged (" + verdict + ")")};
        }
    }
    if (Status schema = checkSchema(); !schema) {
        return schema;
    }

    Statement journal(m_database, "PRAGMA journal_mode=WAL");
    if (!journal.valid() || journal.step() != SQLITE_ROW || journal.text(0) != "wal") {
        if ((sqlite3_errcode(m_database.handle()) & 0xff) == SQLITE_BUSY) {
            return Error{describe(m_file, "is in use by another handset")};
        }
        return Error{describe(m_file, "cannot use its journal (" + m_database.error() + ")")};
    }
    if (m_database.execute("PRAGMA synchronous=NORMAL") != SQLITE_OK) {
        return Error{describe(m_file, "cannot be configured (" + m_database.error() + ")")};
    }
    Statement pageSize(m_database, "PRAGMA page_size");
    if (pageSize.valid() && pageSize.step() == SQLITE_ROW) {
        m_pageSize = static_cast<int>(pageSize.integer(0));
    }
    sqlite3_wal_hook(m_database.handle(), &RegistryStore::onJournalCommit, this);
    return Ok{};
}

Status RegistryStore::checkSchema() {
    Statement format(m_database, "SELECT name, value FROM registry_format");
    if (!format.valid()) {
        return Error{describe(m_file, "is not a registry store (no format marker)")};
    }
    std::optional<std::string> name;
    std::optional<std::string> version;
    while (format.step() == SQLITE_ROW) {
        if (format.text(0) == "format") {
            name = format.text(1);
        } else if (format.text(0) == "version") {
            version = format.text(1);
        }
    }
    if (name != kFormatName) {
        return Error{describe(m_file, "is not a registry store (wrong format marker)")};
    }
    if (version != kFormatVersion) {
        return Error{describe(m_file, "has registry layout version " + version.value_or("(none)") +
                                          ", which this handset cannot read")};
    }
    prepareStatements();
    for (const Statement* statement : {&m_begin,
                                       &m_commit,
                                       &m_rollback,
                                       &m_savepoint,
                                       &m_release,
                                       &m_rollbackToSavepoint,
                                       &m_insertKeyWithId,
                                       &m_keyExists,
                                       &m_findChild,
                                       &m_insertKey,
                                       &m_keyName,
                                       &m_keyParent,
                                       &m_childByIndex,
                                       &m_findValue,
                                       &m_updateValue,
                                       &m_insertValue,
                                       &m_deleteValue,
                                       &m_valueByIndex,
                                       &m_deleteSubtreeValues,
                                       &m_deleteSubtreeKeys,
                                       &m_childNames,
                                       &m_valueSizes}) {
        if (!statement->valid()) {
            return Error{
                describe(m_file, "is not a registry store (wrong tables: " + m_database.error() + ")")};
        }
    }
    for (KeyId root : {kLocalMachineId, kCurrentUserId, kClassesRootId}) {
        if (!keyExists(root)) {
            return Error{describe(m_file, "is damaged (a root key is missing)")};
        }
    }
    return Ok{};
}

void RegistryStore::prepareStatements() {
    m_begin = Statement(m_database, "BEGIN IMMEDIATE");
    m_commit = Statement(m_database, "COMMIT");
    m_rollback = Statement(m_database, "ROLLBACK");
    m_savepoint = Statement(m_database, "SAVEPOINT registry_call");
    m_release = Statement(m_database, "RELEASE registry_call");
    m_rollbackToSavepoint = Statement(m_database, "ROLLBACK TO registry_call");
    m_insertKeyWithId =
        Statement(m_database, "INSERT INTO keys(id, parent, name, folded) VALUES (?1, ?2, ?3, ?4)");
    m_keyExists = Statement(m_database, "SELECT 1 FROM keys WHERE id = ?1");
    m_findChild = Statement(m_database, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
    m_insertKey = Statement(m_database, "INSERT INTO keys(parent, name, folded) VALUES (?1, ?2, ?3)");
    m_keyName = Statement(m_database, "SELECT name FROM keys WHERE id = ?1");
    m_keyParent = Statement(m_database, "SELECT parent, name FROM keys WHERE id = ?1");
    m_childByIndex = Statement(
        m_database, "SELECT name FROM keys WHERE parent = ?1 ORDER BY folded, name LIMIT 1 OFFSET ?2");
    m_findValue = Statement(m_database, "SELECT name, type, data FROM vals WHERE key = ?1 AND folded = ?2");
    m_updateValue =
        Statement(m_database, "UPDATE vals SET type = ?3, data = ?4 WHERE key = ?1 AND folded = ?2");
    m_insertValue =
        Statement(m_database, "INSERT INTO vals(key, folded, type, data, name) VALUES (?1, ?2, ?3, ?4, ?5)");
    m_deleteValue = Statement(m_database, "DELETE FROM vals WHERE key = ?1 AND folded = ?2");
    m_valueByIndex = Statement(
        m_database, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    constexpr std::string_view subtree =
        "(WITH RECURSIVE subtree(id) AS (SELECT ?1 UNION ALL "
        "SELECT keys.id FROM keys JOIN subtree ON keys.parent = subtree.id) SELECT id FROM subtree)";
    m_deleteSubtreeValues = Statement(m_database, "DELETE FROM vals WHERE key IN " + std::string(subtree));
    m_deleteSubtreeKeys = Statement(m_database, "DELETE FROM keys WHERE id IN " + std::string(subtree));
    m_childNames = Statement(m_database, "SELECT name FROM keys WHERE parent = ?1");
    m_valueSizes = Statement(m_database, "SELECT name, length(data) FROM vals WHERE key = ?1");
}

LONG RegistryStore::commitPending() {
    if (!m_database.inTransaction()) {
        // A group whose commit failed and could not be redone is still waiting for its commit.
        if (m_groupWriteCount == 0) {
            return ERROR_SUCCESS;
        }
        if (LONG status = openGroup(); status != ERROR_SUCCESS) {
            return status;
        }
    }
    int result = control(m_commit);
    if (result == SQLITE_OK || result == SQLITE_DONE) {
        ++m_commitCount;
        clearGroup();
        m_groupCostBytes = 0;
        if (m_failedCommits > 0) {
            report(describe(m_file,
                            "committed again after " + std::to_string(m_failedCommits) + " failed commits"));
            m_failedCommits = 0;
        }
        return ERROR_SUCCESS;
    }
    LONG status = failure(result, true);
    if (m_failedCommits++ == 0) {
        report(describe(m_file, "could not commit (" + m_database.error() + "); " +
                                    std::to_string(m_groupWriteCount) + " writes kept for the next commit"));
    }
    // SQLite may or may not have rolled the group back; either way it is redone from the writes kept,
    // so that reads see every write made.
    if (m_database.inTransaction()) {
        control(m_rollback);
    }
    forgetKnownKeys();
    openGroup();
    return status;
}

LONG RegistryStore::flush() {
    if (LONG status = commitPending(); status != ERROR_SUCCESS) {
        return status;
    }
    // With synchronous=NORMAL a checkpoint syncs the journal before it copies it into the database
    // and syncs the database after, which makes every commit so far durable.
    int result = checkpoint(m_database.handle(), nullptr);
    return result == SQLITE_OK ? ERROR_SUCCESS : failure(result, true);
}

int RegistryStore::onJournalCommit(void* self, sqlite3* connection, const char* databaseName,
                                   int pagesInJournal) {
    auto* store = static_cast<RegistryStore*>(self);
    // A smaller count than last time means the journal restarted after a checkpoint.
    int added =
        pagesInJournal >= store->m_journalPages ? pagesInJournal - store->m_journalPages : pagesInJournal;
    store->m_bytesWritten += static_cast<std::uint64_t>(added) *
                             (static_cast<std::uint64_t>(store->m_pageSize) + kJournalFrameHeaderBytes);
    store->m_journalPages = pagesInJournal;
    // Taking over the hook replaces SQLite's automatic checkpoint, so it is done here.
    if (pagesInJournal >= kCheckpointPages) {
        store->checkpoint(connection, databaseName);
    }
    return SQLITE_OK;
}

int RegistryStore::checkpoint(sqlite3* connection, const char* databaseName) {
    int framesInJournal = 0;
    int framesCopied = 0;
    int result = sqlite3_wal_checkpoint_v2(connection, databaseName, SQLITE_CHECKPOINT_PASSIVE,
                                           &framesInJournal, &framesCopied);
    // A journal copied completely starts again from its beginning at the next commit.
    if (result == SQLITE_OK && framesCopied == framesInJournal) {
        m_journalPages = 0;
    }
    return result;
}

LONG RegistryStore::failure(int sqliteResult, bool writing) {
    switch (sqliteResult & 0xff) {
    case SQLITE_FULL:
        return ERROR_DISK_FULL;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ERROR_REGISTRY_CORRUPT;
    case SQLITE_NOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
}

int RegistryStore::control(Statement& statement) {
    int result = statement.step();
    statement.reset();
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

void RegistryStore::report(const std::string& line) {
    if (m_reporter) {
        m_reporter(line);
    }
}

LONG RegistryStore::openGroup() {
    int result = control(m_begin);
    if (result != SQLITE_OK) {
        return failure(result, true);
    }
    m_transactionStart = std::chrono::steady_clock::now();
    readFreeSpace();
    for (std::size_t i = 0; i < m_groupWriteCount; ++i) {
        if (int redone = apply(m_groupWrites[i]); redone != SQLITE_DONE) {
            // Left for the next commit to redo again; until then reads do not see the group.
            control(m_rollback);
            forgetKnownKeys();
            return failure(redone, true);
        }
    }
    return ERROR_SUCCESS;
}

void RegistryStore::readFreeSpace() {
    struct statvfs space {};
    int result = -1;
    if (m_folder.get() >= 0) {
        result = ::fstatvfs(m_folder.get(), &space);
    } else {
        std::filesystem::path folder = m_file.parent_path();
        result = ::statvfs(folder.empty() ? "." : folder.c_str(), &space);
    }
    m_freeBytes =
        result == 0 ? static_cast<std::uint64_t>(space.f_bavail) * static_cast<std::uint64_t>(space.f_frsize)
                    : UINT64_MAX;
}

RegistryStore::FolderDescriptor::FolderDescriptor(const std::filesystem::path& folder)
    : m_descriptor(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

RegistryStore::FolderDescriptor::~FolderDescriptor() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

bool RegistryStore::hasRoomFor(std::size_t payloadBytes) {
    std::uint64_t frame = static_cast<std::uint64_t>(m_pageSize) + kJournalFrameHeaderBytes;
    std::uint64_t cost = kPagesPerWrite * frame + payloadBytes;
    std::uint64_t needed = m_groupCostBytes + cost + kReservePages * frame;
    // The free space is read once a group; a refusal looks again, since room may have come back.
    if (needed > m_freeBytes && (readFreeSpace(), needed > m_freeBytes)) {
        return false;
    }
    m_groupCostBytes += cost;
    return true;
}

LONG RegistryStore::injectedFault() {
    if (m_failingWrites > 0) {
        --m_failingWrites;
        return ERROR_CANTWRITE;
    }
    return m_storageFull ? ERROR_DISK_FULL : ERROR_SUCCESS;
}

LONG RegistryStore::beginWrite(std::size_t payloadBytes, WriteScope scope, WriteCall& call) {
    if (LONG fault = injectedFault(); fault != ERROR_SUCCESS) {
        return fault;
    }
    if (!m_database.inTransaction()) {
        if (LONG status = openGroup(); status != ERROR_SUCCESS) {
            return status;
        }
    }
    if (!hasRoomFor(payloadBytes)) {
        return ERROR_DISK_FULL;
    }
    call = WriteCall{.firstWrite = m_groupWriteCount, .scope = scope};
    if (scope == WriteScope::SingleStatement) {
        return ERROR_SUCCESS;
    }
    int result = control(m_savepoint);
    return result == SQLITE_OK ? ERROR_SUCCESS : failure(result, true);
}

LONG RegistryStore::endWrite(LONG result, const WriteCall& call) {
    if (result != ERROR_SUCCESS) {
        if (call.scope == WriteScope::Savepoint) {
            control(m_rollbackToSavepoint);
        }
        forgetKnownKeys();
        m_groupWriteCount = std::min(m_groupWriteCount, call.firstWrite);
    }
    if (call.scope == WriteScope::Savepoint) {
        control(m_release);
    }
    commitIfOld();
    return result;
}

void RegistryStore::commitIfOld() {
    if (m_importDepth == 0 && m_database.inTransaction() &&
        std::chrono::steady_clock::now() - m_transactionStart >= kMaxGroupAge) {
        commitPending();
    }
}

RegistryStore::GroupWrite& RegistryStore::nextWrite(GroupWrite::Kind kind, KeyId key) {
    if (m_groupWriteCount == m_groupWrites.size()) {
        m_groupWrites.emplace_back();
    }
    GroupWrite& write = m_groupWrites[m_groupWriteCount];
    write.kind = kind;
    write.key = key;
    write.parent = 0;
    write.name.clear();
    write.foldedName.clear();
    write.type = REG_NONE;
    write.data.clear();
    return write;
}

void RegistryStore::clearGroup() {
    m_groupWriteCount = 0;
    if (m_groupWrites.size() > kKeptGroupEntries) {
        m_groupWrites.resize(kKeptGroupEntries);
        m_groupWrites.shrink_to_fit();
    }
}

void RegistryStore::forgetKnownKeys() {
    m_knownChildren.clear();
    m_knownPaths.clear();
    m_knownValues.clear();
    ++m_keyGeneration;
}

int RegistryStore::apply(const GroupWrite& write) {
    if (write.kind == GroupWrite::Kind::SetValue || write.kind == GroupWrite::Kind::DeleteValue) {
        m_childLookup.parent = write.key;
        m_childLookup.foldedName = write.foldedName;
    }
    // A value deleted is read from the file again next time; one written is known as written.
    if (write.kind == GroupWrite::Kind::DeleteValue) {
        m_knownValues.erase(m_childLookup);
    } else if (write.kind == GroupWrite::Kind::DeleteSubtree) {
        m_knownValues.clear();
    }
    // Every text and byte bound below lives in write until the statement has run.
    switch (write.kind) {
    case GroupWrite::Kind::InsertKey:
        return m_insertKeyWithId.reset()
            .bind(1, write.key)
            .bind(2, write.parent)
            .bindBorrowed(3, write.name)
            .bindBorrowed(4, write.foldedName)
            .run();
    case GroupWrite::Kind::SetValue: {
        int result = m_updateValue.reset()
                         .bind(1, write.key)
                         .bindBorrowed(2, write.foldedName)
                         .bind(3, write.type)
                         .bindBlobBorrowed(4, write.data)
                         .run();
        if (result == SQLITE_DONE && m_database.changes() == 0) {
            result = m_insertValue.reset()
                         .bind(1, write.key)
                         .bindBorrowed(2, write.foldedName)
                         .bind(3, write.type)
                         .bindBlobBorrowed(4, write.data)
                         .bindBorrowed(5, write.name)
                         .run();
        }
        if (result == SQLITE_DONE) {
            rememberValue(m_childLookup, write.type, write.data);
        } else {
            m_knownValues.erase(m_childLookup);
        }
        return result;
    }
    case GroupWrite::Kind::DeleteValue:
        return m_deleteValue.reset().bind(1, write.key).bindBorrowed(2, write.foldedName).run();
    case GroupWrite::Kind::DeleteSubtree: {
        int result = m_deleteSubtreeValues.reset().bind(1, write.key).run();
        return result == SQLITE_DONE ? m_deleteSubtreeKeys.reset().bind(1, write.key).run() : result;
    }
    }
    return SQLITE_MISUSE;
}

LONG RegistryStore::record(GroupWrite& write) {
    int result = apply(write);
    if (result != SQLITE_DONE) {
        return failure(result, true);
    }
    ++m_groupWriteCount;
    return ERROR_SUCCESS;
}

bool RegistryStore::keyExists(KeyId id) {
    bool found = m_keyExists.reset().bind(1, id).step() == SQLITE_ROW;
    // A statement left on a row keeps a read transaction open.
    m_keyExists.reset();
    return found;
}

LONG RegistryStore::resolve(HKEY key, KeyId& id) {
    if (auto root = rootId(key)) {
        id = *root;
        return ERROR_SUCCESS;
    }
    OpenKey* open = m_handles.find(reinterpret_cast<std::uintptr_t>(key));
    if (!open) {
        return ERROR_INVALID_HANDLE;
    }
    if (!m_exclusive || open->checkedGeneration != m_keyGeneration) {
        if (!keyExists(open->id)) {
            return ERROR_KEY_DELETED;
        }
        open->checkedGeneration = m_keyGeneration;
    }
    id = open->id;
    return ERROR_SUCCESS;
}

std::optional<RegistryStore::KeyId> RegistryStore::findChild(KeyId parent, std::u16string_view name) {
    // The look-up key is kept between calls, so a name found in the cache costs no allocation.
    ChildName& child = m_childLookup;
    child.parent = parent;
    foldInto(name, child.foldedName);
    if (m_exclusive) {
        if (auto known = m_knownChildren.find(child); known != m_knownChildren.end()) {
            return known->second;
        }
    }
    Statement& find = m_findChild.reset().bind(1, parent).bind(2, child.foldedName);
    std::optional<KeyId> id;
    if (find.step() == SQLITE_ROW) {
        id = find.integer(0);
    }
    find.reset();
    if (m_exclusive) {
        m_knownChildren.emplace(child, id);
    }
    return id;
}

LONG RegistryStore::createChild(KeyId parent, std::u16string_view name, KeyId& id) {
    GroupWrite& write = nextWrite(GroupWrite::Kind::InsertKey, 0);
    write.parent = parent;
    utf8Into(name, write.name);
    foldInto(name, write.foldedName);
    int result = m_insertKey.reset()
                     .bind(1, parent)
                     .bindBorrowed(2, write.name)
                     .bindBorrowed(3, write.foldedName)
                     .run();
    if (result != SQLITE_DONE) {
        return failure(result, true);
    }
    id = sqlite3_last_insert_rowid(m_database.handle());
    write.key = id;
    ++m_groupWriteCount;
    if (m_exclusive) {
        m_knownChildren.insert_or_assign(ChildName{parent, write.foldedName}, id);
        // A path found missing before may lead to the new key now.
        m_knownPaths.clear();
    }
    return ERROR_SUCCESS;
}

std::u16string RegistryStore::keyName(KeyId id) {
    Statement& name = m_keyName.reset().bind(1, id);
    std::u16string result = name.step() == SQLITE_ROW ? fromUtf8(name.text(0)) : std::u16string();
    name.reset();
    return result;
}

std::u16string RegistryStore::keyPath(HKEY key) {
    KeyId id = 0;
    if (resolve(key, id) != ERROR_SUCCESS) {
        return {};
    }
    std::vector<std::u16string> names;
    // Bounded, so that a damaged store whose parents form a loop cannot hang a trace.
    for (int depth = 0; depth < 1024; ++depth) {
        if (id == kLocalMachineId || id == kCurrentUserId || id == kClassesRootId) {
            std::u16string path = id == kLocalMachineId ? u"HKLM" : id == kCurrentUserId ? u"HKCU" : u"HKCR";
            for (auto name = names.rbegin(); name != names.rend(); ++name) {
                path += u"\\" + *name;
            }
            return path;
        }
        Statement& row = m_keyParent.reset().bind(1, id);
        if (row.step() != SQLITE_ROW) {
            row.reset();
            return {};
        }
        id = row.integer(0);
        names.push_back(fromUtf8(row.text(1)));
        row.reset();
    }
    return {};
}

LONG RegistryStore::openKey(HKEY key, std::u16string_view path, CreateMode mode, HKEY* result,
                            DWORD* disposition) {
    KeyId start = 0;
    if (LONG status = resolve(key, start); status != ERROR_SUCCESS) {
        return status;
    }
    if (m_exclusive) {
        KeyPath& lookup = m_pathLookup;
        lookup.parent = start;
        lookup.units.assign(reinterpret_cast<const char*>(path.data()), path.size() * sizeof(char16_t));
        if (auto known = m_knownPaths.find(lookup); known != m_knownPaths.end()) {
            if (known->second) {
                if (disposition) {
                    *disposition = REG_OPENED_EXISTING_KEY;
                }
                *result = reinterpret_cast<HKEY>(m_handles.insert(OpenKey{*known->second, m_keyGeneration}));
                return ERROR_SUCCESS;
            }
            if (mode == CreateMode::OpenExisting) {
                return ERROR_FILE_NOT_FOUND;
            }
        }
    }
    // The parts' room is kept between calls; nothing below opens another key.
    std::vector<std::u16string_view>& parts = m_pathParts;
    parts.clear();
    if (LONG status = splitPath(path, parts); status != ERROR_SUCCESS) {
        return status;
    }
    // What this call finds is kept only if nothing known was forgotten meanwhile.
    std::uint64_t generation = m_keyGeneration;
    KeyId id = start;
    WriteCall call;
    bool writing = false;
    LONG status = ERROR_SUCCESS;
    for (std::u16string_view part : parts) {
        if (auto child = findChild(id, part)) {
            id = *child;
            continue;
        }
        if (mode == CreateMode::OpenExisting) {
            rememberPath(start, path, std::nullopt, generation);
            return ERROR_FILE_NOT_FOUND;
        }
        if (!writing) {
            // Each new key is a statement of its own: a savepoint undoes them all if one fails.
            if (status = beginWrite(path.size() * sizeof(char16_t), WriteScope::Savepoint, call);
                status != ERROR_SUCCESS) {
                return status;
            }
            writing = true;
        }
        if (status = createChild(id, part, id); status != ERROR_SUCCESS) {
            break;
        }
    }
    if (writing) {
        if (status = endWrite(status, call); status != ERROR_SUCCESS) {
            return status;
        }
    }
    rememberPath(start, path, id, generation);
    if (disposition) {
        *disposition = writing ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    *result = reinterpret_cast<HKEY>(m_handles.insert(OpenKey{id, m_keyGeneration}));
    return ERROR_SUCCESS;
}

void RegistryStore::rememberPath(KeyId start, std::u16string_view path, std::optional<KeyId> id,
                                 std::uint64_t generation) {
    if (!m_exclusive || generation != m_keyGeneration) {
        return;
    }
    if (m_knownPaths.size() >= kMaxKnownPaths) {
        m_knownPaths.clear();
    }
    m_knownPaths.insert_or_assign(KeyPath{start, std::string(reinterpret_cast<const char*>(path.data()),
                                                             path.size() * sizeof(char16_t))},
                                  id);
}

LONG RegistryStore::resolvePath(HKEY key, std::u16string_view path, KeyId& id,
                                std::vector<std::u16string_view>& parts) {
    if (LONG status = resolve(key, id); status != ERROR_SUCCESS) {
        return status;
    }
    return splitPath(path, parts);
}

LONG RegistryStore::checkKey(HKEY key) {
    KeyId id = 0;
    return resolve(key, id);
}

LONG RegistryStore::closeKey(HKEY key) {
    if (rootId(key)) {
        return ERROR_SUCCESS;
    }
    return m_handles.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegistryStore::queryValue(HKEY key, std::u16string_view name, const ValueData*& value) {
    KeyId id = 0;
    if (LONG status = resolve(key, id); status != ERROR_SUCCESS) {
        return status;
    }
    value = &m_readValue;
    if (!m_exclusive) {
        foldInto(name, m_foldedName);
        return readValueData(m_findValue.reset().bind(1, id).bindBorrowed(2, m_foldedName),
                             ERROR_FILE_NOT_FOUND, m_readValue);
    }
    ChildName& lookup = m_childLookup;
    lookup.parent = id;
    foldInto(name, lookup.foldedName);
    if (auto known = m_knownValues.find(lookup); known != m_knownValues.end()) {
        if (!known->second) {
            return ERROR_FILE_NOT_FOUND;
        }
        value = &*known->second;
        return ERROR_SUCCESS;
    }
    LONG status = readValueData(m_findValue.reset().bind(1, id).bindBorrowed(2, lookup.foldedName),
                                ERROR_FILE_NOT_FOUND, m_readValue);
    if (status == ERROR_SUCCESS) {
        rememberValue(lookup, m_readValue.type, m_readValue.data);
    } else if (status == ERROR_FILE_NOT_FOUND) {
        rememberMissingValue(lookup);
    }
    return status;
}

void RegistryStore::rememberValue(const ChildName& name, DWORD type, std::span<const BYTE> data) {
    if (!m_exclusive) {
        return;
    }
    auto known = m_knownValues.find(name);
    if (data.size() > kMaxKnownValueBytes) {
        if (known != m_knownValues.end()) {
            m_knownValues.erase(known);
        }
        return;
    }
    if (known == m_knownValues.end()) {
        if (m_knownValues.size() >= kMaxKnownValues) {
            // Names looked up once each (an enumeration by guesses) must not grow it for ever.
            m_knownValues.clear();
        }
        known = m_knownValues.emplace(name, std::nullopt).first;
    }
    std::optional<ValueData>& value = known->second;
    if (!value) {
        value.emplace();
    }
    value->type = type;
    value->data.assign(data.begin(), data.end());
}

void RegistryStore::rememberMissingValue(const ChildName& name) {
    if (m_knownValues.size() >= kMaxKnownValues) {
        m_knownValues.clear();
    }
    m_knownValues.insert_or_assign(name, std::nullopt);
}

LONG RegistryStore::setValue(HKEY key, std::u16string_view name, DWORD type, std::span<const BYTE> data) {
    KeyId id = 0;
    if (LONG status = resolve(key, id); status != ERROR_SUCCESS) {
        return status;
    }
    if (name.size() > kMaxValueNameLength) {
        return ERROR_INVALID_PARAMETER;
    }
    if (m_exclusive) {
        m_childLookup.parent = id;
        foldInto(name, m_childLookup.foldedName);
        auto known = m_knownValues.find(m_childLookup);
        if (known != m_knownValues.end() && known->second && known->second->type == type &&
            std::ranges::equal(known->second->data, data)) {
            // The file holds exactly this already: nothing is written, and no group is opened for
            // it. The write still meets the faults injected for writes.
            if (LONG fault = injectedFault(); fault != ERROR_SUCCESS) {
                return fault;
            }
            commitIfOld();
            return ERROR_SUCCESS;
        }
    }
    WriteCall call;
    if (LONG status =
            beginWrite(name.size() * sizeof(char16_t) + data.size(), WriteScope::SingleStatement, call);
        status != ERROR_SUCCESS) {
        return status;
    }
    GroupWrite& write = nextWrite(GroupWrite::Kind::SetValue, id);
    foldInto(name, write.foldedName);
    utf8Into(name, write.name);
    write.type = type;
    write.data.assign(data.begin(), data.end());
    return endWrite(record(write), call);
}

LONG RegistryStore::deleteValue(HKEY key, std::u16string_view name) {
    KeyId id = 0;
    if (LONG status = resolve(key, id); status != ERROR_SUCCESS) {
        return status;
    }
    WriteCall call;
    if (LONG status = beginWrite(0, WriteScope::SingleStatement, call); status != ERROR_SUCCESS) {
        return status;
    }
    GroupWrite& write = nextWrite(GroupWrite::Kind::DeleteValue, id);
    foldInto(name, write.foldedName);
    LONG status = record(write);
    if (status == ERROR_SUCCESS && m_database.changes() == 0) {
        status = ERROR_FILE_NOT_FOUND;
    }
    return endWrite(status, call);
}

LONG RegistryStore::deleteKey(HKEY key, std::u16string_view path) {
    KeyId id = 0;
    std::vector<std::u16string_view> parts;
    if (LONG status = resolvePath(key, path, id, parts); status != ERROR_SUCCESS) {
        return status;
    }
    for (std::u16string_view part : parts) {
        auto child = findChild(id, part);
        if (!child) {
            return ERROR_FILE_NOT_FOUND;
        }
        id = *child;
    }
    if (id == kLocalMachineId || id == kCurrentUserId || id == kClassesRootId) {
        return ERROR_ACCESS_DENIED;
    }
    // Two statements (the values, then the keys): a savepoint keeps a failure from doing half.
    WriteCall call;
    if (LONG status = beginWrite(0, WriteScope::Savepoint, call); status != ERROR_SUCCESS) {
        return status;
    }
    LONG status = record(nextWrite(GroupWrite::Kind::DeleteSubtree, id));
    // Keys below it are gone too: every id and handle check kept is checked again.
    forgetKnownKeys();
    return endWrite(status, call);
}

LONG RegistryStore::enumKey(HKEY key, DWORD index, std::u16string& name) {
    KeyId id = 0;
    if (LONG status = resolve(key, id); status != ERROR_SUCCESS) {
        return status;
    }
    Statement& child = m_childByIndex.reset().bind(1, id).bind(2, static_cast<std::int64_t>(index));
    if (LONG status = stepOne(child, ERROR_NO_MORE_ITEMS); status != ERROR_SUCCESS) {
        return status;
    }
    name = fromUtf8(child.text(0));
    child.reset();
    return ERROR_SUCCESS;
}

LONG RegistryStore::enumValue(HKEY key, DWORD index, Value& value) {
    KeyId id = 0;
    if (LONG status = resolve(key, id); status != ERROR_SUCCESS) {
        return status;
    }
    return readValue(m_valueByIndex.reset().bind(1, id).bind(2, static_cast<std::int64_t>(index)),
                     ERROR_NO_MORE_ITEMS, value);
}

LONG RegistryStore::stepOne(Statement& query, LONG whenNone) {
    int result = query.step();
    if (result == SQLITE_DONE) {
        return whenNone;
    }
    if (result != SQLITE_ROW) {
        return failure(result, false);
    }
    return ERROR_SUCCESS;
}

LONG RegistryStore::readValueData(Statement& query, LONG whenNone, ValueData& value) {
    if (LONG status = stepOne(query, whenNone); status != ERROR_SUCCESS) {
        return status;
    }
    value.type = static_cast<DWORD>(query.integer(1));
    auto data = query.blob(2);
    value.data.assign(data.begin(), data.end());
    query.reset();
    return ERROR_SUCCESS;
}

LONG RegistryStore::readValue(Statement& query, LONG whenNone, Value& value) {
    if (LONG status = stepOne(query, whenNone); status != ERROR_SUCCESS) {
        return status;
    }
    value.name = fromUtf8(query.text(0));
    value.type = static_cast<DWORD>(query.integer(1));
    auto data = query.blob(2);
    value.data.assign(data.begin(), data.end());
    query.reset();
    return ERROR_SUCCESS;
}

LONG RegistryStore::queryInfo(HKEY key, KeyInfo& info) {
    KeyId id = 0;
    if (LONG status = resolve(key, id); status != ERROR_SUCCESS) {
        return status;
    }
    info = KeyInfo{};
    Statement& children = m_childNames.reset().bind(1, id);
    int result;
    while ((result = children.step()) == SQLITE_ROW) {
        ++info.subKeys;
        info.maxSubKeyLength =
            std::max(info.maxSubKeyLength, static_cast<DWORD>(fromUtf8(children.text(0)).size()));
    }
    children.reset();
    if (result != SQLITE_DONE) {
        return failure(result, false);
    }
    Statement& values = m_valueSizes.reset().bind(1, id);
    while ((result = values.step()) == SQLITE_ROW) {
        ++info.values;
        info.maxValueNameLength =
            std::max(info.maxValueNameLength, static_cast<DWORD>(fromUtf8(values.text(0)).size()));
        info.maxValueLength = std::max(info.maxValueLength, static_cast<DWORD>(values.integer(1)));
    }
    values.reset();
    return result == SQLITE_DONE ? ERROR_SUCCESS : failure(result, false);
}

} // namespace platform
