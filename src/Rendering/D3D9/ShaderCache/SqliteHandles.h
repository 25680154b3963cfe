#pragma once
// Owners of an SQLite connection and of a prepared statement. Statements must be gone before their connection.

#include <sqlite3.h>

#include <memory>

namespace tevra {

struct SqliteConnectionCloser {
    void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
struct SqliteStatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

using SqliteConnection = std::unique_ptr<sqlite3, SqliteConnectionCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementFinalizer>;

// Null when the text does not compile.
inline SqliteStatement PrepareStatement(sqlite3* connection, const char* text)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, text, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return SqliteStatement(statement);
}

}  // namespace tevra
