// Local SQL over dBASE files beside native SQLite tables holding the same rows: a GROUP BY
// with SUM over 200 000 sub-compartments, and the LEFT JOIN of the sub-compartments with
// their 300 000 tree-species rows on (otdel, pod). Each run reads every column of every
// result row.
//
// The join has three forms on each side: with an index on the species' (otdel, pod) kept
// between runs (a tag the table objects made; a native index), and without one (our virtual
// table builds a tag of its own for the join, here in a fresh session every run so that it
// is built every time; native SQLite builds an automatic index every run).
//
// Our forms run their native peer in the same iterations, in turns, and report ours over the
// peer's as x_native (goals: GROUP BY <= 1.1, the join with a kept index <= 1.2); the time
// shown is ours.
#include "bench/benchdbf.h"

#include "platform/dbase/dbftable.h"
#include "platform/sql/sqlquery.h"
#include "platform/sql/sqlsession.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qm;

namespace {

constexpr int kCompartments = 4000;
constexpr int kPerCompartment = 50; // 200 000 sub-compartments

const char* const kGroupBy = "select vp,vg,sum(larea) from %s where (otdel not like '%%*%%') and (pod not like "
                             "'%%*%%') group by vp,vg";
const char* const kJoin = "select tpo.otdel,tpo.pod,tpo.vp,tpo.larea,tdv.dv,tdv.u,tdv.hoard from %s tpo left join %s "
                          "tdv on tpo.otdel=tdv.otdel and tpo.pod=tdv.pod";

std::string Format(const char* pattern, const char* a, const char* b = "") {
    char text[512];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

std::string Pad(const std::string& s, size_t width) {
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

void Fail(const char* what) {
    std::fprintf(stderr, "dbsql_bench: %s\n", what);
    std::abort();
}

struct NativeDb {
    sqlite3* db = nullptr;
    ~NativeDb() { sqlite3_close(db); }
};

// The two tables written once per run into a private folder, the same rows in two native
// databases (one with an index on the species' keys, one without), and table handles that
// keep the files open (as the data modules of the program do).
class Fixture {
public:
    Fixture() {
        folder_ = fs::temp_directory_path() / ("qm-dbsql-bench-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        if (sqlite3_open(":memory:", &indexed_.db) != SQLITE_OK) Fail("sqlite");
        if (sqlite3_open(":memory:", &plain_.db) != SQLITE_OK) Fail("sqlite");

        const std::vector<DbfFieldDef> po = {{"OTDEL", 'C', 5, 0}, {"POD", 'C', 8, 0},  {"XA", 'N', 6, 1},
                                             {"LAREA", 'N', 8, 1}, {"VG", 'N', 2, 0},   {"VP", 'N', 2, 0},
                                             {"VS", 'N', 2, 0},    {"VT", 'N', 2, 0},   {"ZEML", 'N', 2, 0},
                                             {"TU", 'N', 3, 0},    {"NAME", 'C', 30, 0}};
        const std::vector<DbfFieldDef> dv = {{"OTDEL", 'C', 5, 0}, {"POD", 'C', 8, 0}, {"NUMBER", 'N', 3, 0},
                                             {"DV", 'N', 3, 0},    {"ET", 'N', 1, 0},  {"U", 'N', 2, 0},
                                             {"W", 'N', 3, 0},     {"P", 'N', 2, 0},   {"HOARD", 'N', 8, 0}};
        std::mt19937 random(42);
        std::vector<std::vector<DbfValue>> poRows, dvRows;
        for (int o = 1; o <= kCompartments; ++o) {
            for (int p = 1; p <= kPerCompartment; ++p) {
                const std::string otdel = Pad(std::to_string(o), 5);
                const std::string pod = Pad(std::to_string(p) + "  ", 8);
                poRows.push_back({otdel, pod, static_cast<double>(random() % 500) / 10.0,
                                  static_cast<double>(random() % 500) / 10.0, static_cast<double>(random() % 7 + 1),
                                  static_cast<double>(random() % 12 + 1), static_cast<double>(random() % 12),
                                  static_cast<double>(random() % 8 + 1), static_cast<double>(random() % 20 + 1),
                                  static_cast<double>(o % 30 + 1), std::string("sub-compartment")});
                const int species = p % 2 == 0 ? 2 : 1; // 1.5 rows on average
                for (int n = 1; n <= species; ++n)
                    dvRows.push_back({otdel, pod, static_cast<double>(n), static_cast<double>(random() % 90 + 1),
                                      static_cast<double>(n == 1 ? 2 : 1), static_cast<double>(random() % 10 + 1),
                                      static_cast<double>(random() % 150), static_cast<double>(random() % 10 + 1),
                                      static_cast<double>(random() % 5000)});
            }
        }
        bench::WriteDbf(folder_ / "po.dbf", po, poRows);
        bench::WriteDbf(folder_ / "dv.dbf", dv, dvRows);
        if (!poTable_.Open(folder_ / "po.dbf").ok() || !dvTable_.Open(folder_ / "dv.dbf").ok()) Fail("open");
        if (!dvTable_.AddIndex("OTDPOD", "OTDEL+POD").ok()) Fail("tag");
        // A copy without the tag, for the joins that build their own.
        fs::copy_file(folder_ / "dv.dbf", folder_ / "dvplain.dbf");
        if (!dvPlainTable_.Open(folder_ / "dvplain.dbf").ok()) Fail("open");

        for (sqlite3* db : {indexed_.db, plain_.db}) {
            Native(db, "po", po, poRows);
            Native(db, "dv", dv, dvRows);
        }
        if (sqlite3_exec(indexed_.db, "CREATE INDEX dvkey ON dv(OTDEL, POD)", nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail("index");
    }

    ~Fixture() {
        poTable_.Close();
        dvTable_.Close();
        dvPlainTable_.Close();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    const fs::path& Folder() const { return folder_; }
    sqlite3* Indexed() const { return indexed_.db; }
    sqlite3* Plain() const { return plain_.db; }

private:
    // The rows as the virtual tables give them: whole numbers as integers.
    static void Native(sqlite3* db, const char* name, const std::vector<DbfFieldDef>& defs,
                       const std::vector<std::vector<DbfValue>>& rows) {
        std::string create = std::string("CREATE TABLE ") + name + " (";
        std::string insert = std::string("INSERT INTO ") + name + " VALUES (";
        for (size_t i = 0; i < defs.size(); ++i) {
            create += (i ? ", " : "") + defs[i].name + (defs[i].type == 'C' ? " TEXT" : " NUMERIC");
            insert += i ? ", ?" : "?";
        }
        if (sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail("native table");
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr) != SQLITE_OK) Fail("native insert");
        for (const auto& row : rows) {
            for (size_t i = 0; i < row.size(); ++i) {
                const int k = static_cast<int>(i) + 1;
                if (const auto* s = std::get_if<std::string>(&row[i])) {
                    std::string trimmed = *s;
                    while (!trimmed.empty() && trimmed.back() == ' ')
                        trimmed.pop_back();
                    sqlite3_bind_text(st, k, trimmed.data(), static_cast<int>(trimmed.size()), SQLITE_TRANSIENT);
                } else {
                    const double d = std::get<double>(row[i]);
                    if (defs[i].decimals == 0)
                        sqlite3_bind_int64(st, k, static_cast<sqlite3_int64>(d));
                    else
                        sqlite3_bind_double(st, k, d);
                }
            }
            if (sqlite3_step(st) != SQLITE_DONE) Fail("native row");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }

    fs::path folder_;
    NativeDb indexed_, plain_;
    DbfTable poTable_, dvTable_, dvPlainTable_;
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

// Reads every column of every row through the query object, as a data set does.
int64_t Drain(SqlQuery& q) {
    q.Reset();
    int64_t rows = 0;
    while (q.Next().value()) {
        for (int i = 0; i < q.ColumnCount(); ++i)
            benchmark::DoNotOptimize(q.Value(i));
        ++rows;
    }
    return rows;
}

// Reads every column of every row, each value as the type SQLite gives it.
int64_t DrainNative(sqlite3_stmt* st) {
    sqlite3_reset(st);
    int64_t rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                                     static_cast<size_t>(sqlite3_column_bytes(st, i))));
                break;
            case SQLITE_NULL:
                break;
            default:
                benchmark::DoNotOptimize(sqlite3_column_double(st, i));
            }
        }
        ++rows;
    }
    return rows;
}

// CPU time of this thread, seconds: the machines that run benchmarks are shared, and the
// processor time a side used is steadier than the wall clock when others load them.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Ours and the native peer in every iteration, in turns (which goes first alternates),
// timed apart in CPU time; `ours` drains one run and returns its rows.
template <class Ours> void RunPaired(benchmark::State& state, Ours ours, sqlite3* db, const std::string& nativeSql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, nativeSql.c_str(), -1, &st, nullptr) != SQLITE_OK) Fail(sqlite3_errmsg(db));
    int64_t rows = 0, nativeRows = 0;
    double oursSeconds = 0, nativeSeconds = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double mine = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const double start = ThreadSeconds();
            const bool isOurs = (turn == 0) == oursFirst;
            if (isOurs)
                rows = ours();
            else
                nativeRows = DrainNative(st);
            const double seconds = ThreadSeconds() - start;
            (isOurs ? mine : nativeSeconds) += seconds;
        }
        oursFirst = !oursFirst;
        oursSeconds += mine;
        state.SetIterationTime(mine);
    }
    sqlite3_finalize(st);
    if (rows != nativeRows) Fail("the two sides gave different numbers of rows");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["x_native"] = nativeSeconds > 0 ? oursSeconds / nativeSeconds : 0;
}

void RunOursPaired(benchmark::State& state, const std::string& sql, sqlite3* db, const std::string& nativeSql) {
    SqlSession session;
    Result<SqlQuery> q = SqlQuery::Prepare(session, Data().Folder(), sql);
    if (!q.ok()) Fail(q.status().message().c_str());
    RunPaired(
        state, [&] { return Drain(q.value()); }, db, nativeSql);
}

void RunNative(benchmark::State& state, sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) Fail(sqlite3_errmsg(db));
    int64_t rows = 0;
    for (auto _ : state)
        rows = DrainNative(st);
    sqlite3_finalize(st);
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_GroupBySum_Dbf(benchmark::State& state) {
    RunOursPaired(state, Format(kGroupBy, "'po.dbf'"), Data().Plain(), Format(kGroupBy, "po"));
}

void BM_GroupBySum_Native(benchmark::State& state) {
    RunNative(state, Data().Plain(), Format(kGroupBy, "po"));
}

void BM_LeftJoin_Dbf_Tagged(benchmark::State& state) {
    RunOursPaired(state, Format(kJoin, "'po.dbf'", "'dv.dbf'"), Data().Indexed(), Format(kJoin, "po", "dv"));
}

void BM_LeftJoin_Native_Indexed(benchmark::State& state) {
    RunNative(state, Data().Indexed(), Format(kJoin, "po", "dv"));
}

// A fresh session each run: the virtual table builds its join tag every time.
void BM_LeftJoin_Dbf_OwnTag(benchmark::State& state) {
    const std::string sql = Format(kJoin, "'po.dbf'", "'dvplain.dbf'");
    RunPaired(
        state,
        [&] {
            SqlSession session;
            Result<SqlQuery> q = SqlQuery::Prepare(session, Data().Folder(), sql);
            if (!q.ok()) Fail(q.status().message().c_str());
            return Drain(q.value());
        },
        Data().Plain(), Format(kJoin, "po", "dv"));
}

void BM_LeftJoin_Native_AutoIndex(benchmark::State& state) {
    RunNative(state, Data().Plain(), Format(kJoin, "po", "dv"));
}

BENCHMARK(BM_GroupBySum_Dbf)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupBySum_Native)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeftJoin_Dbf_Tagged)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeftJoin_Native_Indexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeftJoin_Dbf_OwnTag)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeftJoin_Native_AutoIndex)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
