// The national coordinate systems: the table of the eleven systems and the undefined one, looked
// up by coordinate-system number (-1 undefined, 0..10 defined), the 1970 zone of a point, and the
// system suffix of file names.
//
// Numbers stored in map documents, projects rows and rasters: -1 "Недефинирана", 0..3 the 1970
// zones K3, K5, K7, K9, 4..5 the 1950 zones 8 and 9 (Krassovsky), 6..7 the 1930 zones 8 and 9
// (Hayford), 8..9 UTM zones 34 and 35 (WGS84), 10 the Sofia system.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct Tellipsoid;

constexpr int CoordSysUndefined = -1;
constexpr int CoordSysFirst = -1;
constexpr int CoordSysLast = 10;
constexpr int CoordSysCount = 12; // table index = number + 1

// System families (Tprojection::kind).
enum CoordKind : uint8_t {
    CoordKind1970 = 0,
    CoordKind1950 = 1,
    CoordKind1930 = 3,
    CoordKindUtm = 4,
    CoordKindSofia = 5,
    CoordKindUndefined = 7,
};

// One entry of the system table. Strings are Windows-1251 bytes.
struct Tprojection {
    int number = CoordSysUndefined; // coordinate-system number of this entry
    uint8_t kind = CoordKindUndefined;
    int32_t zoneIndex = 0;                 // 0-based zone within the family
    std::string longName;                  // shown in every list of systems; first word = family in ZEM headers
    std::string shortName;                 // file-name suffix and raster folder name
    long double k0 = 0;                    // scale factor on the central meridian; 0 without a projection
    const Tellipsoid* ellipsoid = nullptr; // nullptr: no projection, only polynomial conversions
    std::string zoneLabel;                 // written after the family in ZEM headers
    uint8_t mode = 0;                      // 2 UTM, 1 Gauss-Krueger with zone prefix, 0 none
    int32_t zoneWidth = 0;                 // 3 or 6 degrees; 0 none
};

using CoordSysTable = std::array<Tprojection, CoordSysCount>;

// The system table, index number + 1. Fixed data, built on first use. Main thread only.
const CoordSysTable& CoordSystems();

// Whether n is -1..10.
bool ValidCoordSys(int number);

// The entry of system n; throws std::out_of_range for a number outside -1..10 (callers check
// numbers read from files with ValidCoordSys first).
const Tprojection& CoordSystem(int number);

// The zone number of a family's zone (kind 0: 1..4; kinds 1 and 3: 8, 9; kind 4: 34, 35; kind 5:
// 8); 0 for any other cell or an index outside the 8 x 4 table.
int CoordZoneNumbers(int kind, int zoneIndex);
// The zone number of a system's entry.
int CoordZoneNumber(const Tprojection& sys);

// The system number (0..10) with this kind and zone index; -1 when none.
int FindCoordSys(int kind, int zoneIndex);

// The 1970 zone of an absolute point whose easting carries the zone prefix: 3, 5, 7 or 9 for
// K3, K5, K7, K9; 0 when the point lies in none (the band between the zones included).
int Zone1970OfPoint(double easting, double northing);
// The system number of a 1970 zone (3, 5, 7, 9 give 0 to 3); -1 for any other number.
int CoordSys1970OfZone(int zone);

// Whether a pair of coordinates (metres) given for a map of system n with the reference point
// (refNorthing, refEasting) holds absolute coordinates rather than offsets from that point.
// A system with known ranges answers by them: the 1970 zones and the Gauss-Krueger zones
// 8 and 9 take eastings with the zone prefix (8 000 000 .. 10 000 000), the UTM zones
// eastings 100 000 .. 900 000, all of them northings 4 000 000 .. 5 000 000 (the country and
// its surroundings). The Sofia system and the undefined one: with a reference point, the pair
// lying nearer to it than to (0, 0); without one, both values above 1 000 000.
bool IsAbsolutePair(int system, double northing, double easting, double refNorthing, double refEasting);

// The short names that name system n in files and folders already written: its short name, and
// for system 7 also "1950Z9", the name older files gave it.
std::vector<std::string> CoordSysShortNamesOnRead(int number);

// Puts the suffix "_" + short name of the new system into a file name: the suffix of the old
// system (any of its names on reading) is removed from the bare name when oldSystem is valid,
// then "_" + the new short name is appended before the extension. Folder and extension stay.
// Either separator ('/' or '\') ends the folder. Returns false and leaves the name as it was when
// newSystem is not -1..10.
[[nodiscard]] bool SetFileNameCoordSys(std::string& fileName, int oldSystem, int newSystem);

} // namespace qm
