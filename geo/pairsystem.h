// Which coordinate system a pair of coordinates read from a file (a survey point, a control
// point) belongs to, for a map of a known system: its own, another system the program knows
// (then converted when a conversion exists), or none (offsets from the map's reference point).
//
// Coordinates are absolute metres in geodetic order, northing first. The 1970, 1950 and 1930
// zones share the zone prefixes of their eastings, so a pair alone rarely tells them apart;
// where the map's content lies does: each reading of the pair is put into the map's system and
// the one that lands on or near the map is taken.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The systems whose coordinates over the country, with 20 km around it, take the pair: first
// the 1970 zone the pair lies in (Zone1970OfPoint), then the other 1970 zones, the 1950 and
// 1930 zones, UTM 35 and 34. The Sofia and the undefined systems take none: their values are
// those of offsets.
std::vector<int> SystemsOfPair(double northing, double easting);

// Where a map's content lies, absolute metres in its own system; unknown for an empty map.
struct tmaparea {
    bool known = false;
    double minNorthing = 0, maxNorthing = 0, minEasting = 0, maxEasting = 0;
    // Metres from the area to the point (0 inside it).
    double DistanceTo(double northing, double easting) const;
};

// How far from the map's content a reading may land and still be taken.
inline constexpr double PairReach = 50000;

struct tpairreading {
    enum tkind {
        Offsets,   // the pair is an offset from the reference point
        Own,       // absolute in the map's system
        Converted, // absolute in system, converted into the map's system
        Refused,   // absolute in system, which has no conversion to the map's, or lands far off
    };
    tkind kind = Offsets;
    int system = -1;     // Own: the map's; Converted, Refused: the system it looks like
    double northing = 0; // Own, Converted: the pair in the map's system
    double easting = 0;  //
    double distance = 0; // Refused: metres from the map of its nearest reading; 0 none
    bool Absolute() const { return kind == Own || kind == Converted; }
};

// The reading of a pair for a map of mapSystem with the reference point (refNorthing,
// refEasting) and its content in area. A map of the undefined system reads as IsAbsolutePair
// says. Otherwise the readings are the map's own (IsAbsolutePair) and those of SystemsOfPair;
// with the area known, the reading that lands nearest it within PairReach is taken, an own
// reading standing when none does; with no area, the own reading, else the first that
// converts. A pair of another system that is taken by none is refused.
tpairreading ReadPair(int mapSystem, double northing, double easting, double refNorthing, double refEasting,
                      const tmaparea& area);

// Why a pair was refused, after the subject ("Координатите на ред 3"; Windows-1251), naming
// the system the pair looks like and the map's; Windows-1251.
std::string RefusedPairText(std::string_view subject, const tpairreading& reading, int mapSystem);

// The pair (northing, easting) of system `from` in system `to`: false, unchanged, when there is
// no conversion (the same system converts to itself).
bool ConvertPair(int from, int to, double& northing, double& easting);

} // namespace qm
