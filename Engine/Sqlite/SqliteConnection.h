#pragma once
// The SQLite wrapper: a connection on a database file, commands made from SQL text, and what a
// command gives back, one integer or the rows as cell texts. Every failure (a file that cannot
// be opened, a file that is not a database or is damaged, bad SQL, a disposed connection)
// comes back as a failed Result carrying SQLite's own message.
//
// SQLite opens files lazily: opening a path succeeds for any file that can be opened, and a
// file that is not a database is found out by the first command that reads it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Result.h"

namespace Engine::Sqlite {

namespace Internal {
struct Database;
}

// A query's answer, each cell as its text (an integer or a float as SQLite writes it, NULL as
// the empty text), rows in the order SQLite returned them.
struct SqliteRows {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

// One SQL text bound to the connection that made it. It runs anew each time it is executed;
// once the connection is disposed it only fails.
class SqliteCommand {
public:
    const std::string& CommandText() const { return sql_; }

    // The first column of the first row, as an integer. A query that gives no row fails.
    Result<int64_t> ExecuteScalar() const;
    // Every row of the query.
    Result<SqliteRows> ExecuteQuery() const;

private:
    friend class SqliteConnection;
    SqliteCommand(std::shared_ptr<Internal::Database> database, std::string sql)
        : database_(std::move(database)), sql_(std::move(sql))
    {
    }

    std::shared_ptr<Internal::Database> database_;
    std::string sql_;
};

class SqliteConnection {
public:
    // Opens the file for reading and writing, creating an empty one where none is.
    static Result<std::shared_ptr<SqliteConnection>> Open(const std::filesystem::path& path);

    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection();

    SqliteCommand CreateCommand(std::string sql) const { return SqliteCommand(database_, std::move(sql)); }
    // Closes the file. Commands made earlier fail from now on; a second call does nothing.
    void Dispose();
    bool IsOpen() const;
    const std::filesystem::path& Path() const { return path_; }

private:
    SqliteConnection(std::filesystem::path path, std::shared_ptr<Internal::Database> database)
        : path_(std::move(path)), database_(std::move(database))
    {
    }

    std::filesystem::path path_;
    std::shared_ptr<Internal::Database> database_;
};

} // namespace Engine::Sqlite
