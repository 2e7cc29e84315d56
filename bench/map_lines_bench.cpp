// Map lines and contours: the area of a contour and the location of a point against it on
// a boundary of 100 000 vertices, and painting 100 000 lines of every style on the
// recording canvas.
#include "core/engine.h"
#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "core/recordingdevice.h"
#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/line.h"
#include "map/nomenclature/nomenclature.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

using namespace qm;

namespace {

// Times contour geometry and styled line painting on generated data. The area and point-location
// benchmarks share one big ring, which is built on the first call of the accessor, outside the
// timed loops, and is only read or recalculated afterwards. The painting benchmark makes its own
// lines and fills the global nomenclature first, because the line types it paints are set there,
// then resets it for whatever runs next. In both cases the vertices sit in a point registry, and a
// line holds just the indices of its first and last point.
constexpr int32_t Vertices = 100'000;

// A wavy ring of radius about 5 km split into four lines, as a large compartment boundary.
struct tbigcontour {
    // Declared before the lines, which are built with a pointer to it, so it is destroyed after
    // them.
    tpointregistry registry;
    std::vector<std::unique_ptr<tline>> lines;
    tcontour contour;

    tbigcontour() {
        const int32_t perLine = Vertices / 4;
        for (int part = 0; part < 4; ++part) {
            auto line = std::make_unique<tline>(&registry, 1);
            line->First = registry.Count();
            // The end point is included, so neighbouring lines meet: part 0 at k = 25000 and part
            // 1 at k = 0 give the same t. The registry therefore holds 100 004 points for 100 000
            // steps.
            for (int32_t k = 0; k <= perLine; ++k) {
                const double t = 2 * std::numbers::pi * (part * perLine + k) / Vertices;
                // The radius swings between 4960 and 5040, 300 times round the ring.
                const double r = 5000 + 40 * std::sin(t * 300);
                registry.AddPoint(float(r * std::cos(t)), float(r * std::sin(t)));
            }
            line->Last = registry.Count() - 1;
            line->CalcBounds();
            contour.AddLine(line.get(), true);
            lines.push_back(std::move(line));
        }
        contour.CalcBounds();
    }
    ~tbigcontour() {
        while (contour.Lines) {
            tlineref* ref = contour.Lines;
            // The head moves on before the reference is disposed of, as its Next cannot be read
            // afterwards. The lines themselves belong to the vector.
            contour.Lines = ref->Next;
            DisposeContourLineRef(ref);
        }
    }
};

tbigcontour& Big() {
    static tbigcontour big;
    return big;
}

void BM_ContourArea(benchmark::State& state) {
    tcontour& c = Big().contour;
    for (auto _ : state) {
        c.CalcArea();
        benchmark::DoNotOptimize(c.Area);
    }
    state.SetItemsProcessed(state.iterations() * Vertices);
}
BENCHMARK(BM_ContourArea)->Unit(benchmark::kMillisecond);

void BM_PointInContour(benchmark::State& state) {
    tcontour& c = Big().contour;
    std::mt19937 rng(7);
    // The square reaches past the largest radius, 5040, so points fall both inside and outside.
    // The fixed seed repeats the same sequence in every run.
    std::uniform_real_distribution<float> where(-5100, 5100);
    for (auto _ : state)
        benchmark::DoNotOptimize(ContourLocatePoint(&c, where(rng), where(rng)));
    state.SetItemsProcessed(state.iterations() * Vertices);
}
BENCHMARK(BM_PointInContour)->Unit(benchmark::kMillisecond);

// 100 000 lines of 6 vertices and 20 to 60 m, their types cycling through the 27 styles
// with the sizes of a 1:10000 map, on a view of the whole 10 km map.
void BM_PaintStyledLines(benchmark::State& state) {
    ResetNomenclature();
    for (int kind = 0; kind < 27; ++kind) {
        tlinetype& t = Nom().LineTypes[kind];
        t.Kind = uint8_t(kind);
        t.ScaledWidth = 2;
        t.ScaledDash = 12;
        t.ScaledInterval = 5;
        t.ScaledDistance = 3;
        t.ScaledSize4 = 8;
        t.Points = 2;
        t.Cross = 1;
    }
    tpointregistry registry;
    std::vector<std::unique_ptr<tline>> lines;
    std::mt19937 rng(1970);
    std::uniform_real_distribution<float> where(0, 10000), step(-10, 10);
    for (int i = 0; i < 100'000; ++i) {
        auto line = std::make_unique<tline>(&registry, uint8_t(i % 27));
        float x = where(rng), y = where(rng);
        line->First = registry.Count();
        for (int k = 0; k < 6; ++k) {
            registry.AddPoint(x, y);
            // Steps go -2 to 18 across and -10 to 10 up or down, so a line drifts right by about
            // 40 over its five segments.
            x += 8 + step(rng);
            y += step(rng);
        }
        line->Last = registry.Count() - 1;
        line->CalcBounds();
        lines.push_back(std::move(line));
    }
    trecordingdevice device;
    trealcanvas canvas(&device, {0, 0, 2000, 2000}, {0, 0, 10000, 10000});
    canvas.SetClipToView();
    bool stop = false;
    size_t calls = 0;
    for (auto _ : state) {
        // Without this the recording would grow with each pass, and the counter below would no
        // longer be the calls of one pass.
        device.Calls.clear();
        for (const auto& line : lines)
            line->Paint(stop, canvas, 0x0000FF);
        calls = device.Calls.size();
    }
    state.counters["device calls"] = double(calls);
    state.SetItemsProcessed(state.iterations() * int64_t(lines.size()));
    ResetNomenclature();
}
BENCHMARK(BM_PaintStyledLines)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
