// The parcel search over a territory of 100 000 parcels: the all-empty search
// over the parcel table and the old-plan search over the view file, as the
// search form runs them (the statement of cadastre/parcelsearch.h opened as a
// query dataset with the form's columns, every row visited and its number
// read), each paired in the same iterations, in turns, with the same statement
// run by platform/sql alone (prepared once, every row read). The all-empty
// search once more reads the land-use and territory-kind names and the shown
// number of every row, as a grid export would. Reported: our time, and ours
// over the SQL layer's as x_sql (the dataset's own cost).
#include "bench/benchdbf.h"

#include "cadastre/parcelsearch.h"
#include "core/codepage.h"
#include "platform/dataset/datasetquery.h"
#include "platform/dataset/datasettable.h"
#include "platform/sql/sqlquery.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qm;

namespace {

constexpr int kParcels = 100000;

void Fail(const std::string& what) {
    std::fprintf(stderr, "cadastre_search_bench: %s\n", what.c_str());
    std::abort();
}

// Processor time of the calling thread, so waiting and the work of other threads are not in it.
// Only the difference of two calls has a meaning.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The territory's parcel table ("ke") and old plan data ("im"), written once.
class Territory {
public:
    // Writes the tables first, then opens the two code lists, reads the names from them and writes
    // the view file. The searches rely on all of it being in place, so Data() must be called
    // before a query is prepared.
    Territory() {
        folder_ = fs::temp_directory_path() / ("qm-cadsearch-bench-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        std::vector<std::vector<DbfValue>> ke, im;
        ke.reserve(kParcels);
        im.reserve(kParcels);
        for (int i = 0; i < kParcels; ++i) {
            // 5 000 parcels to a district, in steps of a hundred: i = 0 gives 1000100, i = 4999
            // gives 1500000 and i = 5000 gives 2000100. A district's numbers end well before the
            // next million, so none repeats.
            const double nomke = double(1 + i / 5000) * 1000000 + double(i % 5000 + 1) * 100;
            // The land use runs from 2000 to 2390 in tens and the territory kind from 0 to 6, the
            // same codes the two lists below are filled with, so each parcel has a name to be
            // found in both. The order of values is that of the field definitions passed to
            // WriteDbf.
            ke.push_back({nomke, std::string("2"), double(2000 + i % 40 * 10), double(i % 7),
                          std::string(i % 3 ? " " : "1"), double(500 + i % 900), std::string("00012"),
                          std::to_string(i % 50)});
            // PARCEL runs from 0 to 19, so "7", the value the old-plan criteria use, stands in 5
            // 000 of the rows: i = 7, 27, 47 and so on.
            im.push_back({nomke, std::to_string(i % 300), std::to_string(i % 20), std::to_string(i % 90)});
        }
        bench::WriteDbf(folder_ / "44149ke.dbf",
                        {{"NOMKE", 'N', 15, 0},
                         {"IMTYPE", 'C', 1, 0},
                         {"NTP", 'N', 4, 0},
                         {"VT", 'N', 1, 0},
                         {"DATATYPE", 'C', 1, 0},
                         {"PLOST", 'N', 12, 2},
                         {"NOMUL", 'C', 5, 0},
                         {"NOM", 'C', 6, 0}},
                        ke);
        bench::WriteDbf(folder_ / "44149im.dbf",
                        {{"NOMKE", 'N', 15, 0}, {"OLDNOMKE", 'C', 10, 0}, {"PARCEL", 'C', 5, 0}, {"KW", 'C', 5, 0}},
                        im);
        std::vector<std::vector<DbfValue>> ntp, vt;
        for (int i = 0; i < 40; ++i)
            ntp.push_back({std::to_string(2000 + i * 10), "land use " + std::to_string(i)});
        for (int i = 0; i < 7; ++i)
            vt.push_back({double(i), "territory kind " + std::to_string(i)});
        bench::WriteDbf(folder_ / "NNTP.DBF", {{"NTP", 'C', 4, 0}, {"NAME", 'C', 40, 0}}, ntp);
        bench::WriteDbf(folder_ / "NVT.DBF", {{"VT", 'N', 2, 0}, {"NAME", 'C', 30, 0}}, vt);
        landUses_.SetTableName("NNTP.DBF");
        kinds_.SetTableName("NVT.DBF");
        // Table and folder names are set before Open. The lists stay open until the destructor,
        // which closes them before it removes their files.
        for (ttable* t : {&landUses_, &kinds_}) {
            t->SetDatabaseName(Folder());
            if (!t->Open().ok()) Fail("open a code list");
        }
        tparcelnamelists lists;
        lists.landUses = &landUses_;
        lists.territoryKinds = &kinds_;
        names_->Read(lists);
        tparcelcriteria old;
        old.parcel = "7";
        view_ = (folder_ / "sql1.sql").string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a query can read it.
        std::ofstream(view_) << OldPlanViewSql("44149", old);
    }
    ~Territory() {
        landUses_.Close();
        kinds_.Close();
        fs::remove_all(folder_);
    }
    std::string Folder() const { return folder_.string() + "/"; }
    const std::string& View() const { return view_; }
    // Hands out shared ownership of the one set of names, read only, so the queries need no copy
    // of their own.
    std::shared_ptr<const tparcelnames> Names() const { return names_; }

private:
    fs::path folder_;
    std::string view_;
    ttable landUses_{"tNntp"};
    ttable kinds_{"tNVT"};
    std::shared_ptr<tparcelnames> names_ = std::make_shared<tparcelnames>();
};

// Built on first use and kept to the end of the process; the benchmarks share the same files.
Territory& Data() {
    static Territory t;
    return t;
}

// Runs the prepared statement again from the start, so its preparation is not in the time. An
// error and the end of the rows come back differently: a failed result ends the run, a false value
// ends the loop. Reading the first column makes each row cost at least one value, as on the
// dataset's side.
int64_t DrainSql(SqlQuery& q) {
    q.Reset();
    int64_t rows = 0;
    double sum = 0;
    while (true) {
        Result<bool> more = q.Next();
        if (!more.ok()) Fail(more.status().message());
        if (!more.value()) break;
        sum += q.Number(0);
        ++rows;
    }
    benchmark::DoNotOptimize(sum);
    return rows;
}

// Closes and opens the query each time, so opening it and setting up its columns count in our
// time. The columns are set up before the fields are looked up, because cadid, ntpname and vtname
// are asked for by name right after. With names set, three strings are read from each row as well.
int64_t DrainDataSet(tquery& q, bool view, bool names) {
    q.Close();
    const Status opened = q.Open();
    if (!opened.ok()) Fail(opened.message());
    ShowParcelSearchColumns(q, view);
    int64_t rows = 0;
    double sum = 0;
    size_t chars = 0;
    // Looked up once, so the loop measures reading values and not searching by name.
    tfield& nomke = q.FieldByName("NOMKE");
    tfield& cadid = q.FieldByName("cadid");
    tfield& ntpname = q.FieldByName("ntpname");
    tfield& vtname = q.FieldByName("vtname");
    for (q.First(); !q.Eof(); q.Next()) {
        sum += nomke.AsFloat();
        if (names) chars += cadid.AsString().size() + ntpname.AsString().size() + vtname.AsString().size();
        ++rows;
    }
    // Guards the variant with names: if the strings were empty in every row, or no row came, the
    // time would not show the cost of reading them.
    if (names && chars == 0) Fail("no names read");
    benchmark::DoNotOptimize(chars);
    benchmark::DoNotOptimize(sum);
    return rows;
}

// Prepares both sides once from the same statement and drains them in each iteration, changing
// which goes first. Only our time goes to the library; the peer's is summed apart for the ratio.
// Any failure ends the process, so a counter is not reported from half a run.
void RunPaired(benchmark::State& state, const std::string& sql, bool view, bool names) {
    Result<SqlQuery> peer = SqlQuery::Prepare(Data().Folder(), sql);
    if (!peer.ok()) Fail(peer.status().message());
    tquery ours("qSearch");
    ours.SetDatabaseName(Data().Folder());
    ours.SetSQL(sql);
    SetUpParcelSearchQuery(ours, view, Data().Names());
    int64_t rows = 0, peerRows = 0;
    double oursSeconds = 0, peerSeconds = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double mine = 0;
        for (int turn = 0; turn < 2; ++turn) {
            // True in the first turn when we go first and in the second when we do not, so each
            // iteration has exactly one turn of each side.
            const bool isOurs = (turn == 0) == oursFirst;
            const double start = ThreadSeconds();
            if (isOurs)
                rows = DrainDataSet(ours, view, names);
            else
                peerRows = DrainSql(peer.value());
            const double seconds = ThreadSeconds() - start;
            (isOurs ? mine : peerSeconds) += seconds;
        }
        oursFirst = !oursFirst;
        oursSeconds += mine;
        state.SetIterationTime(mine);
    }
    // The ratio means something only if both sides walked the same rows. The counts compared are
    // those of the last iteration.
    if (rows != peerRows) Fail("the two sides gave different numbers of rows");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["x_sql"] = peerSeconds > 0 ? oursSeconds / peerSeconds : 0;
}

void BM_ParcelSearch_AllEmpty(benchmark::State& state) {
    Result<std::string> sql = ParcelSearchSql("44149", tparcelcriteria{});
    if (!sql.ok()) Fail(sql.status().message());
    RunPaired(state, sql.value(), false, false);
}

// The same statement as the search above, so the difference between the two results is the cost of
// reading the three strings of each row.
void BM_ParcelSearch_AllEmptyWithNames(benchmark::State& state) {
    Result<std::string> sql = ParcelSearchSql("44149", tparcelcriteria{});
    if (!sql.ok()) Fail(sql.status().message());
    RunPaired(state, sql.value(), false, true);
}

// Searches through the view file written by the territory, with the same criterion the view was
// made with.
void BM_ParcelSearch_OldPlanView(benchmark::State& state) {
    tparcelcriteria c;
    c.parcel = "7";
    Result<std::string> sql = ParcelViewSearchSql(Data().View(), c);
    if (!sql.ok()) Fail(sql.status().message());
    RunPaired(state, sql.value(), true, false);
}

} // namespace

// The library chooses the number of iterations from the manual time, which is our side alone, so
// the real run takes longer than the reported figures suggest.
BENCHMARK(BM_ParcelSearch_AllEmpty)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParcelSearch_AllEmptyWithNames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParcelSearch_OldPlanView)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
