/*
 * Times a fixed pattern of registry reads and writes made with prepared statements straight on
 * SQLite. The platform's store first creates and fills the database file, then goes out of scope,
 * and a plain connection takes the file over. Key paths are resolved to row ids and all statements
 * prepared before the clock starts, so the timed loop only binds, steps and resets, with one
 * transaction per cycle. Failures the helpers detect end the process, so the caller gets no error
 * result.
 */
#include "registry_floor.h"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/registry_store.h"
#include "platform/registry.h"

namespace bench {
namespace {

// Takes a null connection for failures before one is open, and then prints no reason. SQLite keeps
// the message of the latest call only, so call this before anything else on the connection.
[[noreturn]] void fail(sqlite3* connection, const char* what) {
    std::fprintf(stderr, "registry floor: %s: %s\n", what, connection ? sqlite3_errmsg(connection) : "");
    std::exit(1);
}

// The persistent flag tells SQLite that the statement will be kept for long and reused. The caller
// owns the result and must finalize it.
sqlite3_stmt* prepare(sqlite3* connection, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(connection, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
        fail(connection, sql);
    }
    return statement;
}

// Steps to the end and drops any rows. The reset matters: SQLite refuses new bindings on a
// statement that has been stepped and not reset, so the next cycle could not bind its values.
void run(sqlite3* connection, sqlite3_stmt* statement) {
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (result != SQLITE_DONE) {
        fail(connection, sqlite3_sql(statement));
    }
    sqlite3_reset(statement);
}

// The name must already be in its folded form, here lower case, because it is compared with the
// folded column as it stands. A missing key ends the run. The id is read before the finalize,
// which discards the row.
std::int64_t keyId(sqlite3* connection, std::int64_t parent, const char* folded) {
    sqlite3_stmt* find = prepare(connection, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
    sqlite3_bind_int64(find, 1, parent);
    sqlite3_bind_text(find, 2, folded, -1, SQLITE_STATIC);
    if (sqlite3_step(find) != SQLITE_ROW) {
        fail(connection, folded);
    }
    std::int64_t id = sqlite3_column_int64(find, 0);
    sqlite3_finalize(find);
    return id;
}

// Each id found becomes the parent of the next lookup: four names under a root take four queries.
// An empty list gives the root itself.
std::int64_t keyPath(sqlite3* connection, std::int64_t root, std::initializer_list<const char*> folded) {
    std::int64_t id = root;
    for (const char* name : folded) {
        id = keyId(connection, id, name);
    }
    return id;
}

} // namespace

FloorResult runRegistryFloor(const std::filesystem::path& folder, std::uint64_t cycles, FloorWork work) {
    // The store makes the file, so the floor runs on exactly its tables and indexes.
    std::filesystem::path file = folder / "floor.db";
    {
        // The inner block ends the store's life before the plain connection claims the file for
        // itself. The keys imported here are the ones keyPath walks below, so dropping one would
        // stop the run there.
        auto store = platform::RegistryImage::open(file);
        if (!store.ok() ||
            !store
                 ->importText("key HKLM\\Software\\Microsoft\\Clock\\0\nvalue \"AlarmFlags\" dword 0\n"
                              "key HKLM\\Software\\Microsoft\\Clock\\1\nvalue \"AlarmFlags\" dword 0\n"
                              "key HKLM\\Software\\Microsoft\\Clock\\2\nvalue \"AlarmFlags\" dword 0\n"
                              "key HKCU\\Software\\Norv\\NorvPlus\n"
                              "key HKCU\\Software\\Norv\\NorvPlus\\P2\n"
                              "key HKCU\\Software\\Norv\\NorvPlus\\C4\n")
                 .ok()) {
            fail(nullptr, "cannot make the store");
        }
    }
    sqlite3* connection = nullptr;
    // One thread uses this connection, so it can do without SQLite's own locking around each call.
    if (sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        fail(connection, "open");
    }
    // The device's own mode: the file is its alone, a write-ahead journal, commits not synced.
    if (sqlite3_exec(connection,
                     "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(connection, "pragmas");
    }
    // The HKLM paths are looked up from root id 1 and the HKCU path from root id 2.
    std::array<std::int64_t, 3> clocks{};
    for (int i = 0; i < 3; ++i) {
        std::string index = std::to_string(i);
        clocks[static_cast<std::size_t>(i)] =
            keyPath(connection, 1, {"software", "microsoft", "clock", index.c_str()});
    }
    std::int64_t mainKey = keyPath(connection, 2, {"software", "norv", "norvplus"});
    // The Today item's reads, by key and folded name; a value the handset has not written is
    // looked for all the same, as the item's query does.
    std::vector<std::pair<std::int64_t, const char*>> todayReads;
    // Adds 11 reads on the main key, 1 on p2 and 4 on c4, sixteen in all. Otherwise the list stays
    // empty and the read loop at the end of a cycle does nothing.
    if (work == FloorWork::WithTodayItem) {
        for (const char* name : {"flags", "settings", "btry", "mem", "avail", "opr", "phnprofile",
                                 "fwdprofile", "fwdinprogress", "showdate", "appchg"}) {
            todayReads.emplace_back(mainKey, name);
        }
        todayReads.emplace_back(keyPath(connection, mainKey, {"p2"}), "name");
        std::int64_t divertKey = keyPath(connection, mainKey, {"c4"});
        for (const char* name : {"name", "na", "noans", "busy"}) {
            todayReads.emplace_back(divertKey, name);
        }
    }

    sqlite3_stmt* read =
        prepare(connection, "SELECT name, type, data FROM vals WHERE key = ?1 AND folded = ?2");
    sqlite3_stmt* update =
        prepare(connection, "UPDATE vals SET type = ?3, data = ?4 WHERE key = ?1 AND folded = ?2");
    sqlite3_stmt* insert =
        prepare(connection, "INSERT INTO vals(key, folded, type, data, name) VALUES (?1, ?2, ?3, ?4, ?5)");
    sqlite3_stmt* begin = prepare(connection, "BEGIN IMMEDIATE");
    sqlite3_stmt* commit = prepare(connection, "COMMIT");

    // The array of these owns the data bytes for the whole run; the statements bind them without
    // copying, so they must not move or change while the loop runs.
    struct Published {
        const char* name;
        const char* folded;
        int type;
        std::string data;
    };
    // The stored bytes include the terminating null: "0000" takes 10 bytes and an empty string 2.
    auto text = [](std::u16string_view value) {
        std::u16string terminated(value);
        return std::string(reinterpret_cast<const char*>(terminated.c_str()),
                           (terminated.size() + 1) * sizeof(char16_t));
    };
    // The four bytes are in host order; on a little-endian host 100 is stored as 64 00 00 00 in
    // hex.
    auto dword = [](std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
    const std::array<Published, 5> published{{
        {"Opr", "opr", REG_SZ, text(u"")},
        {"Flags", "flags", REG_SZ, text(u"0000")},
        {"BTRY", "btry", REG_DWORD, dword(100)},
        {"MEM", "mem", REG_DWORD, dword(50)},
        {"AVAIL", "avail", REG_DWORD, dword(20000000)},
    }};

    // A value that is not there is no error: the step returns no row and the lookup has still been
    // paid for.
    auto readValue = [&](std::int64_t key, const char* folded) {
        sqlite3_bind_int64(read, 1, key);
        sqlite3_bind_text(read, 2, folded, -1, SQLITE_STATIC);
        if (sqlite3_step(read) == SQLITE_ROW) {
            // Read the value as the store does, so the floor pays for the same copies.
            volatile int size = sqlite3_column_bytes(read, 2);
            (void)size;
        }
        sqlite3_reset(read);
    };

    FloorResult result;
    auto start = std::chrono::steady_clock::now();
    for (std::uint64_t cycle = 0; cycle < cycles; ++cycle) {
        // Takes the write lock at the start and groups the whole cycle; without it each write
        // would commit on its own.
        run(connection, begin);
        for (std::int64_t clock : clocks) {
            readValue(clock, "alarmflags");
        }
        for (const Published& value : published) {
            sqlite3_bind_int64(update, 1, mainKey);
            sqlite3_bind_text(update, 2, value.folded, -1, SQLITE_STATIC);
            sqlite3_bind_int(update, 3, value.type);
            sqlite3_bind_blob(update, 4, value.data.data(), static_cast<int>(value.data.size()),
                              SQLITE_STATIC);
            run(connection, update);
            // Zero changes means the value has no row yet, so it is inserted; in later cycles the
            // update matches that row, even when the data is the same. The count belongs to the
            // latest write, so it must be read before the insert.
            if (sqlite3_changes(connection) == 0) {
                sqlite3_bind_int64(insert, 1, mainKey);
                sqlite3_bind_text(insert, 2, value.folded, -1, SQLITE_STATIC);
                sqlite3_bind_int(insert, 3, value.type);
                sqlite3_bind_blob(insert, 4, value.data.data(), static_cast<int>(value.data.size()),
                                  SQLITE_STATIC);
                sqlite3_bind_text(insert, 5, value.name, -1, SQLITE_STATIC);
                run(connection, insert);
            }
        }
        // Runs before the commit, on the same connection, so these reads see the values just
        // written.
        for (const auto& [key, folded] : todayReads) {
            readValue(key, folded);
        }
        run(connection, commit);
        ++result.commits;
    }
    // The clock stops here, so finalizing the statements and closing the database, which may fold
    // the journal back into the file, are not counted.
    result.hostSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The statements go first, because sqlite3_close_v2 keeps the connection alive until its last
    // statement is finalized.
    for (sqlite3_stmt* statement : {read, update, insert, begin, commit}) {
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(connection);
    return result;
}

} // namespace bench
