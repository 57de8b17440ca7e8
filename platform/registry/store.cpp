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
// commitPending(). Each call runs in its own savepoint so that a failing call leaves nothing half
// done inside the group.
#include "registry/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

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
// Each page written to the journal carries a frame header of this size.
constexpr std::uint64_t kJournalFrameHeaderBytes = 24;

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

std::string folded(std::u16string_view name) {
    return toUtf8(foldCase(name));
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

RegistryStore::RegistryStore(PrivateTag, std::filesystem::path file) : m_file(std::move(file)) {}

RegistryStore::~RegistryStore() {
    commitPending();
    if (currentRegistry() == this) {
        setCurrentRegistry(nullptr);
    }
}

Result<std::unique_ptr<RegistryStore>> RegistryStore::open(const std::filesystem::path& file) {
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
    } else if (Status created = createFresh(file); !created) {
        return Error{created.error()};
    }

    auto store = std::make_unique<RegistryStore>(PrivateTag{}, file);
    if (store->m_database.open(file, Database::OpenMode::ExistingOnly) != SQLITE_OK) {
        return Error{describe(file, "cannot be opened (" + store->m_database.error() + ")")};
    }
    if (Status ready = store->initialise(); !ready) {
        return Error{ready.error()};
    }
    return store;
}

Status RegistryStore::initialise() {
    // Only reads happen until the file has proven to be a sound store of ours.
    sqlite3_busy_timeout(m_database.handle(), 2000);
    {
        Statement check(m_database, "PRAGMA quick_check");
        if (!check.valid()) {
            return Error{describe(m_file, "is not a registry store (" + m_database.error() + ")")};
        }
        int result = check.step();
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
    for (const Statement* statement :
         {&m_keyExists, &m_findChild, &m_insertKey, &m_keyName, &m_childByIndex, &m_findValue, &m_updateValue,
          &m_insertValue, &m_deleteValue, &m_valueByIndex, &m_deleteSubtreeValues, &m_deleteSubtreeKeys,
          &m_childNames, &m_valueSizes}) {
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
    m_keyExists = Statement(m_database, "SELECT 1 FROM keys WHERE id = ?1");
    m_findChild = Statement(m_database, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
    m_insertKey = Statement(m_database, "INSERT INTO keys(parent, name, folded) VALUES (?1, ?2, ?3)");
    m_keyName = Statement(m_database, "SELECT name FROM keys WHERE id = ?1");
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

void RegistryStore::commitPending() {
    if (!m_database.inTransaction()) {
        return;
    }
    // A commit that fails (a full disk) leaves the group open; the next call tries again.
    if (m_database.execute("COMMIT") == SQLITE_OK) {
        ++m_commitCount;
    }
}

LONG RegistryStore::flush() {
    commitPending();
    if (m_database.inTransaction()) {
        return ERROR_CANTWRITE;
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

LONG RegistryStore::beginWrite() {
    if (!m_database.inTransaction()) {
        int result = m_database.execute("BEGIN IMMEDIATE");
        if (result != SQLITE_OK) {
            return failure(result, true);
        }
        m_transactionStart = std::chrono::steady_clock::now();
    }
    int result = m_database.execute("SAVEPOINT registry_call");
    return result == SQLITE_OK ? ERROR_SUCCESS : failure(result, true);
}

LONG RegistryStore::endWrite(LONG result) {
    if (result != ERROR_SUCCESS) {
        m_database.execute("ROLLBACK TO registry_call");
    }
    m_database.execute("RELEASE registry_call");
    if (std::chrono::steady_clock::now() - m_transactionStart >= kMaxGroupAge) {
        commitPending();
    }
    return result;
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
    const OpenKey* open = m_handles.find(reinterpret_cast<std::uintptr_t>(key));
    if (!open) {
        return ERROR_INVALID_HANDLE;
    }
    if (!keyExists(open->id)) {
        return ERROR_KEY_DELETED;
    }
    id = open->id;
    return ERROR_SUCCESS;
}

std::optional<RegistryStore::KeyId> RegistryStore::findChild(KeyId parent, std::u16string_view name) {
    Statement& find = m_findChild.reset().bind(1, parent).bind(2, folded(name));
    std::optional<KeyId> id;
    if (find.step() == SQLITE_ROW) {
        id = find.integer(0);
    }
    find.reset();
    return id;
}

LONG RegistryStore::createChild(KeyId parent, std::u16string_view name, KeyId& id) {
    int result = m_insertKey.reset().bind(1, parent).bind(2, toUtf8(name)).bind(3, folded(name)).run();
    if (result != SQLITE_DONE) {
        return failure(result, true);
    }
    id = sqlite3_last_insert_rowid(m_database.handle());
    return ERROR_SUCCESS;
}

std::u16string RegistryStore::keyName(KeyId id) {
    Statement& name = m_keyName.reset().bind(1, id);
    std::u16string result = name.step() == SQLITE_ROW ? fromUtf8(name.text(0)) : std::u16string();
    name.reset();
    return result;
}

LONG RegistryStore::openKey(HKEY key, std::u16string_view path, CreateMode mode, HKEY* result,
                            DWORD* disposition) {
    KeyId id = 0;
    std::vector<std::u16string_view> parts;
    if (LONG status = resolvePath(key, path, id, parts); status != ERROR_SUCCESS) {
        return status;
    }
    bool writing = false;
    LONG status = ERROR_SUCCESS;
    for (std::u16string_view part : parts) {
        if (auto child = findChild(id, part)) {
            id = *child;
            continue;
        }
        if (mode == CreateMode::OpenExisting) {
            return ERROR_FILE_NOT_FOUND;
        }
        if (!writing) {
            if (status = beginWrite(); status != ERROR_SUCCESS) {
                return status;
            }
            writing = true;
        }
        if (status = createChild(id, part, id); status != ERROR_SUCCESS) {
            break;
        }
    }
    if (writing) {
        if (status = endWrite(status); status != ERROR_SUCCESS) {
            return status;
        }
    }
    if (disposition) {
        *disposition = writing ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    *result = reinterpret_cast<HKEY>(m_handles.insert(OpenKey{id}));
    return ERROR_SUCCESS;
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

LONG RegistryStore::queryValue(HKEY key, std::u16string_view name, Value& value) {
    KeyId id = 0;
    if (LONG status = resolve(key, id); status != ERROR_SUCCESS) {
        return status;
    }
    return readValue(m_findValue.reset().bind(1, id).bind(2, folded(name)), ERROR_FILE_NOT_FOUND, value);
}

LONG RegistryStore::setValue(HKEY key, std::u16string_view name, DWORD type, std::span<const BYTE> data) {
    KeyId id = 0;
    if (LONG status = resolve(key, id); status != ERROR_SUCCESS) {
        return status;
    }
    if (name.size() > kMaxValueNameLength) {
        return ERROR_INVALID_PARAMETER;
    }
    if (LONG status = beginWrite(); status != ERROR_SUCCESS) {
        return status;
    }
    std::string foldedName = folded(name);
    int result = m_updateValue.reset().bind(1, id).bind(2, foldedName).bind(3, type).bindBlob(4, data).run();
    if (result == SQLITE_DONE && m_database.changes() == 0) {
        result = m_insertValue.reset()
                     .bind(1, id)
                     .bind(2, foldedName)
                     .bind(3, type)
                     .bindBlob(4, data)
                     .bind(5, toUtf8(name))
                     .run();
    }
    return endWrite(result == SQLITE_DONE ? ERROR_SUCCESS : failure(result, true));
}

LONG RegistryStore::deleteValue(HKEY key, std::u16string_view name) {
    KeyId id = 0;
    if (LONG status = resolve(key, id); status != ERROR_SUCCESS) {
        return status;
    }
    if (LONG status = beginWrite(); status != ERROR_SUCCESS) {
        return status;
    }
    int result = m_deleteValue.reset().bind(1, id).bind(2, folded(name)).run();
    if (result != SQLITE_DONE) {
        return endWrite(failure(result, true));
    }
    return endWrite(m_database.changes() == 0 ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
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
    if (LONG status = beginWrite(); status != ERROR_SUCCESS) {
        return status;
    }
    int result = m_deleteSubtreeValues.reset().bind(1, id).run();
    if (result == SQLITE_DONE) {
        result = m_deleteSubtreeKeys.reset().bind(1, id).run();
    }
    return endWrite(result == SQLITE_DONE ? ERROR_SUCCESS : failure(result, true));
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
