// Projection throughput of the coordinate systems beside PROJ's proj_trans, on the same million
// points over the national territory: UTM 35 forward and inverse, the 1950 zone 8 Gauss-Krueger
// projection on Krassovsky, and the 1950 zone 8 -> zone 9 conversion through geographic
// coordinates.
#include "geo/coordtrans.h"
#include "geo/ellipsoid.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// Runs `convert` (point -> sum of its two results) over every point once per iteration.
template <class Point, class Convert>
void Measure(benchmark::State& state, const std::vector<Point>& points, Convert convert) {
    for (auto _ : state) {
        double sum = 0;
        for (const Point& p : points)
            sum += convert(p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}

void Forward(benchmark::State& state, int system) {
    const Tprojection& sys = CoordSystem(system);
    const int zone0 = CoordZoneNumber(sys);
    Measure(state, Points(), [&](const LonLat& p) {
        double cm = -1;
        int zone = zone0;
        const GridPoint g = GeoToGrid(*sys.ellipsoid, sys.mode, cm, sys.zoneWidth, zone, p.lon, p.lat, sys.k0);
        return g.easting + g.northing;
    });
}

void ProjForward(benchmark::State& state, const char* definition) {
    Proj pj(definition);
    Measure(state, Points(), [&](const LonLat& p) {
        const PJ_COORD c = proj_trans(pj.get(), PJ_FWD, proj_coord(p.lon * DegToRad, p.lat * DegToRad, 0, 0));
        return c.xy.x + c.xy.y;
    });
}

// PROJ on grid points of `system` (easting, northing in, as PROJ orders them).
void ProjOnGrid(benchmark::State& state, int system, const char* definition, PJ_DIRECTION direction) {
    Proj pj(definition);
    Measure(state, Projected(system), [&](const GridPoint& g) {
        const PJ_COORD c = proj_trans(pj.get(), direction, proj_coord(g.easting, g.northing, 0, 0));
        return c.xy.x + c.xy.y;
    });
}

void BM_Qm_Utm35_Forward(benchmark::State& state) {
    Forward(state, 9);
}
void BM_Proj_Utm35_Forward(benchmark::State& state) {
    ProjForward(state, "+proj=utm +zone=35 +ellps=WGS84");
}
void BM_Qm_1950Zone8_Forward(benchmark::State& state) {
    Forward(state, 4);
}
void BM_Proj_1950Zone8_Forward(benchmark::State& state) {
    ProjForward(state, "+proj=tmerc +lon_0=24 +k=1 +x_0=8500000 +ellps=krass");
}

void BM_Qm_Utm35_Inverse(benchmark::State& state) {
    const Tellipsoid& wgs = Ellipsoids()[EllWgs84];
    Measure(state, Projected(9), [&](const GridPoint& g) {
        const GeoPoint p = UtmToGeo(wgs, 35, g.easting, g.northing, 0.9996);
        return p.latitude + p.longitude;
    });
}
void BM_Proj_Utm35_Inverse(benchmark::State& state) {
    ProjOnGrid(state, 9, "+proj=utm +zone=35 +ellps=WGS84", PJ_INV);
}

void BM_Qm_1950Zone8To9(benchmark::State& state) {
    const tcoordtrans& record = CoordTransform(4, 5);
    Measure(state, Projected(4), [&](const GridPoint& g) {
        double n = 0, e = 0;
        return record.Transform(g.northing, g.easting, n, e) ? n + e : 0.0;
    });
}
void BM_Proj_1950Zone8To9(benchmark::State& state) {
    ProjOnGrid(state, 4,
               "+proj=pipeline +step +inv +proj=tmerc +lon_0=24 +k=1 +x_0=8500000 +ellps=krass "
               "+step +proj=tmerc +lon_0=27 +k=1 +x_0=9500000 +ellps=krass",
               PJ_FWD);
}

} // namespace

BENCHMARK(BM_Qm_Utm35_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Utm35_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qm_Utm35_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Utm35_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qm_1950Zone8_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_1950Zone8_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qm_1950Zone8To9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_1950Zone8To9)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
