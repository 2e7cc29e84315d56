#include "geo/pairsystem.h"

#include "core/codepage.h"
#include "geo/coordsys.h"
#include "geo/coordtrans.h"
#include "geo/ellipsoid.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

struct trange {
    int system;
    double minNorthing, maxNorthing, minEasting, maxEasting;
};

// The extents of the public control points in each system, with 20 km around, in whole
// kilometres. Where a system is in use: a 1970 zone's own points, the points west (zone 8)
// or east (zone 9) of 25.5 E for the 3-degree zones, west of 24 E for UTM 34 and east of it
// for UTM 35.
constexpr trange HomeRanges[] = {
    {0, 4617000, 4824000, 8410000, 8682000}, // 1970 K3
    {1, 4481000, 4714000, 9381000, 9653000}, // 1970 K5
    {2, 4629000, 4808000, 9403000, 9715000}, // 1970 K7
    {3, 4430000, 4660000, 8405000, 8679000}, // 1970 K9
    {4, 4547000, 4913000, 8349000, 8645000}, // 1950 zone 8
    {5, 4556000, 4909000, 9355000, 9649000}, // 1950 zone 9
    {6, 4547000, 4913000, 8349000, 8645000}, // 1930 zone 8
    {7, 4557000, 4909000, 9355000, 9649000}, // 1930 zone 9
    {9, 4546000, 4907000, 231000, 649000},   // UTM 35
    {8, 4556000, 4912000, 590000, 769000},   // UTM 34
};
// Every point of the country: each table gives every point in every zone.
constexpr trange CountryRanges[] = {
    {0, 4459000, 4827000, 8410000, 8953000}, // 1970 K3
    {1, 4481000, 4853000, 9151000, 9696000}, // 1970 K5
    {2, 4445000, 4817000, 9170000, 9715000}, // 1970 K7
    {3, 4422000, 4789000, 8402000, 8945000}, // 1970 K9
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

// SystemsOfPair, with the number of those at home at the front.
std::vector<int> RankedSystems(double northing, double easting, size_t& atHome) {
    std::vector<int> systems;
    atHome = 0;
    if (!std::isfinite(northing) || !std::isfinite(easting)) return systems;
    const int zone = CoordSys1970OfZone(Zone1970OfPoint(easting, northing));
    auto add = [&](const trange(&ranges)[10]) {
        for (const trange& r : ranges)
            if (r.system == zone && InRange(r, northing, easting) && std::ranges::count(systems, r.system) == 0)
                systems.push_back(r.system);
        for (const trange& r : ranges)
            if (InRange(r, northing, easting) && std::ranges::count(systems, r.system) == 0)
                systems.push_back(r.system);
    };
    add(HomeRanges);
    atHome = systems.size();
    // Between the 1970 zones Zone1970OfPoint names none: the zone whose own area the pair lies
    // deepest in comes first.
    if (zone < 0) {
        auto depth = [&](int s) {
            for (const trange& r : HomeRanges)
                if (r.system == s)
                    return std::min({northing - r.minNorthing, r.maxNorthing - northing, easting - r.minEasting,
                                     r.maxEasting - easting});
            return 0.0;
        };
        const auto zonesEnd = std::find_if(systems.begin(), systems.end(), [](int s) { return s > 3; });
        std::stable_sort(systems.begin(), zonesEnd, [&](int a, int b) { return depth(a) > depth(b); });
    }
    add(CountryRanges);
    return systems;
}

// The geographic position of an absolute pair of system s: the 1950 and 1930 zones through
// their own projections on their ellipsoids, without the datum's shift, the others through
// their conversion to UTM.
bool GeoOfPair(int s, double northing, double easting, GeoPoint& g) {
    const Tprojection& p = CoordSystem(s);
    if (p.ellipsoid) {
        g = GridToGeo(*p.ellipsoid, p.mode, -1, p.zoneWidth, CoordZoneNumber(p), easting, northing, p.k0);
        return std::isfinite(g.latitude) && std::isfinite(g.longitude);
    }
    return CoordSysToGeo(s, easting, northing, g.latitude, g.longitude);
}

bool PairOfGeo(int t, const GeoPoint& g, double& northing, double& easting) {
    const Tprojection& p = CoordSystem(t);
    if (p.ellipsoid) {
        double centralMeridian = -1;
        int zone = CoordZoneNumber(p);
        const GridPoint q =
            GeoToGrid(*p.ellipsoid, p.mode, centralMeridian, p.zoneWidth, zone, g.longitude, g.latitude, p.k0);
        northing = q.northing, easting = q.easting;
        return std::isfinite(northing) && std::isfinite(easting);
    }
    const UtmPoint u = GeoToUtm(Ellipsoids()[EllWgs84], g.longitude, g.latitude, 0.9996L);
    if (u.zone != 34 && u.zone != 35) return false;
    northing = u.northing, easting = u.easting;
    return ConvertPair(u.zone == 34 ? 8 : 9, t, northing, easting);
}

// Where the pair of `from` roughly lies in `to` when there is no conversion: through
// geographic coordinates, within some 150 m for the 1950 zones and 900 m for the 1930 ones
// (whose own values jump by 776 m near 25.5 E). Enough to tell whether it lands on a map,
// never to place a point.
bool PlaceRoughly(int from, int to, double& northing, double& easting) {
    GeoPoint g;
    return GeoOfPair(from, northing, easting, g) && PairOfGeo(to, g, northing, easting);
}

const std::string& LongName(int system) {
    return CoordSystem(ValidCoordSys(system) ? system : -1).longName;
}

std::string Quoted(int system) {
    return "\"" + LongName(system) + "\"";
}

// "\"A\"", "\"A\" или \"B\"", "\"A\", \"B\" или \"C\"" (or "или в" with in).
std::string NameList(const std::vector<int>& systems, bool in) {
    std::string text;
    for (size_t i = 0; i < systems.size(); ++i) {
        if (i > 0) text += i + 1 == systems.size() ? W1251(in ? " или в " : " или ") : ", ";
        text += Quoted(systems[i]);
    }
    return text;
}

} // namespace

std::vector<int> SystemsOfPair(double northing, double easting) {
    size_t atHome = 0;
    return RankedSystems(northing, easting, atHome);
}

double tmaparea::DistanceTo(double northing, double easting) const {
    const double dn = std::max({minNorthing - northing, 0.0, northing - maxNorthing});
    const double de = std::max({minEasting - easting, 0.0, easting - maxEasting});
    return std::hypot(dn, de);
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

tpairreading ReadPairAs(int system, int mapSystem, double northing, double easting) {
    tpairreading r;
    r.system = system;
    if (!ConvertPair(system, mapSystem, northing, easting)) {
        r.kind = tpairreading::Refused;
        return r;
    }
    r.kind = system == mapSystem ? tpairreading::Own : tpairreading::Converted;
    r.northing = northing, r.easting = easting;
    return r;
}

tpairreading ReadPair(int mapSystem, double northing, double easting, double refNorthing, double refEasting,
                      const tmaparea& area) {
    const GridPoint pair{northing, easting};
    return ReadPairs(mapSystem, std::span<const GridPoint>(&pair, 1), refNorthing, refEasting, area);
}

tpairreading ReadPairs(int mapSystem, std::span<const GridPoint> pairs, double refNorthing, double refEasting,
                       const tmaparea& area) {
    tpairreading reading;
    if (pairs.empty()) return reading;
    const double northing = pairs[0].northing, easting = pairs[0].easting;
    if (!std::isfinite(northing) || !std::isfinite(easting)) return reading;
    const bool ownAbsolute = IsAbsolutePair(mapSystem, northing, easting, refNorthing, refEasting);
    if (mapSystem == CoordSysUndefined || !ValidCoordSys(mapSystem)) {
        if (ownAbsolute) reading = ReadPairAs(mapSystem, mapSystem, northing, easting);
        return reading;
    }
    size_t atHome = 0;
    std::vector<int> ranked = RankedSystems(northing, easting, atHome);
    const bool ownRanked = std::ranges::count(ranked, mapSystem) > 0;
    // The Sofia system's values are those of offsets: a pair another system takes is not its.
    const bool own = (ownAbsolute || ownRanked) && (CoordSystem(mapSystem).kind != CoordKindSofia || ranked.empty());
    if (!own && ranked.empty()) return reading;
    if (own && !ownRanked) ranked.push_back(mapSystem);
    // The most likely system: the 1970 zone the pair lies in, else the map's own, where the
    // pair lies in their own areas; else the first in order.
    const std::vector<int> home(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(atHome));
    const int zone = CoordSys1970OfZone(Zone1970OfPoint(easting, northing));
    auto isHome = [&](int s) { return std::ranges::count(home, s) > 0; };
    const int likeliest = zone >= 0 && isHome(zone) ? zone : own && isHome(mapSystem) ? mapSystem : ranked.front();

    if (!area.known) {
        // Nothing to check a reading against: the map's own stands where the pair may be its;
        // any other system is the user's to confirm.
        if (own && (likeliest == mapSystem || home.empty())) return ReadPairAs(mapSystem, mapSystem, northing, easting);
        tpairreading ask;
        ask.kind = tpairreading::Ask;
        ask.unchecked = true;
        ask.candidates = home.empty() ? ranked : home;
        if (own && std::ranges::count(ask.candidates, mapSystem) == 0) ask.candidates.push_back(mapSystem);
        for (int s : ask.candidates) {
            double n = northing, e = easting;
            if (ConvertPair(s, mapSystem, n, e)) ask.choices.push_back(s);
        }
        if (!ask.choices.empty()) return ask;
        reading.kind = tpairreading::Refused;
        reading.system = likeliest;
        return reading;
    }

    struct tcandidate {
        int system;
        bool converts;
        bool placed;
        bool lands;
        double distance;
    };
    std::vector<tcandidate> landed, roughlyLanded;
    std::vector<tcandidate> all;
    std::vector<double> distances;
    for (int s : ranked) {
        double n = northing, e = easting;
        tcandidate c{s, s == mapSystem || ConvertPair(s, mapSystem, n, e), false, false, 0};
        // Each pair of the set where this reading puts it; the set lies where its median
        // pair does (the farther of the two middle ones), so that at least half of it lands
        // when the set does. Three or more that surround the map's content land as well:
        // control points stand around a map, a wrong zone's reading shifts them all aside.
        distances.clear();
        tmaparea box{false, 0, 0, 0, 0};
        for (const GridPoint& pair : pairs) {
            double pn = pair.northing, pe = pair.easting;
            const bool placed = c.converts ? ConvertPair(s, mapSystem, pn, pe) : PlaceRoughly(s, mapSystem, pn, pe);
            if (!placed || !std::isfinite(pn) || !std::isfinite(pe)) continue;
            distances.push_back(area.DistanceTo(pn, pe));
            box = box.known ? tmaparea{true, std::min(box.minNorthing, pn), std::max(box.maxNorthing, pn),
                                       std::min(box.minEasting, pe), std::max(box.maxEasting, pe)}
                            : tmaparea{true, pn, pn, pe, pe};
        }
        c.placed = !distances.empty();
        if (c.placed) {
            const auto middle = distances.begin() + static_cast<std::ptrdiff_t>((distances.size() - 1) / 2);
            std::nth_element(distances.begin(), middle, distances.end());
            c.distance = *middle;
        }
        const bool surrounds = distances.size() >= 3 && box.minNorthing - PairMargin <= area.minNorthing &&
                               box.maxNorthing + PairMargin >= area.maxNorthing &&
                               box.minEasting - PairMargin <= area.minEasting &&
                               box.maxEasting + PairMargin >= area.maxEasting;
        c.lands = c.placed && (c.distance <= PairMargin || surrounds);
        if (c.lands) (c.converts ? landed : roughlyLanded).push_back(c);
        all.push_back(c);
    }
    auto take = [&](const tcandidate& c) { return ReadPairAs(c.system, mapSystem, northing, easting); };
    if (landed.size() == 1 && (landed[0].system == mapSystem || roughlyLanded.empty())) return take(landed[0]);
    if (!landed.empty()) {
        tpairreading ask;
        ask.kind = tpairreading::Ask;
        for (const tcandidate& c : all)
            if (c.lands) ask.candidates.push_back(c.system);
        for (const tcandidate& c : landed)
            ask.choices.push_back(c.system);
        return ask;
    }
    reading.kind = tpairreading::Refused;
    if (!roughlyLanded.empty()) {
        // Where the values lie without a conversion: that system, and a second one as near.
        reading.system = roughlyLanded[0].system;
        if (roughlyLanded.size() > 1) reading.also = roughlyLanded[1].system;
        return reading;
    }
    // A reading a few kilometres from the map is named: for values meant for this map it is the
    // system they were meant in, whichever zone their ranges point to. Farther out, where every
    // reading may be any zone's, the system the ranges name first is. The other is named
    // beside it. The map's own system, where it is the likeliest, is named first: values far
    // from the stands in it are put to the user as those of any other system are.
    const tcandidate* nearest = nullptr;
    const tcandidate* likely = nullptr;
    for (const tcandidate& c : all) {
        if (!c.converts || !c.placed) continue;
        if (!nearest || c.distance < nearest->distance) nearest = &c;
        if (c.system == likeliest) likely = &c;
    }
    const tcandidate* named = likely && likeliest == mapSystem                             ? likely
                              : nearest && (nearest->distance < PairNearMargin || !likely) ? nearest
                                                                                           : likely;
    reading.system = named ? named->system : likeliest;
    if (!named) return reading;
    reading.distance = named->distance;
    const tcandidate* other = named == nearest ? likely : nearest;
    if (other && other != named) {
        reading.beside = other->system;
        reading.besideDistance = other->distance;
    }
    return reading;
}

std::string AskPairText(std::string_view subject, const tpairreading& reading, int mapSystem) {
    // One sentence a line: the long names of the systems make the lines long.
    std::string text(subject);
    if (reading.candidates.size() == 1)
        text += W1251(" приличат на координати в система ") + Quoted(reading.candidates[0]);
    else
        text += W1251(" може да са в система ") + NameList(reading.candidates, true);
    if (reading.unchecked)
        text += W1251(",\nа картата още няма съдържание, по което това да се провери.");
    else
        text += reading.candidates.size() == 2 ? W1251(":\nи в двете лежат върху картата.")
                                               : W1251(":\nвъв всяка от тях лежат върху картата.");
    std::vector<int> without;
    for (int s : reading.candidates)
        if (std::ranges::count(reading.choices, s) == 0) without.push_back(s);
    if (!without.empty())
        text += W1251("\nОт ") + NameList(without, false) + W1251(" няма преобразуване в системата на картата ") +
                Quoted(mapSystem) + ".";
    return text + W1251("\nВ коя система са координатите?");
}

tpairreading SettlePair(const tpairreading& reading, int mapSystem, double northing, double easting,
                        std::string_view subject, const tpairask& ask) {
    if (reading.kind == tpairreading::Refused && reading.distance > 0 && !reading.declined && ask) {
        // Far from the map, yet in a system that converts: the user may know better (a file
        // of a neighbouring sheet); "Не" stays the answer at hand.
        const std::vector<std::string> answers = {W1251("Да"), W1251("Не")};
        if (ask(RefusedPairText(subject, reading, mapSystem) + W1251("\nДа бъдат ли приети въпреки това?"), answers,
                1) == 0)
            return ReadPairAs(reading.system, mapSystem, northing, easting);
        tpairreading declined = reading;
        declined.declined = true;
        return declined;
    }
    if (reading.kind != tpairreading::Ask) return reading;
    tpairreading declined;
    declined.kind = tpairreading::Refused;
    declined.declined = true;
    declined.system = reading.choices.empty() ? -1 : reading.choices.front();
    if (!ask) return declined;
    std::vector<std::string> answers;
    for (int s : reading.choices)
        answers.push_back(LongName(s));
    answers.push_back(W1251("Отказ"));
    const int chosen = ask(AskPairText(subject, reading, mapSystem), answers, 0);
    if (chosen < 0 || chosen >= static_cast<int>(reading.choices.size())) return declined;
    return ReadPairAs(reading.choices[static_cast<size_t>(chosen)], mapSystem, northing, easting);
}

std::string RefusedPairText(std::string_view subject, const tpairreading& reading, int mapSystem) {
    if (reading.declined) return {};
    const std::string map = Quoted(mapSystem);
    if (reading.also >= 0)
        return std::string(subject) + W1251(" приличат на координати в система ") +
               NameList({reading.system, reading.also}, false) +
               W1251(", за които няма преобразуване в системата на картата ") + map + ".";
    const std::string km = std::to_string(std::lround(reading.distance / 1000)) + W1251(" км");
    const std::string besides = reading.beside >= 0
                                    ? W1251(" (в система ") + Quoted(reading.beside) + W1251(" — на ") +
                                          std::to_string(std::lround(reading.besideDistance / 1000)) + W1251(" км)")
                                    : std::string();
    if (reading.system == mapSystem && reading.distance > 0)
        return std::string(subject) + W1251(" приличат на координати в системата на картата ") + map +
               W1251(", но лежат на ") + km + W1251(" от нея") + besides + ".";
    const std::string looks =
        std::string(subject) + W1251(" приличат на координати в система ") + Quoted(reading.system);
    if (reading.distance > 0)
        return looks + W1251(", но в системата на картата ") + map + W1251(" лежат на ") + km + W1251(" от нея") +
               besides + ".";
    return looks + W1251(", за която няма преобразуване в системата на картата ") + map + ".";
}

} // namespace qm
