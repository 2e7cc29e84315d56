#include "geo/pairsystem.h"

#include "core/codepage.h"
#include "geo/coordsys.h"
#include "geo/coordtrans.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

struct trange {
    int system;
    double minNorthing, maxNorthing, minEasting, maxEasting;
};

// The extent of the public control points of each system over the country (for a 1970 zone,
// those of the zone's own area), with 20 km around it, in whole kilometres.
constexpr trange Ranges[] = {
    {0, 4617000, 4824000, 8410000, 8682000}, // 1970 K3
    {1, 4481000, 4714000, 9381000, 9653000}, // 1970 K5
    {2, 4629000, 4808000, 9403000, 9715000}, // 1970 K7
    {3, 4430000, 4660000, 8405000, 8679000}, // 1970 K9
    {4, 4547000, 4913000, 8349000, 8892000}, // 1950 zone 8
    {5, 4548000, 4922000, 9103000, 9649000}, // 1950 zone 9
    {6, 4547000, 4914000, 8349000, 8892000}, // 1930 zone 8
    {7, 4547000, 4921000, 9103000, 9649000}, // 1930 zone 9
    {9, 4546000, 4919000, 103000, 649000},   // UTM 35
    {8, 4553000, 4924000, 590000, 1134000},  // UTM 34
};

bool InRange(const trange& r, double northing, double easting) {
    return northing >= r.minNorthing && northing <= r.maxNorthing && easting >= r.minEasting && easting <= r.maxEasting;
}

} // namespace

std::vector<int> SystemsOfPair(double northing, double easting) {
    std::vector<int> systems;
    if (!std::isfinite(northing) || !std::isfinite(easting)) return systems;
    const int zone = CoordSys1970OfZone(Zone1970OfPoint(easting, northing));
    for (const trange& r : Ranges)
        if (r.system == zone && InRange(r, northing, easting)) systems.push_back(r.system);
    for (const trange& r : Ranges)
        if (r.system != zone && InRange(r, northing, easting)) systems.push_back(r.system);
    return systems;
}

double tmaparea::DistanceTo(double northing, double easting) const {
    const double dn = std::max({minNorthing - northing, 0.0, northing - maxNorthing});
    const double de = std::max({minEasting - easting, 0.0, easting - maxEasting});
    return std::hypot(dn, de);
}

std::string RefusedPairText(std::string_view subject, const tpairreading& reading, int mapSystem) {
    const std::string looks = std::string(subject) + W1251(" приличат на координати в система \"") +
                              CoordSystem(ValidCoordSys(reading.system) ? reading.system : -1).longName + "\"";
    const std::string map = "\"" + CoordSystem(ValidCoordSys(mapSystem) ? mapSystem : -1).longName + "\"";
    if (reading.distance > 0)
        return looks + W1251(", но в системата на картата ") + map + W1251(" лежат на ") +
               std::to_string(std::lround(reading.distance / 1000)) + W1251(" км от нея.");
    return looks + W1251(", за която няма преобразуване в системата на картата ") + map + ".";
}

bool ConvertPair(int from, int to, double& northing, double& easting) {
    if (!ValidCoordSys(from) || !ValidCoordSys(to)) return false;
    if (from == to) return true;
    double n = 0, e = 0;
    if (!CoordTransform(from, to).Transform(northing, easting, n, e) || !std::isfinite(n) || !std::isfinite(e))
        return false;
    northing = n;
    easting = e;
    return true;
}

tpairreading ReadPair(int mapSystem, double northing, double easting, double refNorthing, double refEasting,
                      const tmaparea& area) {
    tpairreading reading;
    if (!std::isfinite(northing) || !std::isfinite(easting)) return reading;
    const bool ownAbsolute = IsAbsolutePair(mapSystem, northing, easting, refNorthing, refEasting);
    if (mapSystem == CoordSysUndefined || !ValidCoordSys(mapSystem)) {
        if (ownAbsolute) reading = {tpairreading::Own, mapSystem, northing, easting, 0};
        return reading;
    }
    std::vector<int> foreign = SystemsOfPair(northing, easting);
    std::erase(foreign, mapSystem);
    // The Sofia system's values are those of offsets: a pair another system takes is not its.
    const bool own = ownAbsolute && (CoordSystem(mapSystem).kind != CoordKindSofia || foreign.empty());
    if (!own && foreign.empty()) return reading;

    struct tcandidate {
        int system;
        bool converts;
        double northing, easting;
    };
    std::vector<tcandidate> candidates;
    if (own) candidates.push_back({mapSystem, true, northing, easting});
    for (int system : foreign) {
        tcandidate c{system, false, northing, easting};
        c.converts = ConvertPair(system, mapSystem, c.northing, c.easting);
        candidates.push_back(c);
    }
    auto take = [&](const tcandidate& c) {
        const auto kind = c.system == mapSystem ? tpairreading::Own : tpairreading::Converted;
        return tpairreading{kind, c.system, c.northing, c.easting, 0};
    };
    if (!area.known) {
        for (const tcandidate& c : candidates)
            if (c.converts) return take(c);
        return {tpairreading::Refused, foreign.front(), 0, 0, 0};
    }
    const tcandidate* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const tcandidate& c : candidates) {
        if (!c.converts) continue;
        const double d = area.DistanceTo(c.northing, c.easting);
        if (d < best) best = d, nearest = &c;
    }
    if (nearest && best <= PairReach) return take(*nearest);
    if (own) return take(candidates.front());
    // Named: the first system without a conversion, else the first that lands far off.
    const auto noConversion =
        std::find_if(candidates.begin(), candidates.end(), [](const tcandidate& c) { return !c.converts; });
    if (noConversion != candidates.end()) return {tpairreading::Refused, noConversion->system, 0, 0, 0};
    return {tpairreading::Refused, nearest ? nearest->system : foreign.front(), 0, 0, nearest ? best : 0};
}

} // namespace qm
