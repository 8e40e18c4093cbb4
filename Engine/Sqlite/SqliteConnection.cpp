/*
 * Runs SQL text through SQLiteCpp and turns its exceptions into failed Results. A connection and
 * its commands share one Database; disposing the connection empties that shared object, which is
 * how commands still held elsewhere find out. Each execution prepares a fresh statement, steps it
 * and lets it go before returning.
 */
#include "Engine/Sqlite/SqliteConnection.h"

#include <optional>

#include <SQLiteCpp/SQLiteCpp.h>

namespace Engine::Sqlite {

namespace Internal {

// The open database, shared by the connection and the commands it made; empty once disposed.
struct Database {
    std::optional<SQLite::Database> db;
};

} // namespace Internal

namespace {

constexpr const char* DisposedText = "the database connection is disposed";

} // namespace

Result<int64_t> SqliteCommand::ExecuteScalar() const
{
    if (!database_ || !database_->db)
        return Fail(DisposedText);
    try {
        SQLite::Statement statement(*database_->db, sql_);
        if (!statement.executeStep())
            return Fail("the query gave no row: " + sql_);
        if (statement.getColumnCount() < 1)
            return Fail("the query gave no column: " + sql_);
        // SQLite converts the cell here: NULL reads as 0 and the text '12ab' as 12, and neither is
        // a failure.
        return statement.getColumn(0).getInt64();
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

Result<SqliteRows> SqliteCommand::ExecuteQuery() const
{
    if (!database_ || !database_->db)
        return Fail(DisposedText);
    try {
        SQLite::Statement statement(*database_->db, sql_);
        SqliteRows out;
        // Taken before the first step, so a query without rows still reports its column names.
        int columns = statement.getColumnCount();
        for (int i = 0; i < columns; ++i)
            out.columns.emplace_back(statement.getColumnName(i));
        while (statement.executeStep()) {
            auto& row = out.rows.emplace_back();
            row.reserve(columns);
            for (int i = 0; i < columns; ++i) {
                // SELECT 1, NULL gives the row {"1", ""}: the caller cannot tell NULL from an
                // empty text.
                SQLite::Column cell = statement.getColumn(i);
                // A text cell may hold NUL bytes: take it by its length.
                row.emplace_back(cell.isNull() ? std::string() : cell.getString());
            }
        }
        return out;
    } catch (const std::exception& e) {
        // An error midway drops the rows read so far.
        return Fail(e.what());
    }
}

Result<std::shared_ptr<SqliteConnection>> SqliteConnection::Open(const std::filesystem::path& path)
{
    auto database = std::make_shared<Internal::Database>();
    try {
        database->db.emplace(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    } catch (const std::exception& e) {
        return Fail("cannot open the database '" + path.string() + "': " + e.what());
    }
    // The constructor is private, which rules out make_shared.
    return std::shared_ptr<SqliteConnection>(new SqliteConnection(path, std::move(database)));
}

SqliteConnection::~SqliteConnection() { Dispose(); }

void SqliteConnection::Dispose()
{
    if (database_)
        database_->db.reset();
}

bool SqliteConnection::IsOpen() const { return database_ && database_->db.has_value(); }

} // namespace Engine::Sqlite
