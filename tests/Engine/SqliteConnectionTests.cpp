// The SQLite wrapper: cells as texts, one integer, and failures as clear results.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "Engine/Sqlite/SqliteConnection.h"

using namespace Engine::Sqlite;
namespace fs = std::filesystem;

namespace {

class SqliteConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("zarn-sqlite-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        connection_ = SqliteConnection::Open(root_ / "db").value();
        for (const char* sql : {"create table cell (i integer, r real, t text, n)",
                 "insert into cell values (42, 1.5, 'sword', null), (-7, 0.25, '', 3)"})
            ASSERT_TRUE(connection_->CreateCommand(sql).ExecuteQuery()) << sql;
    }
    void TearDown() override
    {
        connection_.reset();
        fs::remove_all(root_);
    }

    fs::path root_;
    std::shared_ptr<SqliteConnection> connection_;
};

TEST_F(SqliteConnectionTest, RowsComeBackAsTheTextsOfTheirCells)
{
    auto rows = connection_->CreateCommand("select i, r, t, n from cell order by rowid").ExecuteQuery();
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(rows->columns, (std::vector<std::string>{"i", "r", "t", "n"}));
    EXPECT_EQ(rows->rows, (std::vector<std::vector<std::string>>{{"42", "1.5", "sword", ""}, {"-7", "0.25", "", "3"}}));
}

TEST_F(SqliteConnectionTest, AScalarIsTheFirstCellOrAClearFailure)
{
    struct Case {
        const char* sql;
        std::optional<int64_t> value;
        const char* error;   // a part of the failure's text
    };
    const Case cases[] = {
        {"select count(*) from cell", 2, nullptr},
        {"select i, t from cell order by i", -7, nullptr},
        {"select 9223372036854775807", INT64_MAX, nullptr},
        {"select i from cell where i > 100", std::nullopt, "no row"},
        {"select * from missing", std::nullopt, "no such table: missing"},
        {"selec 1", std::nullopt, "syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto value = connection_->CreateCommand(c.sql).ExecuteScalar();
        if (c.value) {
            ASSERT_TRUE(value) << value.error();
            EXPECT_EQ(*value, *c.value);
        } else {
            ASSERT_FALSE(value);
            EXPECT_NE(value.error().find(c.error), std::string::npos) << value.error();
        }
    }
}

TEST_F(SqliteConnectionTest, ANonDatabaseFileOpensAndFailsAtTheFirstRead)
{
    auto path = root_ / "junk";
    { std::ofstream(path, std::ios::binary) << std::string(4096, 'x'); }
    auto junk = SqliteConnection::Open(path);
    ASSERT_TRUE(junk) << junk.error();
    auto count = (*junk)->CreateCommand("select count(*) from sqlite_master").ExecuteScalar();
    ASSERT_FALSE(count);
    EXPECT_EQ(count.error(), "file is not a database");

    auto missing = SqliteConnection::Open(root_ / "no-folder" / "db");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find((root_ / "no-folder" / "db").string()), std::string::npos) << missing.error();
}

TEST_F(SqliteConnectionTest, CommandsOfADisposedConnectionFailAndDisposeTwiceIsHarmless)
{
    auto command = connection_->CreateCommand("select count(*) from cell");
    connection_->Dispose();
    EXPECT_FALSE(connection_->IsOpen());
    connection_->Dispose();
    for (const auto& c : {command, connection_->CreateCommand("select 1")}) {
        EXPECT_FALSE(c.ExecuteScalar());
        EXPECT_FALSE(c.ExecuteQuery());
        EXPECT_EQ(c.ExecuteScalar().error(), "the database connection is disposed");
    }
}

} // namespace
