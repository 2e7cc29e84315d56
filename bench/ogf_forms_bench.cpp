// ОГФ 2 and ОГФ 3 of a generated project of 20 000 sub-compartments and 60 000 species
// rows: the fill of both tables (about a thousand aggregate statements over the working
// table), beside the same statements over the same rows in an in-memory native SQLite
// table; x_native is ours over native. The native table is filled once, before the timing;
// each of our fills reads the working table from its file once (two reads an iteration,
// since ОГФ 2 and ОГФ 3 are two runs), which BM_WorkingTableRead times alone.
// BM_WorkingTable times the making of the working table.
#include "bench/benchdbf.h"

#include "reports/ogf236.h"

#include "platform/dbase/dbffile.h"
#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "core/engine.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qm;

namespace {

constexpr int kPods = 20000;
constexpr int kSpeciesPerPod = 3;

struct tproject {
    fs::path root, prog, proj;
    tproject() {
        root = fs::temp_directory_path() / ("qm-ogf-bench-" + std::to_string(::getpid()));
        prog = root / "prog";
        proj = root / "proj";
        fs::remove_all(root);
        fs::create_directories(prog);
        fs::create_directories(proj);
        using F = DbfFieldDef;
        static const int codes[] = {1, 2, 3, 4, 5, 11, 16, 17, 18, 20, 21, 22, 24, 27, 29, 76, 87};
        std::vector<std::vector<DbfValue>> ndv;
        for (int c : codes)
            ndv.push_back({double(c), "dv" + std::to_string(c), c <= 8 ? 1.0 : 2.0});
        bench::PostDbf(prog / "ndv.dbf", {F{"DV", 'N', 3}, F{"NAME", 'C', 30}, F{"DVTYP", 'N', 1}}, ndv);
        std::mt19937 rnd(7);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
        std::vector<std::vector<DbfValue>> po, dv;
        for (int i = 0; i < kPods; ++i) {
            std::string otdel = std::to_string(1 + i / 40), pod = std::to_string(1 + i % 40);
            otdel.insert(0, 5 - otdel.size(), ' ');
            pod.insert(0, 6 - pod.size(), ' ');
            pod += "  ";
            static const int kinds[] = {1, 2, 4, 6, 7, 3};
            po.push_back({otdel, pod, double(kinds[pick(0, 5)]), double(pick(1, 12)), pick(1, 300) / 10.0});
            int left = 10;
            for (int s = 0; s < kSpeciesPerPod; ++s) {
                const int u = s + 1 == kSpeciesPerPod ? left : pick(1, left - (kSpeciesPerPod - s - 1));
                left -= u;
                dv.push_back({otdel, pod, double(codes[pick(0, 16)]), double(pick(1, 170)), double(u),
                              double(pick(1, 2)), double(pick(0, 800)), double(pick(1, 10))});
            }
        }
        bench::PostDbf(proj / "ABpo.dbf",
                       {F{"OTDEL", 'C', 5}, F{"POD", 'C', 8}, F{"VG", 'N', 2}, F{"VP", 'N', 3}, F{"XA", 'N', 6, 1}},
                       po);
        bench::PostDbf(proj / "ABdv.dbf",
                       {F{"OTDEL", 'C', 5}, F{"POD", 'C', 8}, F{"DV", 'N', 3}, F{"W", 'N', 3}, F{"U", 'N', 2},
                        F{"ET", 'N', 1}, F{"HOARD", 'N', 7}, F{"P", 'N', 2}},
                       dv);
        Engine().ProgramFolder = prog.string() + "/";
        if (!PrepareDvPoAll(proj.string() + "/", prog.string() + "/", "AB").ok()) std::abort();
    }
    ~tproject() { fs::remove_all(root); }
};

tproject& Project() {
    static tproject project;
    return project;
}

// The working table's rows in a native SQLite table of the same name and columns.
sqlite3* NativeCopy(const tproject& p) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db,
                 "create table \"dvpoall.dbf\" (otdel text, pod text, xa real, vg int, vp int, w int, u int, et int, "
                 "dv int, dvname text, dvtyp int, hoard int, p int)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "insert into \"dvpoall.dbf\" values(?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
    Result<SqlQuery> q = SqlQuery::Prepare(p.proj, "select * from \"dvpoall.dbf\"");
    if (!q.ok()) std::abort();
    while (q.value().Next().value()) {
        for (int c = 0; c < 13; ++c) {
            if (q.value().IsNull(c))
                sqlite3_bind_null(ins, c + 1);
            else if (c == 0 || c == 1 || c == 9)
                sqlite3_bind_text(ins, c + 1, q.value().Text(c).c_str(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_double(ins, c + 1, q.value().Number(c));
        }
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    return db;
}

// The fill of both forms with the same statements in native SQLite; the number of statements.
int NativeFill(sqlite3* db) {
    int statements = 0;
    auto value = [&](const std::string& sql, bool& found) {
        sqlite3_stmt* st = nullptr;
        ++statements;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) std::abort();
        double v = 0;
        found = sqlite3_step(st) == SQLITE_ROW;
        if (found) v = sqlite3_column_double(st, sqlite3_column_count(st) - 1);
        sqlite3_finalize(st);
        return v;
    };
    for (int form : {2, 3})
        for (const togfrowdef& def : Ogf23RowDefs()) {
            if (def.kind != togfrowkind::Query) continue;
            bool found = false;
            const double total = value(Ogf23CellSql(form, def, 0), found);
            if (!found || total <= 0) continue;
            for (int k = 1; k < (form == 2 ? 9 : 10); ++k)
                benchmark::DoNotOptimize(value(Ogf23CellSql(form, def, k), found));
        }
    return statements;
}

// Processor time of this thread: on a loaded machine the wall clock counts the turns other
// programs take, the processor time only ours.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_Ogf2And3(benchmark::State& state) {
    tproject& p = Project();
    sqlite3* db = NativeCopy(p);
    auto rows = std::make_unique<togfrows>();
    double ours = 0, native = 0, oursCpu = 0, nativeCpu = 0;
    int statements = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        auto runOurs = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = ThreadSeconds();
            if (!FillOgf2(p.proj.string() + "/", rows->ogf2).ok()) std::abort();
            if (!FillOgf3(p.proj.string() + "/", rows->ogf3).ok()) std::abort();
            oursCpu += ThreadSeconds() - c0;
            ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        };
        auto runNative = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = ThreadSeconds();
            statements = NativeFill(db);
            nativeCpu += ThreadSeconds() - c0;
            native += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        };
        // Turns alternate; the time shown is ours alone.
        if (oursFirst) runOurs();
        state.PauseTiming();
        runNative();
        state.ResumeTiming();
        if (!oursFirst) runOurs();
        oursFirst = !oursFirst;
    }
    sqlite3_close(db);
    const double n = double(state.iterations());
    state.counters["statements"] = statements;
    state.counters["ours_cpu_ms"] = n > 0 ? 1000 * oursCpu / n : 0;
    state.counters["native_cpu_ms"] = n > 0 ? 1000 * nativeCpu / n : 0;
    state.counters["x_native"] = native > 0 ? ours / native : 0;
    // The same ratio in processor time.
    state.counters["x_native_cpu"] = nativeCpu > 0 ? oursCpu / nativeCpu : 0;
}
BENCHMARK(BM_Ogf2And3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorkingTable(benchmark::State& state) {
    tproject& p = Project();
    for (auto _ : state)
        if (!PrepareDvPoAll(p.proj.string() + "/", p.prog.string() + "/", "AB").ok()) std::abort();
}
BENCHMARK(BM_WorkingTable)->Unit(benchmark::kMillisecond);

void BM_WorkingTableRead(benchmark::State& state) {
    tproject& p = Project();
    for (auto _ : state) {
        Result<std::shared_ptr<DbfFile>> f = DbfFile::Open(p.proj / "dvpoall.dbf");
        if (!f.ok()) std::abort();
        benchmark::DoNotOptimize(f.value()->LiveCount());
    }
}
BENCHMARK(BM_WorkingTableRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
