// The sub-compartment form on a generated project of 20 000 sub-compartments and 150 000
// tree-species rows: opening the form, 1 000 "Следващ" moves (ms_per_move), and `setdv`,
// the query a move runs, beside a key search on the same table (x_keysearch: the query over
// the key search, the price of running the list as SQL).
#include "forest/forms/podotdeli.h"

#include "db/codes/dmnom.h"
#include "db/forest/dmdata.h"
#include "db/forest/gs.h"
#include "db/projects/dbstartup.h"
#include "map/forest/afile.h"
#include "platform/dataset/datasettable.h"
#include "platform/dbase/dbftable.h"

#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/programfolder.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qm;

namespace {

// At 40 to a compartment, as Otdel and Pod number them, this makes 500 compartments.
constexpr int kPods = 20000;
// On average 150 000 / 20 000 = 7.5 species rows for a sub-compartment.
constexpr int kSpecies = 150000;

// Compartment of sub-compartment i, right-aligned in five places: 0 to 39 give 1 and 19999 gives
// 500. The number must not pass five digits, since 5 - o.size() is unsigned and would wrap.
std::string Otdel(int i) {
    std::string o = std::to_string(1 + i / 40);
    return std::string(5 - o.size(), ' ') + o;
}

// Number within the compartment, right-aligned in six places with two spaces after it, eight in
// all: i = 41 gives 2. Tables and searches must both build their keys with these two functions to
// match.
std::string Pod(int i) {
    std::string p = std::to_string(1 + i % 40);
    return std::string(6 - p.size(), ' ') + p + "  ";
}

// Opens a table without creating it, so the file must exist already. The callback sets fields
// between Append and Post, and a failure of the table calls made here ends the program.
void Fill(const fs::path& path, int rows, const std::function<void(DbfTable&, int)>& row) {
    DbfTable t;
    if (!t.Open(path).ok()) std::abort();
    for (int i = 0; i < rows; ++i) {
        if (!t.Append().ok()) std::abort();
        row(t, i);
        if (!t.Post().ok()) std::abort();
    }
}

struct tproject {
    fs::path root, proj;
    ScriptedDialogs dialogs;
    // Declared after dialogs, from which it is made, so it is destroyed first.
    std::unique_ptr<DialogsScope> scope;
    std::unique_ptr<tafile> doc;
    std::unique_ptr<T_DMData> dm;

    tproject() {
        root = fs::temp_directory_path() / ("qm-forest-bench-" + std::to_string(::getpid()));
        proj = root / "proj";
        fs::remove_all(root);
        fs::create_directories(proj);
        scope = std::make_unique<DialogsScope>(dialogs);
        if (!SeedProgramFolder(QM_SHARE_DIR, root).ok()) std::abort();
        Engine().ProgramFolder = root.string() + "/";
        StartDatabase(Engine().ProgramFolder);
        {
            // The block closes gs before Fill opens the project's tables.
            tgs gs;
            gs.Open("AB", (proj / "les.A").string());
        }
        // One row for each compartment; i * 40 is the index of its first sub-compartment, so i = 2
        // asks for Otdel(80), which is 3.
        Fill(proj / "ABO.DBF", kPods / 40, [](DbfTable& t, int i) { (void)t.SetValue(0, Otdel(i * 40)); });
        Fill(proj / "ABpo.DBF", kPods, [](DbfTable& t, int i) {
            (void)t.SetValue(0, Otdel(i));
            (void)t.SetValue(1, Pod(i));
        });
        std::mt19937 rnd(7);
        // Row i goes to sub-compartment i * 20000 / 150000: rows 0 to 7 to the first, 8 to 14 to
        // the second, so they get eight and seven in turn. The product needs 64 bits, as it nears
        // 3 000 000 000. Column 2 cycles from 1 to 8 and so does not repeat within a
        // sub-compartment.
        Fill(proj / "ABdv.DBF", kSpecies, [&](DbfTable& t, int i) {
            const int pod = static_cast<int>(static_cast<int64_t>(i) * kPods / kSpecies);
            (void)t.SetValue(0, Otdel(pod));
            (void)t.SetValue(1, Pod(pod));
            (void)t.SetValue(2, double(1 + i % 8));
            (void)t.SetValue(3, double(1 + rnd() % 90));
        });
        doc = std::make_unique<tafile>(nullptr);
        doc->SetFileName((proj / "les.A").string());
        dm = std::make_unique<T_DMData>(*_dmNom, proj.string() + "/", "AB");
        // The global is a plain pointer; dm keeps the ownership.
        _DMData = dm.get();
    }
    // The global is cleared before its object goes, the data module and document go before the
    // database stops, and the files are deleted last.
    ~tproject() {
        _DMData = nullptr;
        dm.reset();
        doc.reset();
        StopDatabase();
        fs::remove_all(root);
    }
};

// The first call writes 500 + 20 000 + 150 000 rows. The benchmarks make it before their loops,
// which keeps this out of their times.
tproject& Project() {
    static tproject project;
    return project;
}

// Building, showing and destroying the form all fall within one iteration.
void BM_OpenForm(benchmark::State& state) {
    tproject& p = Project();
    for (auto _ : state) {
        TfPodotdeli form(nullptr, "1", "1", *p.doc);
        form.show();
        benchmark::DoNotOptimize(form.LastPod());
    }
}
BENCHMARK(BM_OpenForm)->Unit(benchmark::kMillisecond);

void BM_NextMoves(benchmark::State& state) {
    tproject& p = Project();
    TfPodotdeli form(nullptr, "1", "1", *p.doc);
    form.show();
    double seconds = 0;
    int64_t moves = 0;
    for (auto _ : state) {
        // Going back to the first record lies outside the clock started below, so ms_per_move
        // leaves it out, though the benchmark's own time includes it. From there, 1000 moves stay
        // well within the 20 000 records.
        p.dm->tpo.First();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i)
            form.NavClick(2);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        moves += 1000;
    }
    state.counters["ms_per_move"] = 1000.0 * seconds / double(moves);
}
// The fixed count makes 3000 moves in all, however long one takes.
BENCHMARK(BM_NextMoves)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SetdvAgainstKeySearch(benchmark::State& state) {
    tproject& p = Project();
    TfPodotdeli form(nullptr, "1", "1", *p.doc);
    ttable dv("tKey");
    dv.SetDatabaseName(p.proj.string() + "/");
    dv.SetTableName("ABdv.DBF");
    (void)dv.SetIndexName("OTDEL+POD");
    if (!dv.Open().ok()) std::abort();
    std::mt19937 rnd(3);
    double ours = 0, peer = 0;
    int turn = 0;
    for (auto _ : state) {
        const int pod = static_cast<int>(rnd() % kPods);
        const std::string o = Otdel(pod), q = Pod(pod);
        // Both sides ask for the record count inside their clock, so each is timed up to a usable
        // result.
        auto runOurs = [&] {
            const auto s = std::chrono::steady_clock::now();
            form.setdv(o, q);
            benchmark::DoNotOptimize(p.dm->qDV.RecordCount());
            ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - s).count();
        };
        // The same key as both ends of the range selects the rows equal to it. The key is OTDEL
        // and POD joined, 5 + 8 characters, to fit the index expression chosen above.
        auto runPeer = [&] {
            const auto s = std::chrono::steady_clock::now();
            (void)dv.SetRange({o + q}, {o + q});
            benchmark::DoNotOptimize(dv.RecordCount());
            peer += std::chrono::duration<double>(std::chrono::steady_clock::now() - s).count();
        };
        // The side that goes second may find the rows already cached, so the order changes on each
        // pass to share that gain.
        if (turn++ % 2) {
            runOurs();
            runPeer();
        } else {
            runPeer();
            runOurs();
        }
    }
    // The benchmark's own time covers both sides together, so this ratio of the two sums is the
    // figure to read. It is 0 when no peer time was measured, which avoids dividing by zero.
    state.counters["x_keysearch"] = peer > 0 ? ours / peer : 0;
}
BENCHMARK(BM_SetdvAgainstKeySearch)->Unit(benchmark::kMicrosecond);

} // namespace
