// The point registry at map scale: one million vertices of lines that share their end
// points, as a large forest map holds them.
#include "core/pointregistry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace qm;

namespace {

// A multiple of the eight vertices of a line, 125 000 lines exactly, so the last line is not cut
// short.
constexpr int32_t Points = 1'000'000;
constexpr float MapSize = 50'000; // metres

// Lines of 8 vertices on a 50 km map, coordinates to the centimetre; every other line
// starts at the end of an earlier line, so about one vertex in sixteen merges.
std::vector<tsinglepoint> MapVertices() {
    // A fixed seed, so each run builds the same map and the results can be compared.
    std::mt19937 rng(1970);
    std::uniform_real_distribution<float> where(0, MapSize);
    std::uniform_real_distribution<float> step(-40, 40);
    std::vector<tsinglepoint> v;
    v.reserve(Points);
    while (static_cast<int32_t>(v.size()) < Points) {
        tsinglepoint p{std::round(where(rng) * 100) / 100, std::round(where(rng) * 100) / 100};
        // The size is a multiple of eight here, so size / 8 counts the finished lines and k * 8 +
        // 7 is the last vertex of line k. With 24 vertices there are three lines, and k = 1 takes
        // vertex 15. Copying the value exactly is what lets the registry see the same point twice.
        if (v.size() >= 8 && rng() % 2 == 0) p = v[rng() % (v.size() / 8) * 8 + 7];
        for (int i = 0; i < 8 && static_cast<int32_t>(v.size()) < Points; ++i) {
            v.push_back(p);
            p = {std::round((p.x + step(rng)) * 100) / 100, std::round((p.y + step(rng)) * 100) / 100};
        }
    }
    return v;
}

const std::vector<tsinglepoint>& Vertices() {
    static const std::vector<tsinglepoint> v = MapVertices();
    return v;
}

// One registry shared by the benchmarks below. The first three only read it, but the shift changes
// it in place and, after an odd number of iterations, leaves it moved by half a metre. It is
// registered last, so the others run on the unmoved map.
tpointregistry& Filled() {
    static std::unique_ptr<tpointregistry> r = [] {
        auto reg = std::make_unique<tpointregistry>();
        for (const tsinglepoint& p : Vertices())
            reg->AddPoint(p.x, p.y);
        return reg;
    }();
    return *r;
}

void BM_AddPointMillionWithMerging(benchmark::State& state) {
    const auto& v = Vertices();
    int64_t merged = 0;
    for (auto _ : state) {
        tpointregistry r;
        for (const tsinglepoint& p : v)
            r.AddPoint(p.x, p.y);
        // Counting the merged points is kept out of the time. The registry's construction and its
        // destruction at the end of the body are in it. The count restarts in each iteration, so
        // the counter describes one build and not the sum of them.
        state.PauseTiming();
        merged = 0;
        for (int32_t i = 0; i < r.Count(); ++i)
            merged += r.Rec(i).link >= 0;
        state.ResumeTiming();
    }
    state.counters["merged"] = static_cast<double>(merged);
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_AddPointMillionWithMerging)->Unit(benchmark::kMillisecond);

void BM_FindNearest(benchmark::State& state) {
    const tpointregistry& r = Filled();
    const auto limit = static_cast<float>(state.range(0));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> where(0, MapSize);
    int64_t found = 0;
    for (auto _ : state) {
        // Set anew for each query, so that no search starts from the distance an earlier one
        // found.
        float distance = limit, x = 0, y = 0;
        int32_t n = -1;
        found += r.FindNearest(where(rng), where(rng), distance, n, x, y);
        benchmark::DoNotOptimize(n);
    }
    // Averaged over the iterations, this is the share of searches that found a point: informative
    // for the 5 m radius, where many random places have none near.
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
// A snap radius of 5 m and an unlimited search.
BENCHMARK(BM_FindNearest)->Arg(5)->Arg(1'000'000'000)->Unit(benchmark::kMicrosecond);

void BM_VisitInRect(benchmark::State& state) {
    const tpointregistry& r = Filled();
    const auto width = static_cast<float>(state.range(0));
    std::mt19937 rng(9);
    // The upper limit keeps the whole window on the map: a 1000 m window starts at 49 000 m at
    // most. Windows over the edge would hold fewer points and look faster.
    std::uniform_real_distribution<float> where(0, MapSize - width);
    int64_t visited = 0;
    int64_t inside = 0;
    for (auto _ : state) {
        const float left = where(rng), top = where(rng);
        const tsinglerect rect{left, top, left + width, top + width};
        r.VisitInRect(uint8_t{0}, rect, [&](const tpointrec& p, int32_t, bool&) {
            // The callback counts each point it is given and tests it against the rectangle
            // itself, so the gap between the two counters is the number of points visited outside
            // the window.
            ++visited;
            inside += rect.Contains(p.x, p.y);
        });
    }
    state.counters["visited"] = benchmark::Counter(static_cast<double>(visited), benchmark::Counter::kAvgIterations);
    state.counters["inside"] = benchmark::Counter(static_cast<double>(inside), benchmark::Counter::kAvgIterations);
}
// A 20 m hit-test square and a 1 km window.
BENCHMARK(BM_VisitInRect)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_GetPoint(benchmark::State& state) {
    const tpointregistry& r = Filled();
    double sum = 0;
    for (auto _ : state) {
        for (int32_t n = 0; n < r.Count(); ++n)
            sum += r.GetPoint(n).x;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * r.Count());
}
BENCHMARK(BM_GetPoint)->Unit(benchmark::kMillisecond);

// A whole-map shift through ForEachUnique, with the index made anew afterwards.
void BM_ForEachUniqueShift(benchmark::State& state) {
    tpointregistry& r = Filled();
    float dx = 0.5f;
    for (auto _ : state) {
        // The lambda is made anew in each iteration and copies dx, so it takes the sign set at the
        // end of the previous one. The alternation keeps the map from drifting away over many
        // iterations.
        r.ForEachUnique([dx](tpointrec& p, bool&) {
            p.x += dx;
            return true;
        });
        dx = -dx;
    }
    state.SetItemsProcessed(state.iterations() * r.Count());
}
BENCHMARK(BM_ForEachUniqueShift)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
