/*
 * A thin layer over SQLite that ties statements and connections to the lifetime of C++ objects. A
 * Database is opened first, then a Statement is prepared on it; each use goes through reset, the
 * bind calls, and step or run, after which columns are read. Failures are reported as SQLite
 * result codes, not as exceptions.
 */
#include "registry/sqlite.h"

#include <sqlite3.h>

namespace platform::registry {

void Statement::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

// When the SQL does not compile, the statement stays null; step then returns SQLITE_MISUSE, and
// the reason can be read from Database::error.
Statement::Statement(Database& database, std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(database.handle(), sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) == SQLITE_OK) {
        m_statement.reset(statement);
    }
}

// Clears the bindings as well, because sqlite3_reset keeps them and a parameter left unbound would
// reuse its last value.
Statement& Statement::reset() {
    sqlite3_reset(m_statement.get());
    sqlite3_clear_bindings(m_statement.get());
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(m_statement.get(), index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away after this
    // call.
    sqlite3_bind_text(m_statement.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

namespace {

void bindBytes(sqlite3_stmt* statement, int index, std::span<const std::uint8_t> bytes,
               sqlite3_destructor_type lifetime) {
    // A null pointer would bind SQL NULL; an empty value must stay an empty blob.
    if (bytes.empty()) {
        sqlite3_bind_zeroblob(statement, index, 0);
    } else {
        sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), lifetime);
    }
}

} // namespace

Statement& Statement::bindBlob(int index, std::span<const std::uint8_t> bytes) {
    bindBytes(m_statement.get(), index, bytes, SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindBorrowed(int index, std::string_view text) {
    // SQLITE_STATIC makes no copy: the text must stay alive and unchanged until the parameter is
    // bound anew or cleared, or the statement is finalized.
    sqlite3_bind_text(m_statement.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    return *this;
}

Statement& Statement::bindBlobBorrowed(int index, std::span<const std::uint8_t> bytes) {
    bindBytes(m_statement.get(), index, bytes, SQLITE_STATIC);
    return *this;
}

int Statement::step() {
    return m_statement ? sqlite3_step(m_statement.get()) : SQLITE_MISUSE;
}

// Steps past any rows and returns the final code, SQLITE_DONE on success.
int Statement::run() {
    int result = step();
    while (result == SQLITE_ROW) {
        result = step();
    }
    return result;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(m_statement.get(), column);
}

std::string Statement::text(int column) const {
    const unsigned char* text = sqlite3_column_text(m_statement.get(), column);
    // Asked for after the text, since fetching the text may convert the column and change its byte
    // count.
    int size = sqlite3_column_bytes(m_statement.get(), column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

// The span points into SQLite's memory and holds only until the next step, reset or conversion of
// this column.
std::span<const std::uint8_t> Statement::blob(int column) const {
    const void* data = sqlite3_column_blob(m_statement.get(), column);
    int size = sqlite3_column_bytes(m_statement.get(), column);
    if (!data || size <= 0) {
        return {};
    }
    return {static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size)};
}

void Database::Closer::operator()(sqlite3* connection) const {
    // The v2 form lets a connection be closed while statements still exist; SQLite frees it after
    // the last one is finalized.
    sqlite3_close_v2(connection);
}

int Database::open(const std::filesystem::path& file, OpenMode mode) {
    sqlite3* connection = nullptr;
    // NOMUTEX drops SQLite's own locking of the connection, so two threads must not use it at the
    // same time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::CreateIfMissing) {
        flags |= SQLITE_OPEN_CREATE;
    }
    int result = sqlite3_open_v2(file.c_str(), &connection, flags, nullptr);
    // The connection exists even when opening failed, so that its message can be read.
    m_connection.reset(connection);
    if (result == SQLITE_OK) {
        sqlite3_extended_result_codes(connection, 1);
    }
    return result;
}

int Database::execute(std::string_view sql) {
    // sqlite3_exec needs a terminated text, which a view does not promise.
    std::string terminated(sql);
    return sqlite3_exec(m_connection.get(), terminated.c_str(), nullptr, nullptr, nullptr);
}

std::string Database::error() const {
    return m_connection ? sqlite3_errmsg(m_connection.get()) : "out of memory";
}

bool Database::inTransaction() const {
    // SQLite turns autocommit off between BEGIN and the commit or rollback.
    return m_connection && sqlite3_get_autocommit(m_connection.get()) == 0;
}

std::int64_t Database::changes() const {
    return sqlite3_changes64(m_connection.get());
}

} // namespace platform::registry
