// "Стопански лист" with the areas equalised first, on a generated enterprise of 20 000
// sub-compartments in 400 compartments: the time from the run's start to its first page
// (the equalisation of every compartment and of the sheet, one count per compartment).
// The peer: native SQLite on an in-memory copy running, per compartment, the rounding
// UPDATE, the sums and the count. x_native is ours over the peer's.
#include "bench/benchdbf.h"

#include "reports/reportcontext.h"
#include "reports/reportui.h"
#include "reports/runreport.h"

#include "db/forest/gs.h"
#include "map/forest/afile.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qm;
using tclock = std::chrono::steady_clock;

namespace {

// Measures how long a report run takes to reach its first page and sets that against SQLite doing
// comparable work on the same areas. Key and AreaOf produce the data for both sides: tproject
// stores them in DBF tables for RunReport, and tnative in an in-memory database. During a run
// tbenchui notes the moment page 1 is done, and the benchmark subtracts its own start from that.
// Both sides run once in every iteration, and their total times give the ratio.
constexpr int kCompartments = 400;
constexpr int kPerCompartment = 50;

// Right-aligns n with blanks, so that text order follows number order: Key(12, 5) is "   12". n
// must not have more digits than width, since the unsigned difference would wrap.
std::string Key(int n, size_t width) {
    std::string s = std::to_string(n);
    return std::string(width - s.size(), ' ') + s;
}

// Scatters the areas over 300 to 90299 without a random generator, so both sides get the same
// ones. For c = 1, p = 1: 112648 % 90000 + 300 = 22948. The largest sum, 8 404 050, fits an int.
double AreaOf(int c, int p) {
    return double((c * 7919 + p * 104729) % 90000 + 300);
}

struct tproject {
    fs::path root;
    tproject() {
        // The process number keeps two benchmarks running at once out of each other's folder.
        root = fs::temp_directory_path() / ("qm-equalize-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "prog");
        fs::create_directories(root / "proj");
        using F = DbfFieldDef;
        bench::PostDbf(root / "prog" / "NGS.DBF", {F{"GS", 'C', 2}, F{"IME", 'C', 30}, F{"VID", 'N', 1}},
                       {{W1251("AB"), W1251("Тестово"), 0.0}});
        std::vector<std::vector<DbfValue>> o, po;
        for (int c = 1; c <= kCompartments; ++c) {
            // The compartment's AREA and XA start at zero; only the sub-compartments below carry
            // areas, and their XA is zero as well.
            o.push_back({Key(c, 5), 1.0, 0.0, 0.0});
            for (int p = 1; p <= kPerCompartment; ++p)
                po.push_back({Key(c, 5), Key(p, 6) + "  ", AreaOf(c, p), 0.0});
        }
        bench::PostDbf(root / "proj" / "ABo.dbf",
                       {F{"OTDEL", 'C', 5}, F{"SL", 'N', 3}, F{"AREA", 'N', 12}, F{"XA", 'N', 7, 1}}, o);
        bench::PostDbf(root / "proj" / "ABpo.dbf",
                       {F{"OTDEL", 'C', 5}, F{"POD", 'C', 8}, F{"AREA", 'N', 14, 2}, F{"XA", 'N', 7, 1}}, po);
    }
    ~tproject() { fs::remove_all(root); }
};

// Answers the output dialog with the printer and notes when the first page is done.
class tbenchui : public treportui {
public:
    bool OutputSetup(treportcontext&, treportsetup& s) override {
        // With the printer as destination the finished pages go to Print, which only counts them,
        // so no PDF is made here.
        s.ReportDest = rdPrinter;
        return true;
    }
    bool PickCriterion(int, int32_t&) override { return false; }
    void StatusBegin(std::string_view) override {}
    bool StatusPage(int page) override {
        // Later pages leave the time alone; each run sets it anew at its own page 1.
        if (page == 1) firstPage = tclock::now();
        return true;
    }
    void StatusEnd() override {}
    void Preview(treportcontext&, const tpagestream&, const treportsetup&) override {}
    Status Print(const tpagestream& pages, const tprintjob&) override {
        pageCount = pages.PageCount();
        return Status();
    }
    void Message(std::string_view text) override {
        std::fprintf(stderr, "%s\n", Win1251ToUtf8(text).c_str());
        // A message means the run did not go as planned, and its time would be worthless.
        std::abort();
    }
    tclock::time_point firstPage;
    int pageCount = 0;
};

// The peer: the same rows in SQLite, per compartment the rounding, the sums and the count.
struct tnative {
    sqlite3* db = nullptr;
    tnative() {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "create table po(otdel text, pod text, area real, xa real)", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        // xa starts at zero, as in the DBF table; Run fills it.
        sqlite3_prepare_v2(db, "insert into po values(?,?,?,0)", -1, &ins, nullptr);
        for (int c = 1; c <= kCompartments; ++c)
            for (int p = 1; p <= kPerCompartment; ++p) {
                // The same padded keys as in the DBF tables; Run must bind otdel with the same
                // padding for its comparison to match.
                const std::string otdel = Key(c, 5), pod = Key(p, 6) + "  ";
                sqlite3_bind_text(ins, 1, otdel.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 2, pod.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(ins, 3, AreaOf(c, p));
                sqlite3_step(ins);
                sqlite3_reset(ins);
            }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    }
    ~tnative() { sqlite3_close(db); }
    // The three statements are prepared once and reused for all compartments. There is no index on
    // otdel, so each has to search the whole table. Repeated runs do equal work, because xa is
    // computed from area, which never changes.
    void Run() {
        sqlite3_stmt* upd = nullptr;
        sqlite3_stmt* sums = nullptr;
        sqlite3_stmt* count = nullptr;
        // Rounds to tenths of ten thousand, with 0.1 as the least: 22948 gives round(22.948) / 10
        // = 2.3, while 300 gives 0 and is raised to 0.1.
        sqlite3_prepare_v2(db, "update po set xa=max(round(area/1000.0)/10.0,0.1) where otdel=?", -1, &upd, nullptr);
        sqlite3_prepare_v2(db, "select sum(area),sum(xa) from po where otdel=?", -1, &sums, nullptr);
        sqlite3_prepare_v2(db, "select count(*) from po where otdel=?", -1, &count, nullptr);
        for (int c = 1; c <= kCompartments; ++c) {
            const std::string otdel = Key(c, 5);
            // The order matters: the sums read the xa that the update has just written.
            for (sqlite3_stmt* s : {upd, sums, count}) {
                sqlite3_bind_text(s, 1, otdel.c_str(), -1, SQLITE_TRANSIENT);
                // The update returns no row and is complete after one step; the sums and the count
                // give one row each, and the next step ends them.
                while (sqlite3_step(s) == SQLITE_ROW)
                    benchmark::DoNotOptimize(sqlite3_column_double(s, 0));
                // Without the reset the next compartment's key could not be bound.
                sqlite3_reset(s);
            }
        }
        for (sqlite3_stmt* s : {upd, sums, count})
            sqlite3_finalize(s);
    }
};

void BM_StopListFirstPage(benchmark::State& state) {
    // Declared first so that its folder is removed last, after everything that works on it.
    tproject project;
    Engine().ProgramFolder = (project.root / "prog").string() + "/";
    tafile doc(nullptr);
    doc.FileName = (project.root / "proj" / "AB.A").string();
    doc.Gs = std::make_unique<tgs>();
    doc.Gs->code = "AB";
    treportcontext context;
    tbenchui ui;
    ScriptedDialogs dialogs;
    DialogsScope scope(dialogs);
    tnative native;
    double ours = 0, peer = 0;
    bool peerFirst = false;
    for (auto _ : state) {
        // Filled again before every run, so that each one starts with the same single answer.
        dialogs.answers = {mrYes};
        const auto peerRun = [&] {
            const auto t0 = tclock::now();
            native.Run();
            peer += std::chrono::duration<double>(tclock::now() - t0).count();
        };
        // The peer runs second, first, second over the three iterations, so neither side always
        // profits from going after the other.
        if (peerFirst) peerRun();
        const auto start = tclock::now();
        RunReport(13, &doc, "", 0, context, ui);
        // Ends at page 1, not at the return of RunReport, so the remaining pages are not counted.
        const double seconds = std::chrono::duration<double>(ui.firstPage - start).count();
        ours += seconds;
        // The iteration's time is given by hand; the peer's run inside the same loop therefore
        // stays out of it.
        state.SetIterationTime(seconds);
        if (!peerFirst) peerRun();
        peerFirst = !peerFirst;
    }
    state.counters["pages"] = ui.pageCount;
    // A ratio of totals, not a mean of ratios: 1.2 s of ours over 0.6 s of the peer's gives 2.
    // Zero stands for a peer without measured time.
    state.counters["x_native"] = peer > 0 ? ours / peer : 0;
}
// UseManualTime makes the benchmark take the times handed to SetIterationTime.
BENCHMARK(BM_StopListFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made before the benchmark reads the arguments, so Qt takes its own options out first.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
