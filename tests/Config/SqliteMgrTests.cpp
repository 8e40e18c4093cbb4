// The configuration store: a real database packed into the content, unpacked into "temp" and
// opened; what the stored checksums make the next launch do; stale companions of an old file;
// every failure answered with the "Config_Error" text and the dialog that quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>

#include "StoreFixture.h"
#include "tests/support/RunTool.h"

using namespace ConfigTest;
using Zarn::VerCheckLang;

namespace {

// A time no write of the test run gives a file: a file that still carries it was not rewritten.
const fs::file_time_type Marker = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);

bool Rewritten(const fs::path& path) { return fs::last_write_time(path) != Marker; }

Rows Items(const std::string& tag) { return {{"1", "sword " + tag}, {"2", "shield " + tag}}; }

} // namespace

TEST_F(StoreTest, TheFirstLaunchUnpacksTheDatabaseStoresBothChecksumsAndOpensIt)
{
    RecordDialogs();
    std::string db = ItemDatabase("a");
    std::string packed = Packed(db);
    Content(packed);

    auto launch = Start();
    ASSERT_TRUE(launch.done) << ::testing::PrintToString(launch.exceptions);
    EXPECT_EQ(launch.result, std::nullopt);
    EXPECT_EQ(ReadText(DBPath()), db);
    // Both are on disk already, not only in memory.
    EXPECT_EQ(Stored("CONFIG_SOURCES_MD5"), MD5(packed));
    EXPECT_EQ(Stored("CONFIG_MD5"), MD5(db));
    ASSERT_TRUE(SqliteMgr::I->Connection());
    EXPECT_EQ(Query(SqliteMgr::I->Connection(), "select id, name from item order by id"), Items("a"));
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(launch.errors.empty()) << ::testing::PrintToString(launch.errors);
    // The asset is given back at the next unload check.
    auto* record = Zarn::AssetbundleMgr::I->GetAssetHandleData(std::string(SqliteMgr::ConfigLocation));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->NeedUnloadCount, 1);
}

// What changed between two launches, and whether the second one keeps the file.
struct Between {
    const char* name;
    std::function<void(StoreTest&)> change;
    bool kept;
    const char* tag = "a";   // the rows the second launch reads
    friend void PrintTo(const Between& c, std::ostream* os) { *os << c.name; }
};

class StoreLaunchTest : public StoreTest, public ::testing::WithParamInterface<Between> {};

TEST_P(StoreLaunchTest, TheStoredChecksumsDecideWhetherTheNextLaunchKeepsTheFile)
{
    const Between& c = GetParam();
    Content(Packed(ItemDatabase("a")));
    ASSERT_EQ(Start().result, std::nullopt);
    fs::last_write_time(DBPath(), Marker);

    c.change(*this);
    auto launch = Start();
    ASSERT_TRUE(launch.done) << ::testing::PrintToString(launch.exceptions);
    EXPECT_EQ(launch.result, std::nullopt);
    EXPECT_EQ(Rewritten(DBPath()), !c.kept);
    std::string db = ItemDatabase(c.tag);
    EXPECT_EQ(ReadText(DBPath()), db);
    EXPECT_EQ(Stored("CONFIG_MD5"), MD5(db));
    EXPECT_EQ(Query(SqliteMgr::I->Connection(), "select id, name from item order by id"), Items(c.tag));
}

INSTANTIATE_TEST_SUITE_P(Store, StoreLaunchTest,
    ::testing::Values(
        Between{"NothingChanged", [](StoreTest&) {}, true},
        Between{"NewContent", [](StoreTest& t) { t.Content(Packed(t.ItemDatabase("b"))); }, false, "b"},
        Between{"FileAltered",
            [](StoreTest& t) {
                std::string bytes = ReadText(t.DBPath());
                bytes[bytes.size() / 2] ^= 0x5A;
                WriteFile(t.DBPath(), bytes);
                fs::last_write_time(t.DBPath(), Marker);
            },
            false},
        Between{"FileDeleted", [](StoreTest& t) { fs::remove(t.DBPath()); }, false},
        Between{"FileChecksumForgotten", [](StoreTest&) { SqliteMgr::I->ConfigHaveUpdate(); }, false},
        Between{"FileChecksumEmpty", [](StoreTest&) { Zarn::PlayerPrefsUtils::SetString("CONFIG_MD5", ""); }, false},
        Between{"SourcesChecksumOfOtherContent",
            [](StoreTest&) { Zarn::PlayerPrefsUtils::SetString("CONFIG_SOURCES_MD5", MD5("other")); }, false},
        Between{"SourcesChecksumForgotten", [](StoreTest&) { Zarn::PlayerPrefsUtils::DeleteKey("CONFIG_SOURCES_MD5"); },
            false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, UnpackingRemovesTheJournalAndLogsOfTheOldFile)
{
    // A write-ahead log with committed pages of another database: SQLite plays any log it
    // finds beside a database into it.
    auto other = dir / "other.sqlite";
    std::string staleLog;
    {
        auto connection = SqliteConnection::Open(other).value();
        for (const char* sql : {"pragma journal_mode=wal", "pragma wal_autocheckpoint=0",
                 "create table item (id integer primary key, name text)",
                 "insert into item values (1, 'stale'), (2, 'stale')"})
            ASSERT_TRUE(connection->CreateCommand(sql).ExecuteQuery()) << sql;
        staleLog = ReadText(other.string() + "-wal");
    }
    ASSERT_FALSE(staleLog.empty());

    Content(Packed(ItemDatabase("a")));
    ASSERT_EQ(Start().result, std::nullopt);
    Shutdown();
    WriteFile(DBPath().string() + "-wal", staleLog);
    WriteFile(DBPath().string() + "-shm", std::string(32768, '\0'));
    WriteFile(DBPath().string() + "-journal", Bytes(1024, 9));

    Content(Packed(ItemDatabase("b")));
    auto launch = Start();
    ASSERT_TRUE(launch.done) << ::testing::PrintToString(launch.exceptions);
    EXPECT_EQ(launch.result, std::nullopt);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(fs::exists(DBPath().string() + suffix)) << suffix;
    EXPECT_EQ(Query(SqliteMgr::I->Connection(), "select id, name from item order by id"), Items("b"));
}

// A launch that cannot serve the tables.
struct Failure {
    const char* name;
    std::function<std::optional<std::string>(StoreTest&)> content;   // the packed asset
    const char* detail;   // in the line after the "Config_Error" text; none: that text alone
    bool fileLeft;        // "temp" is on disk afterwards
    friend void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }
};

class StoreFailureTest : public StoreTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(StoreFailureTest, TheAnswerIsTheConfigErrorTextInADialogThatQuits)
{
    const Failure& c = GetParam();
    RecordDialogs();
    auto content = c.content(*this);
    Content(content);

    auto launch = Start();
    ASSERT_TRUE(launch.done) << ::testing::PrintToString(launch.exceptions);
    EXPECT_TRUE(launch.exceptions.empty());
    ASSERT_TRUE(launch.result);
    const std::string& text = *launch.result;
    if (c.detail) {
        EXPECT_TRUE(text.starts_with(VerCheckLang::ConfigInit_Error() + "\n")) << text;
        EXPECT_NE(text.find(c.detail), std::string::npos) << text;
    } else {
        EXPECT_EQ(text, VerCheckLang::ConfigInit_Error());
    }
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].content, text);
    EXPECT_EQ(dialogs[0].title, "");
    EXPECT_TRUE(dialogs[0].isAlert);
    EXPECT_FALSE(dialogs[0].onCancel);
    ASSERT_TRUE(dialogs[0].onConfirm);
    EXPECT_EQ(Engine::Device::quitRequests(), 0);
    dialogs[0].onConfirm();
    EXPECT_EQ(Engine::Device::quitRequests(), 1);
    // With a screen to show it, the store writes no line of its own.
    EXPECT_EQ(std::count(launch.errors.begin(), launch.errors.end(), text), 0);
    EXPECT_FALSE(Zarn::PlayerPrefsUtils::HasKey("CONFIG_MD5"));
    EXPECT_EQ(fs::exists(DBPath()), c.fileLeft);

    // The same content again: unpacked again, the same answer.
    if (c.fileLeft)
        fs::last_write_time(DBPath(), Marker);
    EXPECT_EQ(Start().result, launch.result);
    if (c.fileLeft) {
        EXPECT_TRUE(Rewritten(DBPath()));
    }

    // Good content: nothing of the failures is in the way.
    std::error_code ec;
    if (fs::is_regular_file(Engine::Application::temporaryCachePath(), ec))
        fs::remove(Engine::Application::temporaryCachePath());
    Content(Packed(ItemDatabase("b")));
    auto mended = Start();
    EXPECT_EQ(mended.result, std::nullopt);
    ASSERT_TRUE(SqliteMgr::I->Connection());
    EXPECT_EQ(Query(SqliteMgr::I->Connection(), "select id, name from item order by id"), Items("b"));
}

INSTANTIATE_TEST_SUITE_P(Store, StoreFailureTest,
    ::testing::Values(
        Failure{"DatabaseWithoutSchema",
            [](StoreTest& t) { return Packed(t.Database({"create table t (a)", "drop table t"})); }, nullptr, true},
        Failure{"EmptyDatabase", [](StoreTest&) { return Packed(""); }, nullptr, true},
        Failure{"NotADatabase", [](StoreTest&) { return Packed(Bytes(8192, 7)); }, "file is not a database", true},
        Failure{"NotAZlibStream", [](StoreTest&) { return Bytes(512, 3); }, "zlib", false},
        Failure{"StreamCutShort",
            [](StoreTest& t) {
                std::string packed = Packed(t.ItemDatabase("a"));
                return packed.substr(0, packed.size() / 2);
            },
            "zlib", false},
        Failure{"InflatesPastTheLimit",
            [](StoreTest&) {
                // A stream of a few hundred bytes that claims a megabyte.
                Zarn::Settings::ConfigUnpackLimit = 64 * 1024;
                return Packed(std::string(size_t{1} << 20, '\0'));
            },
            "limit of 65536 bytes", false},
        Failure{"NoConfigurationInTheContent", [](StoreTest&) { return std::nullopt; }, "Config/Config", false},
        Failure{"CacheFolderIsAFile",
            [](StoreTest& t) {
                // A file where the cache folder should be: nothing can be created inside it.
                WriteFile(Engine::Application::temporaryCachePath(), "not a folder");
                return Packed(t.ItemDatabase("a"));
            },
            "Not a directory", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, WithoutAStartUpScreenAFailureIsOneErrorLine)
{
    Content(Packed(Bytes(8192, 7)));
    auto launch = Start();
    ASSERT_TRUE(launch.done);
    ASSERT_TRUE(launch.result);
    EXPECT_EQ(launch.errors, std::vector<std::string>{*launch.result});
    EXPECT_EQ(Engine::Device::quitRequests(), 0);
}

TEST_F(StoreTest, DisposeClosesTheConnectionAndForgettingTheChecksumWaitsForASave)
{
    Content(Packed(ItemDatabase("a")));
    ASSERT_EQ(Start().result, std::nullopt);
    auto connection = SqliteMgr::I->Connection();
    std::string stored = Stored("CONFIG_MD5").value();

    SqliteMgr::I->ConfigHaveUpdate();
    EXPECT_FALSE(Zarn::PlayerPrefsUtils::HasKey("CONFIG_MD5"));
    EXPECT_EQ(Stored("CONFIG_MD5"), stored);

    SqliteMgr::I->Dispose();
    EXPECT_FALSE(SqliteMgr::I->Connection());
    EXPECT_TRUE(SqliteMgr::I);
    EXPECT_FALSE(connection->IsOpen());
    EXPECT_FALSE(connection->CreateCommand("select count(*) from item").ExecuteScalar());
    SqliteMgr::I->Dispose();
    EXPECT_FALSE(SqliteMgr::I->Connection());
}

TEST_F(StoreTest, ZarnPackPacksTheTablesWhereTheStoreFindsThem)
{
    auto db = dir / "tables.sqlite";
    WriteFile(db, ItemDatabase("a"));
    auto source = dir / "src";
    fs::create_directories(source);
    auto pack = [&](const fs::path& config) {
        return TestSupport::RunTool({ZARN_PACK_EXE, "--source", source.string(), "--out", (dir / "server").string(),
            "--streaming", (dir / "streaming").string(), "--config", config.string()});
    };

    // Only a database goes in; a build with anything else stops and writes no package.
    auto notADatabase = dir / "tables.txt";
    WriteFile(notADatabase, "id,name\n1,sword\n");
    EXPECT_EQ(pack(notADatabase), 1);
    EXPECT_EQ(pack(dir / "missing.sqlite"), 1);
    EXPECT_FALSE(fs::exists(dir / "server"));

    ASSERT_EQ(pack(db), 0);
    auto launch = Start();
    ASSERT_TRUE(launch.done) << ::testing::PrintToString(launch.exceptions);
    EXPECT_EQ(launch.result, std::nullopt);
    EXPECT_EQ(ReadText(DBPath()), ReadText(db));
    EXPECT_EQ(Query(SqliteMgr::I->Connection(), "select id, name from item order by id"), Items("a"));
}
