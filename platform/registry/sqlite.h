// A thin RAII layer over SQLite for the registry store: one connection, prepared statements that
// reset themselves, and typed binding of the few column kinds the store uses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::registry {

class Database;

/// A prepared statement. Each use binds, steps and is reset by the next bind round (`reset()`), so
/// a statement kept by the store can be reused across calls.
class Statement {
  public:
    Statement() = default;
    Statement(Database& database, std::string_view sql);

    bool valid() const { return m_statement != nullptr; }
    /// Clears the previous run's state and bindings.
    Statement& reset();
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bindBlob(int index, std::span<const std::uint8_t> bytes);
    /// Bind text or bytes without copying them: the caller keeps them alive and unchanged for as
    /// long as the statement is stepped with this binding.
    Statement& bindBorrowed(int index, std::string_view text);
    Statement& bindBlobBorrowed(int index, std::span<const std::uint8_t> bytes);

    /// Runs to the next row. Returns SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    /// Runs a statement that returns no rows; returns SQLITE_DONE or an error code.
    int run();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::span<const std::uint8_t> blob(int column) const;

  private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
};

/// One open connection.
class Database {
  public:
    enum class OpenMode { ExistingOnly, CreateIfMissing };

    /// Opens the file; returns the SQLite result code, with the message in error().
    int open(const std::filesystem::path& file, OpenMode mode);

    /// Runs one or more statements that return no rows.
    int execute(std::string_view sql);
    sqlite3* handle() const { return m_connection.get(); }
    std::string error() const;
    bool inTransaction() const;
    std::int64_t changes() const;

  private:
    struct Closer {
        void operator()(sqlite3* connection) const;
    };
    std::unique_ptr<sqlite3, Closer> m_connection;
};

} // namespace platform::registry
