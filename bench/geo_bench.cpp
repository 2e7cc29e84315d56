// Projection throughput of the coordinate systems beside PROJ's proj_trans, on the same million
// points over the national territory: UTM 35 forward and inverse, the 1950 zone 8 Gauss-Krueger
// projection on Krassovsky, and the 1950 zone 8 -> zone 9 conversion through geographic
// coordinates. Each of our benchmarks runs PROJ on the same points in the same iterations,
// turn about, and reports ours over PROJ's as x_proj (goal <= 1); the time shown is ours.
#include "geo/coordtrans.h"
#include "geo/ellipsoid.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using namespace qm;

constexpr size_t PointCount = 1000000;
constexpr double Pi = 3.14159265358979323846;
constexpr double DegToRad = Pi / 180;

struct LonLat {
    double lon, lat;
};

// Points spread over 22..29 E, 41..44.5 N by a fixed linear congruential sequence.
const std::vector<LonLat>& Points() {
    static const std::vector<LonLat> points = [] {
        std::vector<LonLat> out;
        out.reserve(PointCount);
        uint64_t state = 12345;
        auto next = [&] {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<double>(state >> 11) / 9007199254740992.0;
        };
        for (size_t i = 0; i < PointCount; ++i) {
            const double lon = 22 + 7 * next();
            const double lat = 41 + 3.5 * next();
            out.push_back({lon, lat});
        }
        return out;
    }();
    return points;
}

// The points projected with `system`'s entry.
std::vector<GridPoint> Projected(int system) {
    const Tprojection& sys = CoordSystem(system);
    std::vector<GridPoint> out;
    out.reserve(PointCount);
    for (const LonLat& p : Points()) {
        double cm = -1;
        int zone = CoordZoneNumber(sys);
        out.push_back(GeoToGrid(*sys.ellipsoid, sys.mode, cm, sys.zoneWidth, zone, p.lon, p.lat, sys.k0));
    }
    return out;
}

class Proj {
public:
    explicit Proj(const char* definition) : ctx_(proj_context_create()), pj_(proj_create(ctx_, definition)) {}
    ~Proj() {
        proj_destroy(pj_);
        proj_context_destroy(ctx_);
    }
    Proj(const Proj&) = delete;
    Proj& operator=(const Proj&) = delete;
    // A definition PROJ refuses is a broken benchmark, not a result.
    PJ* get() const {
        if (!pj_) std::abort();
        return pj_;
    }

private:
    PJ_CONTEXT* ctx_;
    PJ* pj_;
};

// The sum of convert(point) (the sum of its two results) over every point.
template <class Point, class Convert> double SumOver(const std::vector<Point>& points, Convert convert) {
    double sum = 0;
    for (const Point& p : points)
        sum += convert(p);
    return sum;
}

// Runs `convert` (point -> sum of its two results) over every point once per iteration.
template <class Point, class Convert>
void Measure(benchmark::State& state, const std::vector<Point>& points, Convert convert) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SumOver(points, convert));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}

// CPU time of this thread, seconds: the machines that run benchmarks are shared, and the
// processor time a side used is steadier than the wall clock when others load them.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Ours and the peer over the same points in every iteration, in turns (which goes first
// alternates), timed apart in CPU time: the iteration time is ours, x_proj ours over the peer's.
template <class Point, class Ours, class Peer>
void MeasurePaired(benchmark::State& state, const std::vector<Point>& points, Ours ours, Peer peer) {
    double oursSeconds = 0, peerSeconds = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double mine = 0, theirs = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const double start = ThreadSeconds();
            if ((turn == 0) == oursFirst)
                benchmark::DoNotOptimize(SumOver(points, ours));
            else
                benchmark::DoNotOptimize(SumOver(points, peer));
            const double seconds = ThreadSeconds() - start;
            ((turn == 0) == oursFirst ? mine : theirs) = seconds;
        }
        oursFirst = !oursFirst;
        oursSeconds += mine;
        peerSeconds += theirs;
        state.SetIterationTime(mine);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
    state.counters["x_proj"] = peerSeconds > 0 ? oursSeconds / peerSeconds : 0;
}

// Our forward conversion of `system` as a point -> sum function.
auto OurForward(int system) {
    const Tprojection& sys = CoordSystem(system);
    const int zone0 = CoordZoneNumber(sys);
    return [&sys, zone0](const LonLat& p) {
        double cm = -1;
        int zone = zone0;
        const GridPoint g = GeoToGrid(*sys.ellipsoid, sys.mode, cm, sys.zoneWidth, zone, p.lon, p.lat, sys.k0);
        return g.easting + g.northing;
    };
}

// Our inverse conversion of `system`.
auto OurInverse(int system) {
    const Tprojection& sys = CoordSystem(system);
    const int zone = CoordZoneNumber(sys);
    return [&sys, zone](const GridPoint& g) {
        const GeoPoint p = GridToGeo(*sys.ellipsoid, sys.mode, -1, sys.zoneWidth, zone, g.easting, g.northing, sys.k0);
        return p.latitude + p.longitude;
    };
}

auto ProjForwardOf(const Proj& pj) {
    return [&pj](const LonLat& p) {
        const PJ_COORD c = proj_trans(pj.get(), PJ_FWD, proj_coord(p.lon * DegToRad, p.lat * DegToRad, 0, 0));
        return c.xy.x + c.xy.y;
    };
}

// PROJ on grid points (easting, northing in, as PROJ orders them).
auto ProjOnGridOf(const Proj& pj, PJ_DIRECTION direction) {
    return [&pj, direction](const GridPoint& g) {
        const PJ_COORD c = proj_trans(pj.get(), direction, proj_coord(g.easting, g.northing, 0, 0));
        return c.xy.x + c.xy.y;
    };
}

constexpr const char* Utm35 = "+proj=utm +zone=35 +ellps=WGS84";
constexpr const char* Zone8 = "+proj=tmerc +lon_0=24 +k=1 +x_0=8500000 +ellps=krass";
constexpr const char* Zone8To9 = "+proj=pipeline +step +inv +proj=tmerc +lon_0=24 +k=1 +x_0=8500000 +ellps=krass "
                                 "+step +proj=tmerc +lon_0=27 +k=1 +x_0=9500000 +ellps=krass";

void BM_Qm_Utm35_Forward(benchmark::State& state) {
    const Proj pj(Utm35);
    MeasurePaired(state, Points(), OurForward(9), ProjForwardOf(pj));
}
void BM_Proj_Utm35_Forward(benchmark::State& state) {
    const Proj pj(Utm35);
    Measure(state, Points(), ProjForwardOf(pj));
}
void BM_Qm_1950Zone8_Forward(benchmark::State& state) {
    const Proj pj(Zone8);
    MeasurePaired(state, Points(), OurForward(4), ProjForwardOf(pj));
}
void BM_Proj_1950Zone8_Forward(benchmark::State& state) {
    const Proj pj(Zone8);
    Measure(state, Points(), ProjForwardOf(pj));
}

void BM_Qm_Utm35_Inverse(benchmark::State& state) {
    const Proj pj(Utm35);
    const Tellipsoid& wgs = Ellipsoids()[EllWgs84];
    MeasurePaired(
        state, Projected(9),
        [&](const GridPoint& g) {
            const GeoPoint p = UtmToGeo(wgs, 35, g.easting, g.northing, 0.9996);
            return p.latitude + p.longitude;
        },
        ProjOnGridOf(pj, PJ_INV));
}
void BM_Proj_Utm35_Inverse(benchmark::State& state) {
    const Proj pj(Utm35);
    Measure(state, Projected(9), ProjOnGridOf(pj, PJ_INV));
}
void BM_Qm_1950Zone8_Inverse(benchmark::State& state) {
    const Proj pj(Zone8);
    MeasurePaired(state, Projected(4), OurInverse(4), ProjOnGridOf(pj, PJ_INV));
}

void BM_Qm_1950Zone8To9(benchmark::State& state) {
    const Proj pj(Zone8To9);
    const tcoordtrans& record = CoordTransform(4, 5);
    MeasurePaired(
        state, Projected(4),
        [&](const GridPoint& g) {
            double n = 0, e = 0;
            return record.Transform(g.northing, g.easting, n, e) ? n + e : 0.0;
        },
        ProjOnGridOf(pj, PJ_FWD));
}
void BM_Proj_1950Zone8To9(benchmark::State& state) {
    const Proj pj(Zone8To9);
    Measure(state, Projected(4), ProjOnGridOf(pj, PJ_FWD));
}

} // namespace

BENCHMARK(BM_Qm_Utm35_Forward)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Utm35_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qm_Utm35_Inverse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Utm35_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qm_1950Zone8_Forward)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_1950Zone8_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qm_1950Zone8_Inverse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qm_1950Zone8To9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_1950Zone8To9)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
