// Whole-map operations on large documents built in memory: the control-point transformation
// of 1 000 000 vertices, the conversion of the same vertices from UTM 34 to UTM 35 beside
// PROJ's proj_trans on the same points (ours over the peer's), and the line levels of
// 200 000 lines, every tenth of which bounds a sub-compartment, and the parcel shares of
// 5 000 sub-compartments with 20 000 parcels.
#include "bench/stopclock.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "db/forest/gs.h"
#include "db/tables/dbfcache.h"
#include "geo/coordtrans.h"
#include "georef/transform/convertparts.h"
#include "georef/transform/maptrans.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/cadgroup.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/wholemap/coordconv.h"
#include "mapio/wholemap/docops.h"
#include "mapio/wholemap/podimoti.h"

#include <filesystem>

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr int kVertices = 1000000;
constexpr double kOriginX = 500000, kOriginY = 4700000; // UTM 34 metres

// A document of lines of 10 vertices each on a 1 km wide strip, 1000 vertices per row.
std::unique_ptr<tafile> Grid(int vertices) {
    auto doc = std::make_unique<tafile>(nullptr);
    doc->Origin = {kOriginX, kOriginY};
    doc->CoordSystem = 8;
    for (int first = 0; first < vertices; first += 10) {
        tline* line = nullptr;
        NewLine(line, doc->Points.get());
        line->First = doc->Points->Count();
        for (int i = 0; i < 10; ++i) {
            const int n = first + i;
            doc->Points->AddPoint(static_cast<float>(n % 1000) * 1.7f, static_cast<float>(n / 1000) * 1.3f);
        }
        line->Last = doc->Points->Count() - 1;
        line->CalcBounds();
        doc->InsertLine(line, 2);
    }
    return doc;
}

void BM_ApplyToMap(benchmark::State& state) {
    ResetEngine();
    ResetNomenclature();
    auto doc = Grid(kVertices);
    doc->FileName = "/tmp/qm_wholemap_bench.A";
    tmaptrans t;
    t.points.emplace_back("1", 0, 0, 1, 1);
    t.points.emplace_back("2", 1000, 0, 1001, 2);
    t.points.emplace_back("3", 0, 1000, 0, 1001);
    for (auto _ : state) {
        if (!t.ApplyToMap(*doc).ok()) state.SkipWithError("refused");
        t.points[0].oldx -= 1; // keep a transformation to apply
        t.Fit();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    std::remove("/tmp/qm_wholemap_bench.af");
}
BENCHMARK(BM_ApplyToMap)->Unit(benchmark::kMillisecond);

// The coordinate part of the conversion: every vertex through the record, 100 km shift.
void BM_ConvertUtm34To35(benchmark::State& state) {
    ResetEngine();
    ResetNomenclature();
    auto doc = Grid(kVertices);
    const tcoordtrans& record = CoordTransform(8, 9);
    for (auto _ : state) {
        const double e0 = doc->Origin.X, n0 = doc->Origin.Y;
        MoveDocument(*doc, [&](double& x, double& y) {
            double n = 0, e = 0;
            if (record.Transform(y + n0, x + e0, n, e)) x = e - e0, y = n - n0;
        });
        state.PauseTiming();
        doc = Grid(kVertices);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_ConvertUtm34To35)->Unit(benchmark::kMillisecond);

// The peer: PROJ converting the same absolute points from zone 34 to zone 35.
void BM_ProjUtm34To35(benchmark::State& state) {
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create_crs_to_crs(ctx, "+proj=utm +zone=34 +ellps=WGS84 +type=crs",
                                    "+proj=utm +zone=35 +ellps=WGS84 +type=crs", nullptr);
    std::vector<PJ_COORD> base(kVertices);
    for (int n = 0; n < kVertices; ++n)
        base[n] = proj_coord(kOriginX + (n % 1000) * 1.7, kOriginY + (n / 1000) * 1.3, 0, 0);
    std::vector<PJ_COORD> coords;
    for (auto _ : state) {
        state.PauseTiming();
        coords = base;
        state.ResumeTiming();
        proj_trans_array(pj, PJ_FWD, coords.size(), coords.data());
        benchmark::DoNotOptimize(coords.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    proj_destroy(pj);
    proj_context_destroy(ctx);
}
BENCHMARK(BM_ProjUtm34To35)->Unit(benchmark::kMillisecond);

// The grid with every tenth line bounding a sub-compartment.
std::unique_ptr<tafile> GridWithPods(int vertices) {
    auto doc = Grid(vertices);
    int k = 0;
    for (tline* line = doc->LineChains[2].Head; line; line = line->Next, ++k) {
        if (k % 10 != 0) continue;
        tcontour* contour = nullptr;
        NewPodContour(contour);
        contour->Name = std::to_string(k);
        contour->AddLine(line, true);
        totdel* otdel = doc->NewOtdel(std::to_string(k % 97));
        if (!otdel) doc->FindOtdel(std::to_string(k % 97), otdel);
        doc->InsertPodInOtdel(otdel, contour);
    }
    return doc;
}

void BM_DetermineLevels(benchmark::State& state) {
    ResetEngine();
    ResetNomenclature();
    auto doc = GridWithPods(200000 * 10);
    for (auto _ : state)
        (void)DetermineLevels(*doc, nullptr);
    state.SetItemsProcessed(state.iterations() * 200000);
}
BENCHMARK(BM_DetermineLevels)->Unit(benchmark::kMillisecond);

// A square ring of one line on the registry.
tline* Square(tpointregistry* points, float left, float bottom, float size) {
    tline* line = nullptr;
    NewLine(line, points);
    line->First = points->Count();
    for (auto [x, y] : {std::pair{left, bottom},
                        {left + size, bottom},
                        {left + size, bottom + size},
                        {left, bottom + size},
                        {left, bottom}})
        points->AddPoint(x, y);
    line->Last = points->Count() - 1;
    line->CalcBounds();
    return line;
}

// 5 000 sub-compartments of 100 m squares in 50 compartments, 20 000 parcels of 50 m
// squares over them; the shares go to a parcel-share table in a temporary folder.
void BM_IntersectPodImoti(benchmark::State& state) {
    ResetEngine();
    ResetNomenclature();
    MakeDbfCache();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qm_wholemap_bench";
    std::filesystem::create_directories(folder);
    {
        tafile doc(nullptr);
        doc.FileName = (folder / "les.A").string();
        doc.Gs->Open("JV", doc.FileName);
        for (int i = 0; i < 5000; ++i) {
            tline* line =
                Square(doc.Points.get(), static_cast<float>(i % 100) * 100, static_cast<float>(i / 100) * 100, 100);
            doc.InsertLine(line, 2);
            const std::string number = std::to_string(i / 100 + 1);
            totdel* otdel = nullptr;
            if (!doc.FindOtdel(number, otdel)) otdel = doc.NewOtdel(number);
            tcontour* contour = nullptr;
            NewPodContour(contour);
            contour->Name = std::to_string(i % 100 + 1);
            contour->AddLine(line, true);
            contour->CalcBounds();
            doc.InsertPodInOtdel(otdel, contour);
        }
        auto cad = std::make_unique<tafilec>(nullptr, tsinglerect{0, 0, 10000, 5000});
        cad->SelectZeml("12345");
        for (int i = 0; i < 20000; ++i) {
            tline* line =
                Square(cad->Points.get(), static_cast<float>(i % 200) * 50, static_cast<float>(i / 200) * 50, 50);
            cad->InsertLine(line, 6);
            auto* parcel = new tcadcontour;
            parcel->Name = std::to_string(10000000 + 100 * (i + 1));
            parcel->AddLine(line, true);
            cad->InsertContour(1, parcel);
            parcel->CalcBounds();
        }
        cad->Loaded = 1;
        doc.CadFiles = std::make_unique<tafilecs>();
        if (static_cast<tafilecs&>(*doc.CadFiles).Insert(cad.get())) cad.release();
        for (auto _ : state)
            if (!IntersectPodImoti(doc, nullptr).ok()) state.SkipWithError("the share table was refused");
        state.SetItemsProcessed(state.iterations() * 5000);
        doc.Gs->Open("JV", doc.FileName);
    }
    FreeDbfCache();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_IntersectPodImoti)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- Stop-to-idle ------------------------------------------------------------------------
// From the stop request, raised part way through a run, to the operation's return: the line
// levels and visibility of 20 000 lines, the deletion in a contour over the middle of
// 20 000 lines in its phases (cutting, lines, sign chains) and the conversion of 1 000 000
// vertices while they are worked out.

// Arg 0: the line levels, 1: the visibility.
void BM_StopLevels(benchmark::State& state) {
    ResetEngine();
    ResetNomenclature();
    auto doc = GridWithPods(200000);
    const bool levels = state.range(0) == 0;
    bench::StopToIdle(
        state, 0.5, [] {},
        [&](tfeedback& f) { (void)(levels ? DetermineLevels(*doc, &f) : ApplyLineVisibility(*doc, &f)); });
}
BENCHMARK(BM_StopLevels)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Arg: the per mille of the run's calls at which Stop comes (250 cutting, 750 deleting
// lines, 990 the sign chains).
void BM_StopDeleteByContour(benchmark::State& state) {
    ResetEngine();
    ResetNomenclature();
    std::unique_ptr<tafile> doc;
    tcontour* contour = nullptr;
    const auto prepare = [&] {
        doc = GridWithPods(200000);
        // A square contour over the middle of the strip, crossing many lines.
        tline* ring = nullptr;
        NewLine(ring, doc->Points.get());
        ring->First = doc->Points->Count();
        const std::pair<float, float> corners[] = {{400, 30}, {1300, 30}, {1300, 200}, {400, 200}, {400, 30}};
        for (auto [x, y] : corners)
            doc->Points->AddPoint(x, y);
        ring->Last = doc->Points->Count() - 1;
        ring->CalcBounds();
        doc->InsertLine(ring, 2);
        contour = nullptr;
        NewPodContour(contour);
        contour->Name = "z";
        contour->AddLine(ring, true);
        contour->CalcBounds();
        totdel* otdel = doc->NewOtdel("9999");
        doc->InsertPodInOtdel(otdel, contour);
    };
    bench::StopToIdle(state, double(state.range(0)) / 1000, prepare,
                      [&](tfeedback& f) { (void)DeleteByContour(*doc, *contour, true, &f); });
}
BENCHMARK(BM_StopDeleteByContour)
    ->Arg(250)
    ->Arg(750)
    ->Arg(990)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_StopConvert(benchmark::State& state) {
    ResetEngine();
    ResetNomenclature();
    ConvertParts() = {};
    auto doc = Grid(kVertices);
    doc->FileName = "/nonexistent/qm_stop_bench_UTM34.A"; // never reached: the stop comes first
    const tcoordtrans& record = CoordTransform(8, 9);
    int32_t coords = 0;
    ForEachDocumentCoord(*doc, [&](float&, float&) { ++coords; });
    // A look at the stop request every 1024 coordinates while they are worked out; a stopped
    // run leaves the document as it was, so the same one serves every iteration.
    bench::StopToIdle(
        state, 0.5, [] {}, [&](tfeedback& f) { (void)ConvertCoordSys(*doc, record, 8, 9, &f); }, coords / 1024 + 1);
}
BENCHMARK(BM_StopConvert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
