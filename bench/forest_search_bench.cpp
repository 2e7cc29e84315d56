// The inventory searches over a generated project of 20 000 sub-compartments and 150 000
// tree-species rows: the query builder's statement of five conditions and the tree-species
// join, each opened as the search forms open it (a read-only query data set, every row
// counted) and run by the local SQL alone (every row stepped). The form's way should cost
// little over the statement itself; the counter x_sql is ours over the plain statement.
#include "bench/benchdbf.h"

#include "forest/querycatalogue.h"
#include "forest/queryconditions.h"
#include "forest/searchstatements.h"

#include "platform/dataset/datasetquery.h"
#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "core/numtext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qm;

namespace {

// 400 compartments of 50 give the 20 000 rows of XYpo.dbf; both loops count from 1, so the
// compartment numbers run from 1 to 400.
constexpr int kCompartments = 400;
constexpr int kPerCompartment = 50; // 20 000 sub-compartments
// Not the exact count: each sub-compartment gets this less 2 plus a draw of 0 to 5, so 5 to 10
// rows, 7.5 on average, and 20 000 * 7.5 = 150 000.
constexpr int kSpeciesPerPod = 7;   // and about 150 000 species rows (5..10 each)

// Aborting keeps a failed or mismatched search from being reported as a timing.
void Fail(const char* what) {
    std::fprintf(stderr, "forest_search_bench: %s\n", what);
    std::abort();
}

// Owns the temporary folder with both tables: the constructor writes them, the destructor deletes
// the folder with everything in it.
struct tproject {
    fs::path folder;
    tproject() {
        // The process id keeps the folders of two runs at the same time apart.
        folder = fs::temp_directory_path() / ("qm-forest-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // The fixed seed gives the same rows every run. The draws sit in braced lists, which C++
        // evaluates left to right, so adding or moving a draw changes all values after it.
        std::mt19937 random(7);
        std::vector<std::vector<DbfValue>> po;
        std::vector<std::vector<DbfValue>> dv;
        for (int o = 1; o <= kCompartments; ++o) {
            for (int p = 1; p <= kPerCompartment; ++p) {
                // The same two key strings go into both tables, so species rows match their
                // sub-compartment. The two spaces after the width of 6 fill the 8 characters of
                // POD.
                const std::string otdel = IntToStrW(o, 5);
                const std::string pod = IntToStrW(p, 6) + "  ";
                // The values stand in the order of the XYpo.dbf columns below; a column added
                // there needs its value here at the same place.
                po.push_back({otdel, pod, double(random() % 90000 + 1000), double(random() % 900) / 10.0,
                              double(random() % 5 + 1), double(random() % 8 + 1), double(random() % 9 + 1),
                              double(random() % 6 + 1), double(random() % 4 + 1), double(random() % 3 + 1),
                              double(random() % 40), double(random() % 9 + 1), double(random() % 9 + 1)});
                const int count = kSpeciesPerPod - 2 + int(random() % 6);
                for (int n = 1; n <= count; ++n) {
                    // The first three rows of a sub-compartment get ET 2 and the later ones 3, so
                    // with at least 5 rows each has both.
                    dv.push_back({otdel, pod, double(n), double(random() % 30 + 1), double(n <= 3 ? 2 : 3),
                                  double(random() % 10 + 1), double(random() % 5 + 1), double(random() % 120 + 5),
                                  double(random() % 30 + 3), double(random() % 50 + 4), double(random() % 400),
                                  double(random() % 300)});
                }
            }
        }
        // The prefix XY is the one both statements are built with; the names must change together.
        bench::WriteDbf(folder / "XYpo.dbf",
                        {{"OTDEL", 'C', 5, 0},
                         {"POD", 'C', 8, 0},
                         {"AREA", 'N', 10, 0},
                         {"XA", 'N', 6, 1},
                         {"TU", 'N', 3, 0},
                         {"VT", 'N', 2, 0},
                         {"VG", 'N', 2, 0},
                         {"VP", 'N', 2, 0},
                         {"VS", 'N', 2, 0},
                         {"LAREA", 'N', 8, 2},
                         {"SECH", 'N', 3, 0},
                         {"SECH1", 'N', 2, 0},
                         {"SECH2", 'N', 2, 0}},
                        po);
        bench::WriteDbf(folder / "XYdv.dbf",
                        {{"OTDEL", 'C', 5, 0},
                         {"POD", 'C', 8, 0},
                         {"NUMBER", 'N', 3, 0},
                         {"DV", 'N', 3, 0},
                         {"ET", 'N', 1, 0},
                         {"U", 'N', 2, 0},
                         {"B", 'N', 1, 0},
                         {"W", 'N', 3, 0},
                         {"H", 'N', 3, 0},
                         {"D", 'N', 3, 0},
                         {"HOARD", 'N', 8, 1},
                         {"HOARDH", 'N', 8, 1}},
                        dv);
    }
    ~tproject() {
        // With an error code remove_all reports a failure instead of throwing, which matters
        // inside a destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// Built on the first call and shared by both benchmarks, then destroyed at normal program exit.
tproject& Project() {
    static tproject project;
    return project;
}

std::string FiveConditions() {
    auto row = [](const char* connector, const char* field, const char* lower, const char* upper) {
        return tconditionrow{W1251(connector), PodFieldNumber(field), lower, upper};
    };
    // The first row has no connector, as nothing precedes it. The comma passed last is the decimal
    // separator, hence the bound "1,5" for one and a half.
    return makezaqvka({row("", "OTDEL", "10", "300"), row("И", "VT", "2", "6"), row("И", "XA", "1,5", "60"),
                       row("И НЕ", "VG", "3", "3"), row("ИЛИ", "VS", "4", "4")},
                      "XY", ',')
        .value();
}

std::string SpeciesJoin() {
    tspeciescriteria criteria;
    criteria.Species = "7";
    criteria.Ranges[2] = {true, "20", "100"};
    return SpeciesSearchSql(criteria, "XY", ',').value();
}

// The statement stepped to its end by the local SQL; the number of rows.
int64_t RunPlain(const std::string& sql) {
    // Preparing is part of each run, so the plain time covers it as well as the stepping.
    Result<SqlQuery> q = SqlQuery::Prepare(Project().folder, sql);
    if (!q.ok()) Fail("prepare");
    int64_t rows = 0;
    while (true) {
        // Next has three outcomes: an error, true for a row, false at the end; only true is
        // counted.
        Result<bool> next = q.value().Next();
        if (!next.ok()) Fail("step");
        if (!next.value()) break;
        ++rows;
    }
    return rows;
}

// The statement opened as the search forms open it, every row counted.
int64_t RunForm(const std::string& sql) {
    // The query is local, so its destruction also falls within the time Compare takes for this
    // function.
    tquery query("bench");
    query.SetDatabaseName(Project().folder.string() + "/");
    query.SetSQL(sql);
    if (!query.Open().ok()) Fail("open query");
    return query.RecordCount();
}

// Takes the finished statement, so building its text stays outside the timing. Each iteration runs
// the form's way first, then the plain statement.
void Compare(benchmark::State& state, const std::string& sql) {
    double ours = 0;
    double plain = 0;
    int64_t rows = 0;
    (void)Project(); // made once, outside the timing
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        rows = RunForm(sql);
        auto t1 = std::chrono::steady_clock::now();
        // Equal row counts show that both ways did the same work; without that the ratio would
        // mean nothing.
        if (RunPlain(sql) != rows) Fail("row counts differ");
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
        // Only the form's time is handed over, the plain run being left out; this needs
        // UseManualTime at the registration.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["rows"] = double(rows);
    // The ratio of the summed times: 30 ms against 20 ms gives 1.5. A plain time of zero gives 0
    // instead of a division by zero.
    state.counters["x_sql"] = plain > 0 ? ours / plain : 0;
}

void BM_QueryBuilderFiveConditions(benchmark::State& state) {
    Compare(state, FiveConditions());
}
BENCHMARK(BM_QueryBuilderFiveConditions)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TreeSpeciesJoin(benchmark::State& state) {
    Compare(state, SpeciesJoin());
}
BENCHMARK(BM_TreeSpeciesJoin)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
