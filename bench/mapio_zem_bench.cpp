// The ZEM exchange file: an enterprise of 30 000 sub-compartments (3 000 compartments of
// ten, every contour a square of four shared sides of twelve vertices) with its tables (a
// sub-compartment row, three tree-species rows and a composition row each): writing it as
// 2.11 (about 50 MB), reading it into a document without tables, and the whole import into
// a project folder with the table writes, the checks and the save. Write and read are given
// as MB/s and as a ratio to a pass that only splits the same bytes into lines.
#include "bench/stopclock.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/pointregistry.h"
#include "core/programfolder.h"
#include "db/checks/errtable.h"
#include "db/forest/gs.h"
#include "db/tables/dbfcache.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "map/nomenclature/nomfile.h"
#include "mapio/zem/zemimport.h"
#include "mapio/zem/zemwriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace qm;
namespace fs = std::filesystem;

// Measures writing, reading and fully importing a ZEM file, and how fast a stop request ends the
// export, the reading and the checks. The first call of Data() builds the whole scene: program
// folder, nomenclature, map, tables and, last, the ZEM text made from them; later calls share it.
// The write and read benchmarks divide their mean time by that of SplitSeconds on the same text.
// The import works on a copy of the text in a subfolder of its own and fills a new document.
constexpr int Rows = 100, Cols = 300; // cells of 100 x 100 m; ten in a row make a compartment

// Keeps only the number of reported errors, so a read can be timed without the cost of storing
// them in a table.
class tcounterrors : public tzemerrors {
public:
    void Add(const terrrec&) override { ++rows; }
    int rows = 0;
};

struct tbenchdata {
    fs::path folder;
    std::unique_ptr<tafile> doc;
    std::string zem;
    tbenchdata() = default;
    // The source's folder must be left empty, because its destructor also runs and would otherwise
    // delete the folder the new object has just taken over. A defaulted move would not promise an
    // empty path.
    tbenchdata(tbenchdata&& other) noexcept
        : folder(std::exchange(other.folder, {})), doc(std::move(other.doc)), zem(std::move(other.zem)) {}
    // The run's folder goes with the data at the end of the program.
    ~tbenchdata() {
        std::error_code ec;
        // An empty folder marks an object that owns nothing, either never filled or moved from.
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

// A side of twelve vertices from (x1, y1) to (x2, y2), a little zigzag.
tline* Side(tafile& doc, float x1, float y1, float x2, float y2) {
    tline* line = nullptr;
    NewLine(line, doc.Points.get());
    for (int i = 0; i <= 11; ++i) {
        // t runs from 0 at i = 0 to 1 at i = 11, so twelve vertices make eleven steps of about
        // 9.09 m on a 100 m side.
        const float t = float(i) / 11;
        const float off = float(i % 2) * 0.37f * (x1 == x2 ? 1.0f : 0.0f);
        const int32_t n = doc.Points->AddPoint(x1 + (x2 - x1) * t + off, y1 + (y2 - y1) * t);
        // First keeps the index of the first vertex while Last is moved on with each one, so the
        // line's points must be added one after another with no others between them.
        if (i == 0) line->First = n;
        line->Last = n;
    }
    // The bounds come from the vertices, so this has to wait until First and Last cover them all.
    line->CalcBounds();
    doc.InsertLine(line, 2);
    return line;
}

// Needs the compartments and contours already in the document and the tables already opened. It
// walks the compartments and each one's chain of contours, which gives 30 000 sub-compartment
// rows, 90 000 species rows and 30 000 composition rows.
void FillTables(tgs& gs, const tafile& doc) {
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i) {
        const totdel* otdel = doc.Otdels->At(i);
        torec o;
        o.Clear(otdel->Number);
        // tu cycles through 1 to 9, the same codes that get their names in the loop at the end of
        // this function.
        o.sl = 1, o.tu = 1 + i % 9, o.po = 1;
        gs.PutOtdel(otdel->Number, o);
        for (const tcontour* c = otdel->Pods; c; c = c->Next) {
            tpodrec pod;
            // The map holds contour names in the OEM code page while the tables are keyed in ANSI.
            // Every Put call below converts the name the same way, so the rows of one
            // sub-compartment stay together.
            pod.Clear(otdel->Number, OemToAnsiStr(c->Name));
            pod.vt = 2, pod.vg = 1, pod.vp = 3, pod.pr1 = 1, pod.dv1 = 21, pod.w1b = 80, pod.h1 = 22, pod.d1 = 30;
            pod.larea = 1.0, pod.zeml = 1, pod.vs = 1, pod.klas = 10, pod.wiso = 850, pod.stalk = 80;
            pod.preds[0] = 12, pod.shema = "8B2C";
            gs.po->PutPod(otdel->Number, OemToAnsiStr(c->Name), false, pod);
            for (int n = 1; n <= 3; ++n) {
                tdvrec dv;
                dv.Init(otdel->Number, n, OemToAnsiStr(c->Name));
                // The three rows carry species 21, 22 and 23; the first agrees with dv1 of the
                // sub-compartment row and with dv of the composition row.
                dv.dv = 20 + n, dv.et = 1, dv.u = 30, dv.w = 80, dv.p = 7, dv.h = 22, dv.b = 2, dv.d = 30;
                dv.hoard = 250;
                gs.dv->PutRow(otdel->Number, OemToAnsiStr(c->Name), dv, n);
            }
            tcorec co;
            co.Clear(otdel->Number, 1, OemToAnsiStr(c->Name));
            co.dv = 21, co.u = 60, co.b = 2, co.ar = 0.5;
            gs.co->PutRow(otdel->Number, OemToAnsiStr(c->Name), co, 1);
        }
    }
    for (int tu = 1; tu <= 9; ++tu)
        gs.tu->PutName(tu, "unit " + std::to_string(tu));
    (void)gs.ze->PutZeml(1, "04279", "Blagoevgrad");
}

tbenchdata& Data() {
    // A static local is initialised once, on the first call. The benchmarks call Data() ahead of
    // their loops, so this long build is not timed.
    static tbenchdata data = [] {
        ResetEngine();
        tbenchdata d;
        d.folder = fs::temp_directory_path() / ("qm-zem-bench-" + std::to_string(::getpid()));
        // Clears anything left by an earlier process that had the same id.
        fs::remove_all(d.folder);
        (void)SeedProgramFolder(QM_SHARE_DIR, d.folder);
        // Both paths point into the run's own folder, so the tables and settings used here are not
        // those of an installed program. They are set before the table cache is made and the
        // nomenclature read.
        Engine().ProgramFolder = d.folder.string() + "/";
        Engine().DataFolder = (d.folder / "data").string() + "/";
        MakeDbfCache();
        ResetNomenclature();
        (void)ReadNomenclature(std::string(QM_SHARE_DIR) + "/Quillmarsh.nom");

        d.doc = std::make_unique<tafile>(nullptr);
        tafile& doc = *d.doc;
        doc.Origin.X = 9500000;
        doc.Origin.Y = 4600000;
        doc.CoordSystem = 1;
        // The sides: horizontal ones below each row of cells, vertical ones left of each cell.
        std::vector<tline*> horizontal(size_t((Rows + 1) * Cols)), vertical(size_t(Rows * (Cols + 1)));
        // One row more than there are cells, to close the top: 101 x 300 = 30 300 lines, side c of
        // row r at r * 300 + c. Neighbouring cells use the same line object instead of two copies.
        for (int r = 0; r <= Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                horizontal[size_t(r * Cols + c)] =
                    Side(doc, float(c) * 100.0f, float(r) * 100.0f, float(c) * 100.0f + 100, float(r) * 100.0f);
        // Here the extra one is a column: 100 x 301 = 30 100 lines, with a row stride of 301 and
        // not 300.
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c <= Cols; ++c)
                vertical[size_t(r * (Cols + 1) + c)] =
                    Side(doc, float(c) * 100.0f, float(r) * 100.0f, float(c) * 100.0f, float(r) * 100.0f + 100);
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < Cols; ++c) {
                totdel* otdel = nullptr;
                // Thirty compartments to a row of cells: r = 1, c = 25 gives 30 + 2 + 1 = 33, and
                // the last cell, r = 99, c = 299, gives 3000.
                const std::string number = std::to_string(r * (Cols / 10) + c / 10 + 1);
                if (!doc.FindOtdel(number, otdel)) otdel = doc.NewOtdel(number);
                tcontour* pod = nullptr;
                NewPodContour(pod);
                // A single OEM byte from 0xA0 to 0xA9. A compartment holds ten neighbouring
                // columns, so its names do not repeat.
                pod->Name = std::string(1, char(0xA0 + c % 10));
                pod->LabelX = float(c) * 100.0f + 50;
                pod->LabelY = float(r) * 100.0f + 50;
                // The ring goes below, right, above, left. Side() stored lines with growing x or
                // y, so the first two are followed forwards (true) and the last two backwards
                // (false). For r = 1, c = 2 the indices are horizontal 302, vertical 304,
                // horizontal 602 and vertical 303.
                pod->AddLine(horizontal[size_t(r * Cols + c)], true);
                pod->AddLine(vertical[size_t(r * (Cols + 1) + c + 1)], true);
                pod->AddLine(horizontal[size_t((r + 1) * Cols + c)], false);
                pod->AddLine(vertical[size_t(r * (Cols + 1) + c)], false);
                doc.InsertPodInOtdel(otdel, pod);
            }
        }
        for (int32_t i = 0; i < doc.Otdels->Count(); ++i) {
            totdel* otdel = doc.Otdels->At(i);
            // The compartment's label takes the place of its first contour's. Pods cannot be null
            // here, as each compartment was made for a contour that was then put into it.
            otdel->X = otdel->Pods->LabelX;
            otdel->Y = otdel->Pods->LabelY;
        }
        fs::create_directories(d.folder / "source");
        // The tables are opened by this name, and BM_StopChecks later sets up its error table from
        // it, so it must be set first and its folder must exist.
        doc.FileName = (d.folder / "source" / "les.A").string();
        doc.Gs->Open("BL", doc.FileName);
        FillTables(*doc.Gs, doc);
        // Written last, because the text is to hold both the map and the rows that FillTables has
        // just put in.
        d.zem = WriteZem(doc, 211, nullptr).Zem;
        return d;
    }();
    return data;
}

// Counts line ends, not lines: "a\nb\nc" gives 2 and an empty text 0, since a tail without a line
// end stops the loop.
size_t SplitLines(const std::string& bytes) {
    size_t lines = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const void* nl = std::memchr(p, '\n', size_t(end - p));
        if (!nl) break;
        p = static_cast<const char*>(nl) + 1;
        ++lines;
    }
    return lines;
}

double SplitSeconds() {
    // Fetched before the clock starts, or a first call would time the building of the data as
    // well.
    const std::string& bytes = Data().zem;
    const auto start = std::chrono::steady_clock::now();
    size_t lines = 0;
    for (int i = 0; i < 5; ++i)
        lines += SplitLines(bytes);
    // Using the sum keeps the compiler from dropping the passes as work without effect.
    benchmark::DoNotOptimize(lines);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 5;
}

void BM_SplitLines(benchmark::State& state) {
    const std::string& bytes = Data().zem;
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitLines(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

void BM_WriteZem(benchmark::State& state) {
    tbenchdata& data = Data();
    const double split = SplitSeconds();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        tzemoutput out = WriteZem(*data.doc, 211, nullptr);
        // Only the call itself is added up; the library's own timer also covers the freeing of the
        // output. With 0.9 s over 3 iterations and a split of 0.01 s, x_split would be 30.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.zem.size()));
    state.counters["x_split"] = seconds / double(state.iterations()) / split;
}

void BM_ReadZem(benchmark::State& state) {
    tbenchdata& data = Data();
    const double split = SplitSeconds();
    double seconds = 0;
    for (auto _ : state) {
        tafile doc(nullptr); // an enterprise without tables: the reader alone
        tcounterrors errors;
        tzemreadcontext context;
        context.ZemPath = "les.zem";
        // The context holds a bare pointer, so the counter has to outlive the read; both are made
        // anew for each iteration.
        context.Errors = &errors;
        context.Message = [](std::string_view) {};
        const auto start = std::chrono::steady_clock::now();
        const bool ok = ReadZemBlocks(doc, data.zem, context);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.zem.size()));
    state.counters["x_split"] = seconds / double(state.iterations()) / split;
}

void BM_ImportZem(benchmark::State& state) {
    tbenchdata& data = Data();
    const fs::path file = data.folder / "in" / "les.zem";
    // The text goes into a folder apart from "source", where the generated document has its
    // tables.
    fs::create_directories(file.parent_path());
    {
        // Closed before the loop, so the import finds the full text on disk; this writing is not
        // timed.
        FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(data.zem.data(), 1, data.zem.size(), out);
        std::fclose(out);
    }
    ScriptedDialogs dialogs;
    // The scripted answers are in force for as long as this scope lives, so it must enclose the
    // loop; a real question would halt the benchmark.
    DialogsScope scope(dialogs);
    for (auto _ : state) {
        tscriptedzemprompts prompts;
        prompts.Answers = {1}; // replace the tables of the run before
        // Set again for each iteration, so every import starts with a full list of answers.
        dialogs.answers = {mrYes};
        tafile doc(nullptr);
        if (!ImportZem(doc, file.string(), nullptr, prompts)) state.SkipWithError("import failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.zem.size()));
}

// Stop-to-idle of the export and the import's phases (reading, checks): from the stop
// request, raised part way through a run, to the return. Arg: the per mille of the run's
// progress calls at which Stop comes.
void BM_StopWriteZem(benchmark::State& state) {
    tbenchdata& data = Data();
    // The argument in per mille becomes a share: 250 is 0.25 of the run. The preparing callback is
    // empty because the export starts from the same finished document each time.
    bench::StopToIdle(
        state, double(state.range(0)) / 1000, [] {},
        [&](tfeedback& f) {
            tzemoutput out = WriteZem(*data.doc, 211, &f);
            benchmark::DoNotOptimize(out);
        });
}

void BM_StopReadZem(benchmark::State& state) {
    tbenchdata& data = Data();
    std::unique_ptr<tafile> doc;
    // Reading fills the document, so the first callback replaces it with an empty one. It must
    // have run before the second, which dereferences doc.
    bench::StopToIdle(
        state, double(state.range(0)) / 1000, [&] { doc = std::make_unique<tafile>(nullptr); },
        [&](tfeedback& f) {
            tcounterrors errors;
            tzemreadcontext context;
            context.ZemPath = "les.zem";
            context.Errors = &errors;
            context.Message = [](std::string_view) {};
            // Links the read to the feedback object through which the stop arrives; without it the
            // run could not be interrupted.
            context.Progress = &f;
            benchmark::DoNotOptimize(ReadZemBlocks(*doc, data.zem, context));
        });
}

void BM_StopChecks(benchmark::State& state) {
    tbenchdata& data = Data();
    Terrdbfile errors;
    // One error table, prepared outside the measured part, serves all runs of the checks, which
    // work on the shared document and its open tables.
    errors.Init(data.doc->FileName);
    bench::StopToIdle(
        state, double(state.range(0)) / 1000, [] {},
        [&](tfeedback& f) { benchmark::DoNotOptimize(data.doc->RunChecks(&f, errors)); });
}

BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteZem)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadZem)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportZem)->Unit(benchmark::kMillisecond)->Iterations(1);
// UseManualTime reports the time handed over for each iteration, here stop to return, and not that
// of the whole run. Two arguments give two results, for an early and a late stop.
BENCHMARK(BM_StopWriteZem)->Arg(250)->Arg(750)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StopReadZem)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StopChecks)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// Expands to main, which runs the registered benchmarks; the static data, and the run's folder
// with it, is destroyed after main returns.
BENCHMARK_MAIN();
