// The object store's databases, kept in SQLite in a file of the device image beside the registry
// store. Every write is committed at once, so a record written survives a crash of the handset.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/object.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "registry/sqlite.h"

namespace platform::database {

namespace {

constexpr const char* kStoreFile = "databases.db";

// Run at each opening, which IF NOT EXISTS makes harmless for a file that has its tables. Both oid
// columns are SQLite row numbers, which count up from 1 here, so 0 is free to mean "none" or
// "new". The key on (record, propid) is what the upsert in write() relies on to find a property
// already stored.
constexpr const char* kSchema = R"(
    CREATE TABLE IF NOT EXISTS databases (
        oid INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, type INTEGER NOT NULL);
    CREATE TABLE IF NOT EXISTS records (oid INTEGER PRIMARY KEY, db INTEGER NOT NULL);
    CREATE TABLE IF NOT EXISTS properties (
        record INTEGER NOT NULL, position INTEGER NOT NULL, propid INTEGER NOT NULL, value BLOB,
        PRIMARY KEY (record, propid));
)";

/// One property as stored: its tag and its value's bytes (a string without its terminator, a
/// blob's bytes, or an integer's four bytes).
struct StoredProperty {
    // The type is part of the tag, as TypeFromPropID() reads it, so the same property written with
    // another type is stored as a separate one.
    CEPROPID id = 0;
    std::vector<std::uint8_t> value;
};

/// The machine's database store: the connection to its file, opened on first use.
class DatabaseStore {
  public:
    explicit DatabaseStore(const std::filesystem::path& file) {
        // The schema is tried only after the file has opened; if either step fails the store stays
        // unready and store() hands out null.
        m_ready = m_database.open(file, registry::Database::OpenMode::CreateIfMissing) == SQLITE_OK &&
                  m_database.execute(kSchema) == SQLITE_OK;
        if (m_ready) {
            // Waits up to two seconds for a lock held by another connection before a statement
            // fails as busy.
            sqlite3_busy_timeout(m_database.handle(), 2000);
        }
    }

    bool ready() const { return m_ready; }

    std::optional<CEOID> findByName(std::u16string_view name) {
        // The comparison takes the column's NOCASE collation, so ASCII letters match in either
        // case: "Notes" finds "notes".
        registry::Statement find(m_database, "SELECT oid FROM databases WHERE name = ?");
        find.bind(1, toUtf8(name));
        if (find.step() != SQLITE_ROW) {
            return std::nullopt;
        }
        return static_cast<CEOID>(find.integer(0));
    }

    bool exists(CEOID oid) {
        registry::Statement find(m_database, "SELECT oid FROM databases WHERE oid = ?");
        find.bind(1, oid);
        return find.step() == SQLITE_ROW;
    }

    // Returns the new database's number, or 0 if the insert fails, which includes a name the
    // UNIQUE column already holds.
    CEOID create(std::u16string_view name, DWORD type) {
        registry::Statement insert(m_database, "INSERT INTO databases (name, type) VALUES (?, ?)");
        insert.bind(1, toUtf8(name)).bind(2, type);
        if (insert.run() != SQLITE_DONE) {
            return 0;
        }
        // The row number is kept per connection and belongs to its latest insert, so it has to be
        // read before another insert runs.
        return static_cast<CEOID>(sqlite3_last_insert_rowid(m_database.handle()));
    }

    /// The records of a database, ordered by a property's stored bytes (then by age), or by age.
    std::vector<CEOID> records(CEOID db, CEPROPID sortProperty) {
        // The LEFT JOIN keeps records that lack the sort property, and "IS NULL" yields 0 or 1,
        // which puts them after those that have it. A new row number is one above the highest in
        // use, so ordering by oid is ordering by age.
        registry::Statement list(m_database, sortProperty == 0
                                                 ? "SELECT oid FROM records WHERE db = ? ORDER BY oid"
                                                 : "SELECT r.oid FROM records r LEFT JOIN properties p "
                                                   "ON p.record = r.oid AND p.propid = ? WHERE r.db = ? "
                                                   "ORDER BY p.value IS NULL, p.value, r.oid");
        if (sortProperty == 0) {
            list.bind(1, db);
        } else {
            // Parameters are numbered as they stand in the text: the property in the join comes
            // before the database in the WHERE clause.
            list.bind(1, sortProperty).bind(2, db);
        }
        std::vector<CEOID> oids;
        while (list.step() == SQLITE_ROW) {
            oids.push_back(static_cast<CEOID>(list.integer(0)));
        }
        return oids;
    }

    // Both numbers must match, so a handle to one database cannot reach a record of another.
    bool recordIn(CEOID db, CEOID record) {
        registry::Statement find(m_database, "SELECT oid FROM records WHERE oid = ? AND db = ?");
        find.bind(1, record).bind(2, db);
        return find.step() == SQLITE_ROW;
    }

    /// Writes the properties into the record (a new one when record is 0) in one transaction.
    CEOID write(CEOID db, CEOID record, const std::vector<std::optional<StoredProperty>>& changes,
                const std::vector<CEPROPID>& deletions) {
        // IMMEDIATE takes the write lock at once, so a busy file is noticed here, before anything
        // has changed.
        if (m_database.execute("BEGIN IMMEDIATE") != SQLITE_OK) {
            return 0;
        }
        bool ok = true;
        // The record row comes first because its number keys the property rows. With no properties
        // given, an empty record is still created.
        if (record == 0) {
            registry::Statement insert(m_database, "INSERT INTO records (db) VALUES (?)");
            insert.bind(1, db);
            ok = insert.run() == SQLITE_DONE;
            record = static_cast<CEOID>(sqlite3_last_insert_rowid(m_database.handle()));
        }
        // Deletions run before the writes, so a property named in both ends up written, in a new
        // place after the others. Deleting one the record lacks changes no row and still counts as
        // success.
        for (CEPROPID id : deletions) {
            registry::Statement remove(m_database, "DELETE FROM properties WHERE record = ? AND propid = ?");
            remove.bind(1, record).bind(2, id);
            ok = ok && remove.run() == SQLITE_DONE;
        }
        for (const auto& change : changes) {
            if (!ok || !change) {
                continue;
            }
            // A property written again keeps its place; a new one goes after the others.
            registry::Statement upsert(
                m_database,
                "INSERT INTO properties (record, position, propid, value) VALUES (?1, "
                "(SELECT COALESCE(MAX(position), 0) + 1 FROM properties WHERE record = ?1), ?2, ?3) "
                "ON CONFLICT (record, propid) DO UPDATE SET value = excluded.value");
            // ?1 serves both the new row and the search for its place. The first property gets 0 +
            // 1 = 1; if places 1, 2 and 4 are taken the next gets 5, and gaps left by deletions
            // stay.
            upsert.bind(1, record).bind(2, change->id).bindBlob(3, change->value);
            ok = upsert.run() == SQLITE_DONE;
        }
        // A COMMIT that fails as busy leaves the transaction open, so it is rolled back as well;
        // otherwise the next BEGIN on this connection would fail.
        if (!ok || m_database.execute("COMMIT") != SQLITE_OK) {
            m_database.execute("ROLLBACK");
            return 0;
        }
        return record;
    }

    std::vector<StoredProperty> properties(CEOID record) {
        registry::Statement read(m_database,
                                 "SELECT propid, value FROM properties WHERE record = ? ORDER BY position");
        read.bind(1, record);
        std::vector<StoredProperty> found;
        while (read.step() == SQLITE_ROW) {
            auto bytes = read.blob(1);
            // SQLite's column bytes last only until the next step, so they are copied into the
            // property.
            found.push_back(StoredProperty{static_cast<CEPROPID>(read.integer(0)),
                                           std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
        }
        return found;
    }

    bool remove(CEOID record) {
        registry::Statement removeProperties(m_database, "DELETE FROM properties WHERE record = ?");
        registry::Statement removeRecord(m_database, "DELETE FROM records WHERE oid = ?");
        removeProperties.bind(1, record);
        removeRecord.bind(1, record);
        // The record row goes last, so the change count tells whether the record itself existed,
        // whatever number of properties went before it.
        return removeProperties.run() == SQLITE_DONE && removeRecord.run() == SQLITE_DONE &&
               m_database.changes() > 0;
    }

  private:
    registry::Database m_database;
    bool m_ready = false;
};

// The store is attached to the running kernel and shared by the calls below. Null means its file
// or tables could not be set up, so callers check before use.
DatabaseStore* store() {
    kernel::Kernel& kernel = kernel::runningKernel();
    DatabaseStore& found = kernel.attachment<DatabaseStore>(
        [&] { return new DatabaseStore(kernel.config().imageDir / kStoreFile); });
    return found.ready() ? &found : nullptr;
}

/// An open database: which one, its order, and the current record.
class OpenDatabase : public kernel::KernelObject {
  public:
    OpenDatabase(CEOID oid, CEPROPID sort, DWORD flags) : oid(oid), sort(sort), flags(flags) {}
    CEOID oid;
    // The property whose bytes order the records; 0 orders them by age.
    CEPROPID sort;
    // Kept from the opening call; CEDB_AUTOINCREMENT in it makes CeReadRecordProps step on after
    // each read.
    DWORD flags;
    // A record number rather than a position, so records added or removed around it do not shift
    // it. 0 means no current record: the database was empty when opened, or reading has passed the
    // end.
    CEOID current = 0;
};

// Sets the last error itself on a bad handle, so callers just return their failure value.
std::shared_ptr<OpenDatabase> openOrFail(HANDLE handle) {
    auto object = kernel::lookupHandleAs<OpenDatabase>(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return object;
}

/// A property's value as stored; nothing for a type the store does not keep.
std::optional<StoredProperty> storedOf(const CEPROPVAL& value) {
    StoredProperty stored{value.propid, {}};
    auto bytesOf = [&](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        stored.value.assign(bytes, bytes + size);
    };
    switch (TypeFromPropID(value.propid)) {
    case CEVT_LPWSTR: {
        if (value.val.lpwstr == nullptr) {
            return std::nullopt;
        }
        // The length counts UTF-16 units without the terminator: "AB" is 2 units and is stored as
        // 4 bytes. CeReadRecordProps puts the terminator back.
        std::size_t units = std::char_traits<char16_t>::length(value.val.lpwstr);
        bytesOf(value.val.lpwstr, units * sizeof(WCHAR));
        break;
    }
    case CEVT_BLOB:
        // A null pointer is accepted for an empty blob, since no byte is read from it.
        if (value.val.blob.dwCount > 0 && value.val.blob.lpb == nullptr) {
            return std::nullopt;
        }
        bytesOf(value.val.blob.lpb, value.val.blob.dwCount);
        break;
    // Signed and unsigned values share the union's bytes, so the unsigned member keeps the bit
    // pattern: -1 is stored as FF FF.
    case CEVT_I2:
    case CEVT_UI2:
        bytesOf(&value.val.uiVal, sizeof(USHORT));
        break;
    case CEVT_I4:
    case CEVT_UI4:
        bytesOf(&value.val.ulVal, sizeof(ULONG));
        break;
    default:
        return std::nullopt;
    }
    return stored;
}

/// The bytes a property's data takes after the CEPROPVAL array, kept aligned for WCHAR and pointers.
std::size_t dataSize(const StoredProperty& property) {
    // Strings are stored without their terminator, so its room is added here.
    std::size_t size = TypeFromPropID(property.id) == CEVT_LPWSTR ? property.value.size() + sizeof(WCHAR)
                                                                  : property.value.size();
    // Rounds up to a multiple of the alignment. With an alignment of 8, the string "AB" takes 4 +
    // 2 = 6 bytes and gets 8, 9 bytes get 16, and an empty blob gets 0.
    return (size + alignof(CEPROPVAL) - 1) / alignof(CEPROPVAL) * alignof(CEPROPVAL);
}

} // namespace

} // namespace platform::database

using namespace platform::database;

// The sort orders handed in are not used: the order is chosen when the database is opened, and
// records() can sort by whatever property is named then.
CEOID CeCreateDatabase(LPWSTR name, DWORD type, WORD, SORTORDERSPEC*) {
    DatabaseStore* databases = store();
    // Names of 1 to 31 units pass; with the terminator the longest fills 32.
    if (name == nullptr || *name == 0 || std::char_traits<char16_t>::length(name) >= 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (databases == nullptr) {
        SetLastError(ERROR_DISK_FULL);
        return 0;
    }
    // Looked up before the insert so that a taken name gets its own error code.
    if (databases->findByName(name)) {
        SetLastError(ERROR_DUP_NAME);
        return 0;
    }
    return databases->create(name, type);
}

HANDLE CeOpenDatabase(PCEOID oid, LPWSTR name, CEPROPID sortProperty, DWORD flags, HWND) {
    DatabaseStore* databases = store();
    if (oid == nullptr || databases == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::optional<CEOID> found;
    // A nonzero number decides alone, and the name is not tried if it is unknown. With 0 the name
    // is looked up, and its number is handed back through oid. A failed call leaves *oid as it
    // was.
    if (*oid != 0) {
        if (databases->exists(*oid)) {
            found = *oid;
        }
    } else if (name != nullptr && *name != 0) {
        found = databases->findByName(name);
    }
    if (!found) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *oid = *found;
    auto open = std::make_shared<OpenDatabase>(*found, sortProperty, flags);
    std::vector<CEOID> records = databases->records(*found, sortProperty);
    // Starts at the first record in the chosen order, so reading can begin without a seek.
    open->current = records.empty() ? 0 : records.front();
    return platform::kernel::insertHandle(std::move(open));
}

CEOID CeWriteRecordProps(HANDLE database, CEOID recordOid, WORD count, CEPROPVAL* values) {
    auto open = openOrFail(database);
    DatabaseStore* databases = store();
    if (!open || databases == nullptr) {
        return 0;
    }
    // Record number 0 asks for a new record, so only other numbers are checked against this
    // database.
    if ((count > 0 && values == nullptr) || (recordOid != 0 && !databases->recordIn(open->oid, recordOid))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<std::optional<StoredProperty>> changes;
    std::vector<CEPROPID> deletions;
    // The whole array is sorted into changes and deletions before the store is touched, so one
    // unusable value fails the call with nothing written.
    for (WORD i = 0; i < count; ++i) {
        // Only the tag matters for a deletion; the value beside it is not looked at and may be of
        // a type storedOf() refuses.
        if ((values[i].wFlags & CEDB_PROPDELETE) != 0) {
            deletions.push_back(values[i].propid);
            continue;
        }
        std::optional<StoredProperty> stored = storedOf(values[i]);
        if (!stored) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        changes.push_back(std::move(stored));
    }
    CEOID written = databases->write(open->oid, recordOid, changes, deletions);
    if (written == 0) {
        SetLastError(ERROR_DISK_FULL);
    }
    return written;
}

CEOID CeSeekDatabase(HANDLE database, DWORD seekType, DWORD value, LPDWORD index) {
    auto open = openOrFail(database);
    DatabaseStore* databases = store();
    if (!open || databases == nullptr) {
        return 0;
    }
    // The list is read afresh at each seek, so positions count the records as they are now,
    // including any written since the database was opened.
    std::vector<CEOID> records = databases->records(open->oid, open->sort);
    auto currentAt = std::find(records.begin(), records.end(), open->current);
    // Stays or becomes -1 when there is nothing to seek from or to, which the range check below
    // turns into ERROR_SEEK.
    long long position = -1;
    switch (seekType) {
    case CEDB_SEEK_CEOID: {
        auto at = std::find(records.begin(), records.end(), static_cast<CEOID>(value));
        position = at == records.end() ? -1 : at - records.begin();
        break;
    }
    case CEDB_SEEK_BEGINNING:
        position = static_cast<long long>(value);
        break;
    case CEDB_SEEK_END:
        // Counts back from the last record: with 5 records, 0 gives position 4 and 1 gives 3. With
        // no records the result is negative and fails the check.
        position = static_cast<long long>(records.size()) - 1 - static_cast<long long>(value);
        break;
    case CEDB_SEEK_CURRENT:
        // The offset is read as signed, so 0xFFFFFFFF means one back: from position 2 it leads to
        // 1. A current record that is 0 or has been deleted gives no place to count from.
        position = currentAt == records.end()
                       ? -1
                       : (currentAt - records.begin()) + static_cast<long long>(static_cast<LONG>(value));
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A seek outside the list fails without moving the current record.
    if (position < 0 || position >= static_cast<long long>(records.size())) {
        SetLastError(ERROR_SEEK);
        return 0;
    }
    open->current = records[static_cast<std::size_t>(position)];
    if (index != nullptr) {
        *index = static_cast<DWORD>(position);
    }
    return open->current;
}

CEOID CeReadRecordProps(HANDLE database, DWORD flags, LPWORD count, CEPROPID* ids, LPBYTE* buffer,
                        LPDWORD size) {
    auto open = openOrFail(database);
    DatabaseStore* databases = store();
    if (!open || databases == nullptr) {
        return 0;
    }
    if (count == nullptr || buffer == nullptr || size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<CEOID> records = databases->records(open->oid, open->sort);
    auto at = std::find(records.begin(), records.end(), open->current);
    // True once reading has passed the last record, in an empty database, and when the current
    // record has been deleted.
    if (at == records.end()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return 0;
    }
    CEOID record = *at;
    std::vector<StoredProperty> stored = databases->properties(record);
    // The properties asked for, in the order asked; one the record lacks is marked not found.
    std::vector<std::optional<StoredProperty>> chosen;
    // Without ids all stored properties are returned in their stored places, and the incoming
    // *count is ignored. With ids, chosen runs parallel to them, which the filling loop relies on.
    if (ids == nullptr) {
        chosen.assign(stored.begin(), stored.end());
    } else {
        for (WORD i = 0; i < *count; ++i) {
            auto found = std::find_if(stored.begin(), stored.end(),
                                      [&](const StoredProperty& property) { return property.id == ids[i]; });
            chosen.push_back(found == stored.end() ? std::optional<StoredProperty>{} : *found);
        }
    }
    // One array of CEPROPVAL followed by each value's padded data. With an alignment of 8, the
    // string "AB" and a two-byte integer need two array entries plus 8 + 8 bytes.
    std::size_t needed = chosen.size() * sizeof(CEPROPVAL);
    for (const auto& property : chosen) {
        needed += property ? dataSize(*property) : 0;
    }
    if (needed > *size || *buffer == nullptr) {
        // Without CEDB_ALLOWREALLOC the caller learns the size needed and can call again for the
        // same record, since the current one moves only after a successful read.
        if ((flags & CEDB_ALLOWREALLOC) == 0) {
            *size = static_cast<DWORD>(needed);
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        // With CEDB_ALLOWREALLOC the caller's block is freed with LocalFree, so it must have come
        // from LocalAlloc, and old pointers into it are void afterwards. At least one byte is
        // allocated, so a record without properties still yields a buffer.
        if (*buffer != nullptr) {
            LocalFree(*buffer);
        }
        *buffer = static_cast<LPBYTE>(LocalAlloc(LMEM_ZEROINIT, std::max<std::size_t>(needed, 1)));
        if (*buffer == nullptr) {
            *size = 0;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        *size = static_cast<DWORD>(needed);
    }
    auto* values = reinterpret_cast<CEPROPVAL*>(*buffer);
    // String and blob pointers lead into this area of the same block, so they last as long as the
    // buffer and need no freeing of their own.
    LPBYTE data = *buffer + chosen.size() * sizeof(CEPROPVAL);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        CEPROPVAL& value = values[i];
        value = CEPROPVAL{};
        // Empty entries arise only when ids were given, so ids[i] can be read here. They take no
        // data space.
        if (!chosen[i]) {
            value.propid = ids[i];
            value.wFlags = CEDB_PROPNOTFOUND;
            continue;
        }
        const StoredProperty& property = *chosen[i];
        value.propid = property.id;
        std::size_t bytes = property.value.size();
        if (bytes > 0) {
            std::memcpy(data, property.value.data(), bytes);
        }
        switch (TypeFromPropID(property.id)) {
        case CEVT_LPWSTR:
            // Two zero bytes make one UTF-16 terminator, in the room dataSize() added.
            data[bytes] = 0;
            data[bytes + 1] = 0;
            value.val.lpwstr = reinterpret_cast<LPWSTR>(data);
            break;
        case CEVT_BLOB:
            value.val.blob = CEBLOB{static_cast<DWORD>(bytes), data};
            break;
        default:
            // The value was cleared above, so a two-byte integer fills the first half of the field
            // and leaves the rest zero. The minimum keeps the copy within the field.
            std::memcpy(&value.val.ulVal, property.value.data(), std::min(bytes, sizeof(ULONG)));
            break;
        }
        // Has to advance by the same padded size that was summed into needed, or later values
        // would overlap or run past the buffer.
        data += dataSize(property);
    }
    *count = static_cast<WORD>(chosen.size());
    // Steps to the next record in sort order, or to 0 after the last, so the following read
    // reports ERROR_NO_MORE_ITEMS. The number returned is still that of the record just read.
    if ((open->flags & CEDB_AUTOINCREMENT) != 0) {
        ++at;
        open->current = at == records.end() ? 0 : *at;
    }
    return record;
}

BOOL CeDeleteRecord(HANDLE database, CEOID recordOid) {
    auto open = openOrFail(database);
    DatabaseStore* databases = store();
    if (!open || databases == nullptr) {
        return FALSE;
    }
    // The record must belong to the handle's database before anything is removed. The open
    // database's current record is left alone, so after deleting that one a new seek by number,
    // beginning or end is needed.
    if (!databases->recordIn(open->oid, recordOid) || !databases->remove(recordOid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
