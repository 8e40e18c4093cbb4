// The row mapper against the plain way of reading a configuration table, in the same run:
//
//   raw     a plain SQLite step loop that reads every cell of every row (its text and length)
//   mapped  the same table read through SQLiteCpp, each row's cells (views of the columns)
//           handed to ConfigUtils.ToObject of a registered record (integers, floats, booleans,
//           texts, an int array and a list of int arrays)
//
// over 100,000 rows. Both open the file without SQLite's connection mutex (one thread reads a
// configuration table), so the step loop runs at its best. Each row shows ns_per_row; the
// rounds take turns between the two, best round of each, and the last line gives mapped/raw
// (goal: at most 2).
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <fmt/format.h>

#include "Zarn_MainLibrary/Library/Utils/ConfigUtils.h"

namespace {

constexpr int Rows = 100000;
constexpr int Columns = 8;

struct Hero {
    int32_t Id = 0;
    std::string Name;
    int32_t Level = 0;
    float Speed = 0;
    std::vector<int32_t> Skills;
    std::vector<std::vector<int32_t>> Upgrades;
    bool Enabled = false;
    std::string Note;
    ZARN_RECORD(Hero, Id, Name, Level, Speed, Skills, Upgrades, Enabled, Note)
};

double CpuNs() { return static_cast<double>(std::clock()) * (1e9 / CLOCKS_PER_SEC); }

std::filesystem::path MakeTable()
{
    auto path = std::filesystem::temp_directory_path() / fmt::format("zarn-bench-rows-{}.db", ::getpid());
    std::filesystem::remove(path);
    SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE Hero (Id TEXT, Name TEXT, Level TEXT, Speed TEXT, Skills TEXT, Upgrades TEXT, "
            "Enabled TEXT, Note TEXT)");
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, "INSERT INTO Hero VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < Rows; ++i) {
        insert.bind(1, std::to_string(i + 1));
        insert.bind(2, fmt::format("Hero{}", i));
        insert.bind(3, std::to_string(i % 60));
        insert.bind(4, fmt::format("{}.5", i % 9));
        insert.bind(5, fmt::format("{};{};{}", i % 7, i % 11, i % 13));
        insert.bind(6, fmt::format("{}_{};{}_{}", i % 3, i % 5, i % 17, i % 19));
        insert.bind(7, i % 2 ? "True" : "False");
        insert.bind(8, "A hero of the northern plains");
        insert.exec();
        insert.reset();
    }
    transaction.commit();
    return path;
}

struct Raw {
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    explicit Raw(const std::string& path)
    {
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_prepare_v2(db, "SELECT * FROM Hero", -1, &query, nullptr);
    }
    ~Raw()
    {
        sqlite3_finalize(query);
        sqlite3_close(db);
    }
    // One pass over the table; the bytes read.
    long long Pass()
    {
        long long bytes = 0;
        while (sqlite3_step(query) == SQLITE_ROW)
            for (int c = 0; c < Columns; ++c) {
                const unsigned char* text = sqlite3_column_text(query, c);
                bytes += sqlite3_column_bytes(query, c) + (text ? text[0] : 0);
            }
        sqlite3_reset(query);
        return bytes;
    }
};

struct Mapped {
    SQLite::Database db;
    SQLite::Statement query;
    std::vector<std::string_view> cells = std::vector<std::string_view>(Columns);
    explicit Mapped(const std::string& path) : db(path, SQLite::OPEN_READONLY | SQLITE_OPEN_NOMUTEX), query(db, "SELECT * FROM Hero") {}
    long long Pass()
    {
        long long sum = 0;
        while (query.executeStep()) {
            for (int c = 0; c < Columns; ++c) {
                auto column = query.getColumn(c);
                cells[c] = std::string_view(column.getText(), static_cast<size_t>(column.getBytes()));
            }
            Hero hero = Zarn::ConfigUtils::ToObject<Hero>(cells);
            sum += hero.Id + static_cast<long long>(hero.Upgrades.size());
        }
        query.reset();
        return sum;
    }
};

struct Best {
    double raw = 0, mapped = 0;
};
Best g_best;

template <class Reader>
double TimePass(Reader& reader, double& best)
{
    const double start = CpuNs();
    benchmark::DoNotOptimize(reader.Pass());
    const double ns = (CpuNs() - start) / Rows;
    if (best == 0 || ns < best)
        best = ns;
    return ns;
}

std::string g_path;

void RawRow(benchmark::State& state)
{
    Raw raw(g_path);
    double total = 0;
    for (auto _ : state)
        total += TimePass(raw, g_best.raw);
    state.counters["ns_per_row"] = total / static_cast<double>(state.iterations());
}

void MappedRow(benchmark::State& state)
{
    Mapped mapped(g_path);
    Raw raw(g_path);
    double total = 0;
    for (auto _ : state)
        total += TimePass(mapped, g_best.mapped);
    state.counters["ns_per_row"] = total / static_cast<double>(state.iterations());
    // Rounds that take turns, so that both sides see the same machine.
    for (int round = 0; round < 8; ++round) {
        TimePass(raw, g_best.raw);
        TimePass(mapped, g_best.mapped);
    }
    state.counters["vs_raw"] = g_best.mapped / g_best.raw;
}

} // namespace

int main(int argc, char** argv)
{
    g_path = MakeTable().string();
    benchmark::RegisterBenchmark("BM_RawStepLoop", RawRow)->Iterations(5);
    benchmark::RegisterBenchmark("BM_MappedRows", MappedRow)->Iterations(5);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(g_path);
    if (g_best.raw > 0 && g_best.mapped > 0)
        std::printf("rows: %d rows mapped onto records at %.0f ns per row, a plain step loop %.0f ns: %.2fx (goal <= 2)\n",
            Rows, g_best.mapped, g_best.raw, g_best.mapped / g_best.raw);
    else
        std::printf("rows: not measured\n");
    return 0;
}
